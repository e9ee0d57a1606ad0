#include "Cli.h"

#include "DeviceSession.h"
#include "RetCode.h"
#include "RetText.h"
#include "SessionStart.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Options {
    QString host;
    quint16 port = 34567;
    QString user = QStringLiteral("admin");
    QString password;
    QString format = QStringLiteral("text");
    int connectTimeout = 3000;
    int readTimeout = 3000;
    QStringList sections;
};

bool Parse(const QString& command, const QStringList& args, bool wantSections, Options& o,
           QTextStream& err) {
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        if (a == QLatin1String("--user"))
            ok = value(&o.user);
        else if (a == QLatin1String("--password"))
            ok = value(&o.password);
        else if (a == QLatin1String("--format"))
            ok = value(&o.format) &&
                 (o.format == QLatin1String("text") || o.format == QLatin1String("json"));
        else if (a == QLatin1String("--connect-timeout"))
            ok = value(&v) && (o.connectTimeout = v.toInt(&ok), ok);
        else if (a == QLatin1String("--read-timeout"))
            ok = value(&v) && (o.readTimeout = v.toInt(&ok), ok);
        else if (a.startsWith(QLatin1String("--")))
            ok = false;
        else
            positional << a;
        if (!ok) {
            err << "torvin-lq-cli " << command << ": bad option '" << a << "'\n";
            return false;
        }
    }
    if (positional.isEmpty() || (wantSections && positional.size() < 2) ||
        (!wantSections && positional.size() > 1)) {
        err << "torvin-lq-cli " << command << ": "
            << (wantSections ? "usage: get ADDR[:PORT] SECTION..." : "usage: info ADDR[:PORT]")
            << '\n';
        return false;
    }
    const QString target = positional.takeFirst();
    o.host = target.section(u':', 0, 0);
    if (target.contains(u':')) {
        bool ok = false;
        const uint port = target.section(u':', 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            err << "torvin-lq-cli " << command << ": bad port in '" << target << "'\n";
            return false;
        }
        o.port = quint16(port);
    }
    o.sections = positional;
    return true;
}

// A device's refusal: its message and the code, "Конфигурация не существует (Ret 607)".
QString Refusal(const QString& ret) {
    bool numeric = false;
    const int code = ret.toInt(&numeric);
    return (numeric ? RetText(code) : QStringLiteral("no return code")) + QStringLiteral(" (Ret ") +
           ret + u')';
}

// Connects; prints the reason and returns false when it cannot.
bool Connect(DeviceSession& s, const Options& o, const QString& command, QTextStream& err) {
    QString error;
    if (s.Connect(o.host, o.port, o.connectTimeout, o.readTimeout, &error))
        return true;
    err << "torvin-lq-cli " << command << ": cannot connect to " << o.host << ':' << o.port << ": "
        << error << '\n';
    return false;
}

void LoginRefused(const QString& command, const QString& ret, QTextStream& err) {
    err << "torvin-lq-cli " << command << ": login refused: " << Refusal(ret) << '\n';
}

} // namespace

int RunInfo(const QStringList& args, QTextStream& out, QTextStream& err) {
    Options o;
    if (!Parse(QStringLiteral("info"), args, false, o, err))
        return 2;
    DeviceSession s;
    try {
        if (!Connect(s, o, QStringLiteral("info"), err))
            return 1;
        // The same session start as the window's: login, abilities, identity.
        TableString device;
        const DeviceIdentity id = StartSession(s, o.user, o.password, device);
        if (!id.loggedIn) {
            LoginRefused(QStringLiteral("info"), id.login.ret, err);
            return 1;
        }
        s.Disconnect();
        QList<QPair<QString, QString>> rows = {
            {QStringLiteral("Address"), o.host + u':' + QString::number(o.port)},
            {QStringLiteral("Type"), id.login.deviceType},
            {QStringLiteral("Channels"), id.login.channelNum},
            {QStringLiteral("Platform"), id.hardware},
            {QStringLiteral("Cloud ID"), id.serialNo},
            {QStringLiteral("System version"), id.softwareVersion},
            {QStringLiteral("Build date"), id.buildTime},
        };
        if (!id.runTime.isEmpty())
            rows.append({QStringLiteral("On the go"), id.runTime});
        if (id.videoFormat)
            rows.append({QStringLiteral("TV standard"), *id.videoFormat});
        const QStringList supported = SupportedAbilities(device);
        if (o.format == QLatin1String("json")) {
            QJsonObject obj;
            for (const auto& r : rows)
                obj.insert(r.first, r.second);
            obj.insert(QStringLiteral("Abilities"), QJsonArray::fromStringList(supported));
            out << QJsonDocument(obj).toJson(QJsonDocument::Indented);
        } else {
            for (const auto& r : rows)
                out << (r.first + u':').leftJustified(16) << r.second << '\n';
            out << QStringLiteral("Abilities:").leftJustified(16) << supported.join(u' ') << '\n';
        }
        return 0;
    } catch (const std::exception& e) {
        err << "torvin-lq-cli info: " << ErrorText(e) << '\n';
        return 1;
    }
}

int RunGet(const QStringList& args, QTextStream& out, QTextStream& err) {
    Options o;
    if (!Parse(QStringLiteral("get"), args, true, o, err))
        return 2;
    DeviceSession s;
    try {
        if (!Connect(s, o, QStringLiteral("get"), err))
            return 1;
        const DeviceSession::Login login = OpenLogin(s, o.user, o.password);
        if (!IsSuccess(login.ret)) {
            LoginRefused(QStringLiteral("get"), login.ret, err);
            return 1;
        }
        int status = 0;
        QJsonObject json;
        for (const QString& name : o.sections) {
            const DeviceSession::Section got = s.GetSection(name);
            if (!IsSuccess(got.ret)) {
                err << "torvin-lq-cli get: " << name << ": " << Refusal(got.ret) << '\n';
                status = 1;
                continue;
            }
            if (o.format == QLatin1String("json"))
                json.insert(name, got.object);
            else
                out << got.object << '\n';
        }
        s.Disconnect();
        if (o.format == QLatin1String("json"))
            out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        return status;
    } catch (const std::exception& e) {
        err << "torvin-lq-cli get: " << ErrorText(e) << '\n';
        return 1;
    }
}
