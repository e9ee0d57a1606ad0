// torvin-lq-cli upgrade, backup, restore and log: files to and from one device.
#include "cli/DeviceCommand.h"
#include "maintenance/DeviceTransfer.h"
#include "maintenance/Firmware.h"
#include "protocol/Errors.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// ADDR[:PORT] FILE and the device options; false after printing why. A command that changes
// the device also needs --yes.
bool ReadTransfer(CliCall& call, CliDevice& device, QString& file, bool changes) {
    if (call.arguments.size() != 2) {
        call.Usage();
        return false;
    }
    if (!ReadDeviceTarget(call, device))
        return false;
    file = call.arguments.takeFirst();
    return !changes || Confirmed(call);
}

bool StderrIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

// Progress on standard error: a bar redrawn in place on a terminal, one line per new
// figure otherwise.
class ProgressPrinter {
public:
    ProgressPrinter(QTextStream& err) : m_err(err), m_terminal(StderrIsTerminal()) {}
    ~ProgressPrinter() { EndLine(); }

    void Show(const QString& phase, int percent) {
        if (phase == m_phase && percent == m_percent)
            return;
        if (phase != m_phase)
            EndLine();
        m_phase = phase;
        m_percent = percent;
        if (!m_terminal) {
            m_err << phase << ' ' << percent << "%\n";
            m_err.flush();
            return;
        }
        const int filled = qBound(0, percent, 100) * Width / 100;
        m_err << '\r' << phase.leftJustified(8) << '[' << QString(filled, u'#')
              << QString(Width - filled, u'.') << "] " << QString::number(percent).rightJustified(3)
              << '%';
        m_err.flush();
        m_open = true;
    }

    void EndLine() {
        if (m_open)
            m_err << '\n';
        m_err.flush();
        m_open = false;
    }

private:
    static constexpr int Width = 40;
    QTextStream& m_err;
    const bool m_terminal;
    QString m_phase;
    int m_percent = -1;
    bool m_open = false;
};

int RunUpgrade(CliCall& call) {
    CliDevice device;
    QString path;
    QString format;
    int upgradeMs = 0;
    if (!call.ChoiceOption(QStringLiteral("format"), {"text", "json"}, &format) ||
        !call.IntOption(QStringLiteral("upgrade-timeout"), &upgradeMs, 1) ||
        !ReadTransfer(call, device, path, true))
        return ExitUsage;
    const bool json = format == QLatin1String("json");

    QJsonObject report{
        {QStringLiteral("address"), device.host + u':' + QString::number(device.port)},
        {QStringLiteral("file"), path}};
    const auto finish = [&](int result, const QString& error) {
        const bool ok = error.isEmpty() && result == int(Ret::UpgradeSucceeded);
        if (!error.isEmpty())
            call.Error() << error << '\n';
        if (json) {
            if (error.isEmpty()) {
                report.insert(QStringLiteral("result"), result);
                report.insert(QStringLiteral("text"), RetText(result));
            } else {
                report.insert(QStringLiteral("error"), error);
            }
            report.insert(QStringLiteral("ok"), ok);
            call.out << QJsonDocument(report).toJson(QJsonDocument::Indented);
        } else if (error.isEmpty()) {
            call.out << (result > 0 ? RetText(result) + QStringLiteral(" (Ret ") +
                                          QString::number(result) + u')'
                                    : QStringLiteral("the device reported no result"))
                     << '\n';
        }
        return ok ? int(ExitDone) : int(ExitRefused);
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return finish(0, path + QStringLiteral(": ") + file.errorString());
    report.insert(QStringLiteral("bytes"), file.size());
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
        try {
            s.SetReadTimeoutMs(upgradeMs);
            ProgressPrinter progress(call.err);
            UpgradeProgress p;
            p.uploaded = [&progress](int percent) {
                progress.Show(QStringLiteral("upload"), percent);
            };
            p.upgrading = [&progress](int percent) {
                progress.Show(QStringLiteral("upgrade"), percent);
            };
            UploadFirmware(s, file, p);
            const int result = AwaitUpgradeEnd(s, p);
            progress.EndLine();
            return finish(result, QString());
        } catch (const FileError& e) {
            return finish(0, e.reason());
        } catch (const std::exception& e) {
            return finish(0, ErrorText(e));
        }
    });
}

