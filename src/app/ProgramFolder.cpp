#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef TORVIN_INSTALLED_MARK
#define TORVIN_INSTALLED_MARK "../share/applications/torvin-lq.desktop"
#endif

namespace {

// Installed by the install rules or the package: its desktop entry sits in the data folder
// beside the executable's. Such a folder may be writable (root, a prefix in the home
// folder) but is not the user's to fill.
bool Installed(const QString& exeDir) {
    return QFileInfo::exists(QDir(exeDir).filePath(QStringLiteral(TORVIN_INSTALLED_MARK)));
}

} // namespace

QString ProgramFolder() {
    const QString home = qEnvironmentVariable("TORVIN_LQ_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(exeDir).isWritable() && !Installed(exeDir))
        return exeDir;
    // The user's configuration folder, made on first use.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(user);
    return user;
}

QString ProgramFile(const QString& name) {
    return QDir(ProgramFolder()).filePath(name);
}
