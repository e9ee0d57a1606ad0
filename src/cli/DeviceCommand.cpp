#include "DeviceCommand.h"

#include "Errors.h"
#include "RetText.h"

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

bool ReadDeviceTarget(CliCall& call, DeviceTarget& target) {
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

int WithDevice(const CliCall& call, const DeviceTarget& target, const DeviceWork& work) {
    DeviceSession session;
    try {
        QString error;
        if (!session.Connect(target.host, target.port, target.connectTimeout, target.readTimeout,
                             &error)) {
            call.Error() << "cannot connect to " << target.host << ':' << target.port << ": "
                         << error << '\n';
            return ExitRefused;
        }
        const DeviceSession::Login login = session.LogIn(target.user, target.password);
        if (login.ret != QLatin1String("100")) {
            call.Error() << "login refused: " << Refusal(login.ret) << '\n';
            return ExitRefused;
        }
        session.SetSessionId(login.sessionId);
        const int status = work(session, login);
        session.Disconnect();
        return status;
    } catch (const std::exception& e) {
        call.Error() << ErrorText(e) << '\n';
        return ExitRefused;
    }
}

QString Refusal(const QString& ret) {
    bool numeric = false;
    const int code = ret.toInt(&numeric);
    return (numeric ? RetText(code) : QStringLiteral("no return code")) + QStringLiteral(" (Ret ") +
           ret + u')';
}
