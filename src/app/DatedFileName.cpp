/*
 * Builds a time-stamped path in the program folder, optionally led by the hardware name and the
 * cloud id. Each of these passes through SafeNamePart, so neither can add a folder step.
 */
#include "app/DatedFileName.h"

#include "app/ProgramFolder.h"
#include "protocol/Clock.h"

#include <QDir>

namespace {

QString SafeNamePart(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    // A name made only of dots would still mean this folder or its parent, so "." becomes "_" and
    // ".." becomes "__".
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.fill(u'_');
    return out;
}

} // namespace

QString DatedFileName(bool withDevice, const QString& extension, const QString& hardware,
                      const QString& cloudId) {
    QString name;
    if (withDevice) {
        if (!hardware.isEmpty())
            name += SafeNamePart(hardware) + QStringLiteral("__");
        if (!cloudId.isEmpty())
            name += u'[' + SafeNamePart(cloudId) + QStringLiteral("]__");
    }
    name += LocalNow().toString(QStringLiteral("dd-MM-yyyy__hh-mm-ss")) + u'.' + extension;
    return QDir(ProgramFolder()).filePath(name);
}
