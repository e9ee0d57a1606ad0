// torvin-lq-cli upgrade, backup, restore and log: files to and from one device.
#include "Cli.h"

#include "DeviceSession.h"
#include "DeviceTransfer.h"
#include "Firmware.h"
#include "RetCode.h"
#include "RetText.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <optional>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The options every transfer command takes, and the device and file it names.
struct Transfer {
    QString command;
    QString host;
    quint16 port = Packet::DefaultTcpPort;
    QString file;
    QString user;
    QString password;
    int connectTimeout = 3000;
    int readTimeout = 3000;
};

const QCommandLineOption UserOption({QStringLiteral("user")}, QStringLiteral("Login user."),
                                    QStringLiteral("U"), QStringLiteral("admin"));
const QCommandLineOption PasswordOption({QStringLiteral("password")},
                                        QStringLiteral("Login password."), QStringLiteral("P"));
const QCommandLineOption ConnectTimeoutOption({QStringLiteral("connect-timeout")},
                                              QStringLiteral("Connect time-out."),
                                              QStringLiteral("MS"), QStringLiteral("3000"));
const QCommandLineOption ReadTimeoutOption({QStringLiteral("read-timeout")},
                                           QStringLiteral("Read time-out of each reply."),
                                           QStringLiteral("MS"), QStringLiteral("3000"));
const QCommandLineOption YesOption({QStringLiteral("yes")},
                                   QStringLiteral("Go ahead: the command changes the device."));

enum class Changes { Nothing, Device };

