#include "cli/DeviceCommand.h"

#include "protocol/Errors.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"

QList<QCommandLineOption> DeviceOptions() {
    return {
        {QStringLiteral("user"), QStringLiteral("user name to log in with"), QStringLiteral("U"),
         QStringLiteral("admin")},
        {QStringLiteral("password"), QStringLiteral("password to log in with (default: empty)"),
         QStringLiteral("P")},
        {QStringLiteral("connect-timeout"),
         QStringLiteral("milliseconds to wait for the connection"), QStringLiteral("MS"),
         QStringLiteral("3000")},
        {QStringLiteral("read-timeout"), QStringLiteral("milliseconds to wait for each reply"),
         QStringLiteral("MS"), QStringLiteral("3000")},
    };
}

bool ReadDeviceTarget(CliCall& call, CliDevice& target) {
    if (call.arguments.isEmpty()) {
        call.Usage();
        return false;
    }
    const QString address = call.arguments.takeFirst();
    target.host = address.section(u':', 0, 0);
    if (address.contains(u':')) {
        bool ok = false;
        const uint port = address.section(u':', 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            call.Error() << "bad port in '" << address << "'\n";
            return false;
        }
        target.port = quint16(port);
    }
    target.user = call.options.value(QStringLiteral("user"));
    target.password = call.options.value(QStringLiteral("password"));
    return call.IntOption(QStringLiteral("connect-timeout"), &target.connectTimeout) &&
           call.IntOption(QStringLiteral("read-timeout"), &target.readTimeout);
}

QCommandLineOption YesOption() {
    return {QStringLiteral("yes"), QStringLiteral("go ahead: without it nothing is changed")};
}

bool Confirmed(const CliCall& call) {
    if (call.options.isSet(QStringLiteral("yes")))
        return true;
    call.Error() << "this changes devices: add --yes to go ahead\n";
    call.Usage();
    return false;
}

bool ReadListOption(const CliCall& call, QList<DeviceRow>& rows) {
    const QString path = call.options.value(QStringLiteral("list"));
    QString reason;
    try {
        if (ListFile::Read(path, [&rows](const DeviceRow& row) { rows.append(row); }))
            return true;
        reason = QStringLiteral("no such file");
    } catch (const FileError& e) {
        reason = e.reason(); // the path is said already
    } catch (const MessageError& e) {
        reason = e.message();
    }
    call.Error() << "cannot read the list " << path << ": " << reason << '\n';
    return false;
}

namespace {

// Connects and runs `body` on the connection, then disconnects; a refused connection or a
// failed exchange is printed and gives ExitRefused.
int OnConnection(const CliCall& call, const CliDevice& target,
                 const std::function<int(DeviceSession&)>& body) {
    DeviceSession session;
    try {
        session.Connect(target.host, target.port, target.connectTimeout, target.readTimeout);
    } catch (const SocketError& e) {
        call.Error() << "cannot connect to " << target.host << ':' << target.port << ": "
                     << e.message() << '\n';
        return ExitRefused;
    }
    try {
        const int status = body(session);
        session.Disconnect();
        return status;
    } catch (const std::exception& e) {
        call.Error() << ErrorText(e) << '\n';
        return ExitRefused;
    }
}

int LoginRefused(const CliCall& call, const QString& ret) {
    call.Error() << "login refused: " << Refusal(ret) << '\n';
    return ExitRefused;
}

} // namespace

int WithDevice(const CliCall& call, const CliDevice& target, const DeviceWork& work) {
    return OnConnection(call, target, [&](DeviceSession& session) {
        const DeviceSession::Login login = OpenLogin(session, target.user, target.password);
        if (!IsSuccess(login.ret))
            return LoginRefused(call, login.ret);
        return work(session, login);
    });
}

int WithSession(const CliCall& call, const CliDevice& target, const SessionWork& work) {
    return OnConnection(call, target, [&](DeviceSession& session) {
        TableString device;
        const DeviceIdentity id = StartSession(session, target.user, target.password, device);
        if (!id.loggedIn)
            return LoginRefused(call, id.login.ret);
        return work(session, id, device);
    });
}

QString Refusal(const QString& ret) {
    bool numeric = false;
    const int code = ret.toInt(&numeric);
    return (numeric ? RetText(code) : QStringLiteral("no return code")) + QStringLiteral(" (Ret ") +
           TerminalText(ret) + u')';
}
