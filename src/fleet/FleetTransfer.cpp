// Settings backup and firmware upgrade over many devices.
#include "fleet/FleetOperations.h"

#include "maintenance/DeviceTransfer.h"
#include "maintenance/Firmware.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Reads settings without changing the device. It downloads them, writes them to the file chosen by
// m_fileFor, and records the path and size in extra.
class SettingsBackup : public FleetOperation {
public:
    explicit SettingsBackup(std::function<QString(const FleetTarget&)> fileFor)
        : m_fileFor(std::move(fileFor)) {}
    QString Name() const override { return QStringLiteral("backup"); }
    bool Changes() const override { return false; }

    FleetStep Change(FleetDevice& d) override {
        d.Step(QStringLiteral("download"));
        const SettingsDownload settings = DownloadSettings(d.Session());
        // A refusal code takes precedence; empty data with no refusal is a failure of this side.
        if (!settings.refusal.isEmpty())
            return FleetStep::Refusal(settings.refusal, RefusalText(settings.refusal));
        if (settings.bytes.isEmpty())
            return FleetStep::Failure(QCoreApplication::translate("Fleet", "Ошибка скачивания"));
        d.Step(QStringLiteral("save"));
        const QString path = m_fileFor(d.Target());
        // A file error fails only this device.
        try {
            WriteFileAtomically(path, settings.bytes);
        } catch (const FileError& e) {
            return FleetStep::Failure(e.message());
        }
        d.Extra().insert(QStringLiteral("file"), path);
        d.Extra().insert(QStringLiteral("bytes"), settings.bytes.size());
        return FleetStep::Done(QCoreApplication::translate("Fleet", "Файл настроек: %1")
                                   .arg(QFileInfo(path).fileName()));
    }

private:
    std::function<QString(const FleetTarget&)> m_fileFor;
};

// What the device says of its firmware ("SystemInfo").
struct FirmwareIdentity {
    QString version;
    QString build;
    // True when SystemInfo returned a success code; version and build may still be empty.
    bool read = false;
};

// Does not throw on a refusal; it reports one through read.
FirmwareIdentity ReadFirmwareIdentity(DeviceSession& session) {
    const QString info =
        session.NamedRequest(QStringLiteral("SystemInfo"), QString::fromLatin1(MsgId::SystemInfo));
    FirmwareIdentity id;
    id.read = IsSuccess(RetOf(info));
    id.version = KeyValue(info, "SoftWareVersion", "SystemInfo");
    id.build = KeyValue(info, "BuildTime", "SystemInfo");
    return id;
}

// Prepare records the version and build, Change uploads the file and waits for the device's end
// report, and Verify waits for the device to return with a different version or build.
class FirmwareUpgrade : public FleetOperation {
public:
    FirmwareUpgrade(QString file, int timeoutMs,
                    std::function<void(int, const QString&, int)> progress)
        : m_file(std::move(file)), m_timeoutMs(timeoutMs), m_progress(std::move(progress)) {}
    QString Name() const override { return QStringLiteral("upgrade"); }

    // The facts are written even when the read failed (as empty strings), and Verify compares
    // against them.
    FleetStep Prepare(FleetDevice& d) override {
        d.Step(QStringLiteral("read"));
        const FirmwareIdentity id = ReadFirmwareIdentity(d.Session());
        d.Facts().insert(QStringLiteral("version"), id.version);
        d.Facts().insert(QStringLiteral("build"), id.build);
        return {};
    }