// Parses `args` for `command` with its own options on top of the common ones. Returns the
// exit status when the command is over already: 0 after --help, 2 for a usage error
// (the reason printed).
std::optional<int> ParseTransfer(const QString& command, const QString& description,
                                 const QStringList& args, const QList<QCommandLineOption>& own,
                                 Changes changes, QCommandLineParser& parser, Transfer& t,
                                 QTextStream& out, QTextStream& err) {
    t.command = command;
    parser.setApplicationDescription(description);
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOptions({UserOption, PasswordOption, ConnectTimeoutOption, ReadTimeoutOption});
    parser.addOptions(own);
    if (changes == Changes::Device)
        parser.addOption(YesOption);
    parser.addPositionalArgument(QStringLiteral("ADDR[:PORT]"),
                                 QStringLiteral("The device (port 34567 unless given)."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file."));
    const auto usage = [&](const QString& why) {
        err << "torvin-lq-cli " << command << ": " << why << '\n';
        return std::optional<int>(2);
    };
    if (!parser.parse(QStringList{command} + args))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
        out << parser.helpText();
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return usage(QStringLiteral("usage: %1 ADDR[:PORT] FILE").arg(command));
    const QString target = positional[0];
    t.host = target.section(u':', 0, 0);
    if (target.contains(u':')) {
        bool ok = false;
        const uint port = target.section(u':', 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return usage(QStringLiteral("bad port in '%1'").arg(target));
        t.port = quint16(port);
    }
    t.file = positional[1];
    t.user = parser.value(UserOption);
    t.password = parser.value(PasswordOption);
    bool connectOk = false;
    bool readOk = false;
    t.connectTimeout = parser.value(ConnectTimeoutOption).toInt(&connectOk);
    t.readTimeout = parser.value(ReadTimeoutOption).toInt(&readOk);
    if (!connectOk || !readOk || t.connectTimeout <= 0 || t.readTimeout <= 0)
        return usage(QStringLiteral("time-outs are milliseconds above 0"));
    if (changes == Changes::Device && !parser.isSet(YesOption))
        return usage(QStringLiteral("this changes the device: add --yes to go ahead"));
    return std::nullopt;
}

// A device's refusal as the tool prints it: "Нет разрешения (Ret 107)".
QString RefusalLine(const QString& ret) {
    const std::optional<qint32> code = RetValue(ret);
    return (code ? RetText(*code) : QStringLiteral("no return code")) + QStringLiteral(" (Ret ") +
           ret + u')';
}

// Connects and logs in; prints the reason and returns false when it cannot.
bool Open(DeviceSession& s, const Transfer& t, QTextStream& err) {
    QString error;
    if (!s.Connect(t.host, t.port, t.connectTimeout, t.readTimeout, &error)) {
        err << "torvin-lq-cli " << t.command << ": cannot connect to " << t.host << ':' << t.port
            << ": " << error << '\n';
        return false;
    }
    const DeviceSession::Login login = OpenLogin(s, t.user, t.password);
    if (!IsSuccess(login.ret)) {
        err << "torvin-lq-cli " << t.command << ": login refused: " << RefusalLine(login.ret)
            << '\n';
        return false;
    }
    return true;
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

} // namespace

int RunUpgrade(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QCommandLineOption format({QStringLiteral("format")},
                                    QStringLiteral("Result as text or json."),
                                    QStringLiteral("text|json"), QStringLiteral("text"));
    const QCommandLineOption upgradeTimeout(
        {QStringLiteral("upgrade-timeout")},
        QStringLiteral("Longest wait for each reply and report during the upgrade."),
        QStringLiteral("MS"), QStringLiteral("30000"));
    QCommandLineParser parser;
    Transfer t;
    if (const std::optional<int> over = ParseTransfer(
            QStringLiteral("upgrade"),
            QStringLiteral("Sends a firmware file to the device and waits until it reports the "
                           "end of its upgrade;\nexit status 0 only when it reports success."),
            args, {format, upgradeTimeout}, Changes::Device, parser, t, out, err))
        return *over;
    const bool json = parser.value(format) == QLatin1String("json");
    bool timeoutOk = false;
    const int upgradeMs = parser.value(upgradeTimeout).toInt(&timeoutOk);
    if ((!json && parser.value(format) != QLatin1String("text")) || !timeoutOk || upgradeMs <= 0) {
        err << "torvin-lq-cli upgrade: bad --format or --upgrade-timeout\n";
        return 2;
    }

    QJsonObject report{{QStringLiteral("address"), t.host + u':' + QString::number(t.port)},
                       {QStringLiteral("file"), t.file}};
    const auto finish = [&](int result, const QString& error) {
        const bool ok = error.isEmpty() && result == int(Ret::UpgradeSucceeded);
        if (!error.isEmpty())
            err << "torvin-lq-cli upgrade: " << error << '\n';
        if (json) {
            if (error.isEmpty()) {
                report.insert(QStringLiteral("result"), result);
                report.insert(QStringLiteral("text"), RetText(result));
            } else {
                report.insert(QStringLiteral("error"), error);
            }
            report.insert(QStringLiteral("ok"), ok);
            out << QJsonDocument(report).toJson(QJsonDocument::Indented);
        } else if (error.isEmpty()) {
            out << (result > 0 ? RetText(result) + QStringLiteral(" (Ret ") +
                                     QString::number(result) + u')'
                               : QStringLiteral("the device reported no result"))
                << '\n';
        }
        return ok ? 0 : 1;
    };

    QFile file(t.file);
    if (!file.open(QIODevice::ReadOnly))
        return finish(0, t.file + QStringLiteral(": ") + file.errorString());
    report.insert(QStringLiteral("bytes"), file.size());
    DeviceSession s;
    try {
        if (!Open(s, t, err))
            return 1;
        s.SetReadTimeoutMs(upgradeMs);
        int result = 0;
        {
            ProgressPrinter progress(err);
            UpgradeProgress p;
            p.uploaded = [&progress](int percent) {
                progress.Show(QStringLiteral("upload"), percent);
            };
            p.upgrading = [&progress](int percent) {
                progress.Show(QStringLiteral("upgrade"), percent);
            };
            UploadFirmware(s, file, p);
            result = AwaitUpgradeEnd(s, p);
        }
        s.Disconnect();
        return finish(result, QString());
    } catch (const std::exception& e) {
        return finish(0, ErrorText(e));
    }
}

int RunBackup(const QStringList& args, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    Transfer t;
    if (const std::optional<int> over =
            ParseTransfer(QStringLiteral("backup"),
                          QStringLiteral("Saves the device's settings to FILE, byte for byte."),
                          args, {}, Changes::Nothing, parser, t, out, err))
        return *over;
    DeviceSession s;
    try {
        if (!Open(s, t, err))
            return 1;
        const SettingsDownload settings = DownloadSettings(s);
        s.Disconnect();
        if (!settings.refusal.isEmpty()) {
            err << "torvin-lq-cli backup: " << RefusalLine(settings.refusal) << '\n';
            return 1;
        }
        if (settings.bytes.isEmpty()) {
            err << "torvin-lq-cli backup: Ошибка скачивания (the device sent no settings)\n";
            return 1;
        }
        QString error;
        if (!WriteFileAtomically(t.file, settings.bytes, &error)) {
            err << "torvin-lq-cli backup: " << t.file << ": " << error << '\n';
            return 1;
        }
        out << "settings saved to " << t.file << " (" << settings.bytes.size() << " bytes)\n";
        return 0;
    } catch (const std::exception& e) {
        err << "torvin-lq-cli backup: " << ErrorText(e) << '\n';
        return 1;
    }
}

int RunRestore(const QStringList& args, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    Transfer t;
    if (const std::optional<int> over = ParseTransfer(
            QStringLiteral("restore"),
            QStringLiteral("Sends a settings file saved by backup back to the device."), args, {},
            Changes::Device, parser, t, out, err))
        return *over;
    QFile file(t.file);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "torvin-lq-cli restore: " << t.file << ": " << file.errorString() << '\n';
        return 1;
    }
    const QByteArray settings = file.readAll();
    DeviceSession s;
    try {
        if (!Open(s, t, err))
            return 1;
        const OpResult result = UploadSettings(s, settings);
        s.Disconnect();
        if (result.ok()) {
            out << result.text << '\n';
            return 0;
        }
        // Taken, but the device applies them only after a restart.
        if (IsRet(result.ret, Ret::NeedsReboot)) {
            out << "settings uploaded; " << RefusalLine(result.ret) << '\n';
            return 0;
        }
        err << "torvin-lq-cli restore: " << RefusalLine(result.ret) << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "torvin-lq-cli restore: " << ErrorText(e) << '\n';
        return 1;
    }
}

int RunLog(const QStringList& args, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    Transfer t;
    if (const std::optional<int> over = ParseTransfer(
            QStringLiteral("log"),
            QStringLiteral("Saves the device's operation log to FILE, one value to a line."), args,
            {}, Changes::Nothing, parser, t, out, err))
        return *over;
    DeviceSession s;
    try {
        if (!Open(s, t, err))
            return 1;
        const DeviceLog log = QueryDeviceLog(s);
        s.Disconnect();
        if (!IsSuccess(log.ret)) {
            err << "torvin-lq-cli log: " << RefusalLine(log.ret) << '\n';
            return 1;
        }
        if (log.member.isEmpty()) {
            out << "Журнал пуст: the device log is empty, no file written\n";
            return 0;
        }
        QString error;
        if (!WriteFileAtomically(t.file, log.FileBytes(), &error)) {
            err << "torvin-lq-cli log: " << t.file << ": " << error << '\n';
            return 1;
        }
        out << "device log saved to " << t.file << '\n';
        return 0;
    } catch (const std::exception& e) {
        err << "torvin-lq-cli log: " << ErrorText(e) << '\n';
        return 1;
    }
}