int RunBackup(CliCall& call) {
    CliDevice device;
    QString path;
    if (!ReadTransfer(call, device, path, false))
        return ExitUsage;
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
        const SettingsDownload settings = DownloadSettings(s);
        if (!settings.refusal.isEmpty()) {
            call.Error() << Refusal(settings.refusal) << '\n';
            return int(ExitRefused);
        }
        if (settings.bytes.isEmpty()) {
            call.Error() << "Ошибка скачивания (the device sent no settings)\n";
            return int(ExitRefused);
        }
        try {
            WriteFileAtomically(path, settings.bytes);
        } catch (const FileError& e) {
            call.Error() << e.message() << '\n'; // "PATH: reason"
            return int(ExitRefused);
        }
        call.out << "settings saved to " << path << " (" << settings.bytes.size() << " bytes)\n";
        return int(ExitDone);
    });
}

int RunRestore(CliCall& call) {
    CliDevice device;
    QString path;
    if (!ReadTransfer(call, device, path, true))
        return ExitUsage;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        call.Error() << path << ": " << file.errorString() << '\n';
        return ExitRefused;
    }
    const QByteArray settings = file.readAll();
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
        const OpResult result = UploadSettings(s, settings);
        if (result.ok()) {
            call.out << result.text << '\n';
            return int(ExitDone);
        }
        // Taken, but the device applies them only after a restart.
        if (IsRet(result.ret, Ret::NeedsReboot)) {
            call.out << "settings uploaded; " << Refusal(result.ret) << '\n';
            return int(ExitDone);
        }
        call.Error() << Refusal(result.ret) << '\n';
        return int(ExitRefused);
    });
}

int RunLog(CliCall& call) {
    CliDevice device;
    QString path;
    if (!ReadTransfer(call, device, path, false))
        return ExitUsage;
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
        const DeviceLog log = QueryDeviceLog(s);
        if (!IsSuccess(log.ret)) {
            call.Error() << Refusal(log.ret) << '\n';
            return int(ExitRefused);
        }
        if (log.member.isEmpty()) {
            call.out << "Журнал пуст: the device log is empty, no file written\n";
            return int(ExitDone);
        }
        try {
            WriteFileAtomically(path, log.FileBytes());
        } catch (const FileError& e) {
            call.Error() << e.message() << '\n'; // "PATH: reason"
            return int(ExitRefused);
        }
        call.out << "device log saved to " << path << '\n';
        return int(ExitDone);
    });
}

const CliRegistration
    upgrade({
        .name = QStringLiteral("upgrade"),
        .summary = QStringLiteral("send a firmware file to the device"),
        .arguments = QStringLiteral("ADDR[:PORT] FILE"),
        .description = QStringLiteral(
            "Log in to the device, send the firmware file in 32 KiB chunks and wait for the "
            "device's reports until it says how the upgrade ended. Progress goes to the error "
            "stream: a bar on a terminal, one line per figure otherwise.\n\n"
            "The exit status is 0 only when the device reports a successful upgrade."),
        .options = DeviceOptions()
                   << YesOption()
                   << QCommandLineOption(QStringLiteral("upgrade-timeout"),
                                         QStringLiteral("milliseconds to wait for each reply and "
                                                        "report during the upgrade"),
                                         QStringLiteral("MS"), QStringLiteral("30000"))
                   << FormatOption({"text", "json"}),
        .examples = {"torvin-lq-cli upgrade 192.168.1.10 firmware.bin --yes"},
        .run = RunUpgrade,
    });

const CliRegistration backup({
    .name = QStringLiteral("backup"),
    .summary = QStringLiteral("save the device's settings to a file"),
    .arguments = QStringLiteral("ADDR[:PORT] FILE"),
    .description = QStringLiteral("Log in to the device and save its settings file to FILE, byte "
                                  "for byte, as restore sends it back."),
    .options = DeviceOptions(),
    .examples = {"torvin-lq-cli backup 192.168.1.10 camera.cfg --password secret"},
    .run = RunBackup,
});

const CliRegistration restore({
    .name = QStringLiteral("restore"),
    .summary = QStringLiteral("send a settings file saved by backup to the device"),
    .arguments = QStringLiteral("ADDR[:PORT] FILE"),
    .description = QStringLiteral(
        "Log in to the device and send it a settings file that backup saved. A device that "
        "takes them but applies them only after a restart is reported as done with that "
        "message."),
    .options = DeviceOptions() << YesOption(),
    .examples = {"torvin-lq-cli restore 192.168.1.10 camera.cfg --yes"},
    .run = RunRestore,
});

const CliRegistration log({
    .name = QStringLiteral("log"),
    .summary = QStringLiteral("save the device's operation log to a file"),
    .arguments = QStringLiteral("ADDR[:PORT] FILE"),
    .description = QStringLiteral("Log in to the device and save its operation log to FILE, one "
                                  "value to a line, as the program's log download does. An empty "
                                  "log writes no file."),
    .options = DeviceOptions(),
    .examples = {"torvin-lq-cli log 192.168.1.10 camera.log"},
    .run = RunLog,
});

} // namespace