    FleetStep Change(FleetDevice& d) override {
        // The file is opened anew for each device, so a missing or empty file fails every device
        // separately.
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly))
            return FleetStep::Failure(m_file + QStringLiteral(": ") + file.errorString());
        if (file.size() == 0)
            return FleetStep::Failure(m_file + QStringLiteral(": the file is empty"));
        d.Extra().insert(QStringLiteral("bytes"), file.size());
        const int index = d.Index();
        UpgradeProgress p;
        // Progress callbacks exist only when a listener was given. They tag each percentage with
        // the device index and phase.
        if (m_progress) {
            p.uploaded = [this, index](int percent) {
                m_progress(index, QStringLiteral("upload"), percent);
            };
            p.upgrading = [this, index](int percent) {
                m_progress(index, QStringLiteral("upgrade"), percent);
            };
        }
        // The waits for the device's reports end at once when the run is cancelled.
        p.pump = [&d] { d.CheckCancel(); };
        DeviceSession& s = d.Session();
        // The session's read timeout becomes m_timeoutMs for the upload and the wait for the end
        // report.
        s.SetReadTimeoutMs(m_timeoutMs);
        int result = 0;
        try {
            d.Step(QStringLiteral("upload"));
            const QString refused = UploadFirmware(s, file, p);
            if (!refused.isEmpty())
                return FleetStep::Refusal(refused, QStringLiteral("the device refused the "
                                                                  "firmware: ") +
                                                       RefusalText(refused));
            d.Step(QStringLiteral("upgrade"));
            result = AwaitUpgradeEnd(s, p);
        } catch (const ExchangeError& e) {
            // Without its success report the upgrade is not checked: the device may be
            // left in the middle of it, and is not tried again.
            d.Extra().insert(QStringLiteral("error"), e.message());
            FleetStep broken{FleetStep::NoAnswer, QString(), NoAnswerText()};
            broken.mayHaveTaken = false;
            return broken;
        }
        // The session is closed after the end report; Verify reaches the device again through
        // AwaitReturn.
        s.Disconnect();
        d.Extra().insert(QStringLiteral("result"), result);
        // Only UpgradeSucceeded counts as done. Zero or below means no result, and any other
        // positive code is a refusal carrying that code.
        if (result == int(Ret::UpgradeSucceeded))
            return FleetStep::Done(RetText(result), QString::number(result));
        if (result <= 0)
            return FleetStep::Failure(QStringLiteral("the device reported no result"));
        return FleetStep::Refusal(QString::number(result), RetText(result));
    }

    // Waits up to rebootWaitMs for a successful SystemInfo read whose version or build differs
    // from the one Prepare recorded. The failure text depends on the outcome. A login code means
    // login was refused. A device that came back, or never went away, is reported with an
    // unchanged version. Otherwise the device is reported as not having returned.
    FleetStep Verify(FleetDevice& d) override {
        const QString version = d.Facts().value(QStringLiteral("version")).toString();
        const QString build = d.Facts().value(QStringLiteral("build")).toString();
        const int wait = d.Policy().rebootWaitMs;
        bool cameBack = false;
        const FleetDevice::Return back = d.AwaitReturn(
            Passwords(d), wait, [&](const FleetDevice::Access&, bool wentAway, QString& seen) {
                const FirmwareIdentity now = ReadFirmwareIdentity(d.Session());
                seen = now.version + QStringLiteral(", ") + now.build;
                // Set on each probe, so it reflects the last one.
                cameBack = wentAway;
                return now.read && (now.version != version || now.build != build);
            });
        if (back.back)
            return FleetStep::Done(RetText(int(Ret::UpgradeSucceeded)),
                                   QString::number(int(Ret::UpgradeSucceeded)));
        if (!back.ret.isEmpty())
            return FleetStep::Failure(
                QCoreApplication::translate("Fleet", "вход не принят (Ret %1)").arg(back.ret));
        return FleetStep::Failure(
            cameBack || !back.wentAway
                ? QCoreApplication::translate("Fleet", "версия прошивки не изменилась (%1)")
                      .arg(back.last)
                : QCoreApplication::translate("Fleet", "устройство не вернулось после обновления"));
    }

private:
    QString m_file;
    // The session read timeout used during Change.
    int m_timeoutMs;
    std::function<void(int, const QString&, int)> m_progress;
};

} // namespace

std::unique_ptr<FleetOperation>
BackupOperation(std::function<QString(const FleetTarget&)> fileFor) {
    return std::make_unique<SettingsBackup>(std::move(fileFor));
}

QString BackupFileName(const FleetTarget& target) {
    return target.host + u'_' + QString::number(target.port) + QStringLiteral(".cfg");
}

std::unique_ptr<FleetOperation>
UpgradeOperation(const QString& firmwareFile, int upgradeTimeoutMs,
                 std::function<void(int index, const QString& phase, int percent)> progress) {
    return std::make_unique<FirmwareUpgrade>(firmwareFile, upgradeTimeoutMs, std::move(progress));
}
