/*
 * Runs the info and get commands, which share a hand-written argument parser and a
 * connect-and-login step. Parse fills Options from the arguments, and Open connects and logs in
 * with them. Each Run function then sends its requests, disconnects and prints text or indented
 * JSON. A parse error gives status 2; a failed connection or login, or a thrown std::exception,
 * gives 1.
 */
#include "Cli.h"

#include "DeviceSession.h"
#include "JsonText.h"
#include "RetText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// These defaults hold for every flag not given, for example port 34567 and user admin.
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
        // Takes the next argument by advancing i, so the loop skips it; a flag with nothing after
        // it fails.
        auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        // For the timeouts, the comma expression stores toInt's result and then yields ok, so a
        // non-numeric value sets the timeout to 0 and fails. Any other argument starting with --
        // is rejected, while a single-dash one such as -h is taken as positional.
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
    // info takes exactly one positional argument; get takes the address plus at least one section
    // name.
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

// Connects and logs in; prints the reason and returns false when it cannot.
bool Open(DeviceSession& s, const Options& o, const QString& command, QTextStream& err,
          DeviceSession::Login* result = nullptr) {
    QString error;
    if (!s.Connect(o.host, o.port, o.connectTimeout, o.readTimeout, &error)) {
        err << "torvin-lq-cli " << command << ": cannot connect to " << o.host << ':' << o.port
            << ": " << error << '\n';
        return false;
    }
    const DeviceSession::Login login = s.LogIn(o.user, o.password);
    // Only Ret "100" counts as a successful login.
    if (login.ret != QLatin1String("100")) {
        err << "torvin-lq-cli " << command << ": login refused: " << Refusal(login.ret) << '\n';
        return false;
    }
    s.SetSessionId(login.sessionId);
    if (result)
        *result = login;
    return true;
}

QString Key(const QString& text, const char* key, const char* object = nullptr) {
    return JsonField(text, object ? QString::fromLatin1(object) : QString(), QString(),
                     QString::fromLatin1(key), QString());
}

} // namespace

// For example, "137" gives RetText(137) followed by " (Ret 137)", while an empty Ret gives "no
// return code (Ret )".
QString Refusal(const QString& ret) {
    bool numeric = false;
    const int code = ret.toInt(&numeric);
    return (numeric ? RetText(code) : QStringLiteral("no return code")) + QStringLiteral(" (Ret ") +
           ret + u')';
}

int RunInfo(const QStringList& args, QTextStream& out, QTextStream& err) {
    Options o;
    if (!Parse(QStringLiteral("info"), args, false, o, err))
        return 2;
    DeviceSession s;
    try {
        DeviceSession::Login login;
        if (!Open(s, o, QStringLiteral("info"), err, &login))
            return 1;
        const QString info =
            s.NamedRequest(QStringLiteral("SystemInfo"), QString::fromLatin1(MsgId::SystemInfo));
        const DeviceSession::Section abilities =
            s.GetSection(QStringLiteral("SystemFunction"), QString::fromLatin1(MsgId::Ability));
        // Platform, version and build date are read within SystemInfo; the serial number is read
        // without an object name.
        QList<QPair<QString, QString>> rows = {
            {QStringLiteral("Address"), o.host + u':' + QString::number(o.port)},
            {QStringLiteral("Type"), login.deviceType},
            {QStringLiteral("Channels"), login.channelNum},
            {QStringLiteral("Platform"), Key(info, "HardWare", "SystemInfo")},
            {QStringLiteral("Cloud ID"), Key(info, "SerialNo")},
            {QStringLiteral("System version"), Key(info, "SoftWareVersion", "SystemInfo")},
            {QStringLiteral("Build date"), Key(info, "BuildTime", "SystemInfo")},
        };
        const QString run = Key(info, "DeviceRunTime");
        if (!run.isEmpty())
            rows.append({QStringLiteral("On the go"), RunTimeText(run)});
        QStringList supported;
        // If the abilities request is refused, the list stays empty and the command still returns
        // 0.
        if (abilities.ret == QLatin1String("100")) {
            // Every flag of the abilities that reads "true", in the device's order.
            const QString body = abilities.object;
            qsizetype at = 0;
            // Finds each closing quote followed by exactly " : true", then walks back to the key's
            // opening quote, so "NetIPv6" : true yields NetIPv6. The 8 is the length of the
            // searched text, and flags in nested objects count too, without their parent's name.
            while ((at = body.indexOf(QStringLiteral("\" : true"), at)) >= 0) {
                const qsizetype start = body.lastIndexOf(u'"', at - 1);
                supported << body.mid(start + 1, at - start - 1);
                at += 8;
            }
        }
        // Because the connection is closed before printing, nothing is written until every request
        // has answered.
        s.Disconnect();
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
        if (!Open(s, o, QStringLiteral("get"), err))
            return 1;
        int status = 0;
        QJsonObject json;
        // A refused section is reported and skipped with status 1, and the sections after it are
        // still requested.
        for (const QString& name : o.sections) {
            const DeviceSession::Section got = s.GetSection(name);
            if (got.ret != QLatin1String("100")) {
                err << "torvin-lq-cli get: " << name << ": " << Refusal(got.ret) << '\n';
                status = 1;
                continue;
            }
            // In JSON, got.object goes in as a string under the section name; in text form each
            // object is printed on its own line, unlabelled, in request order.
            if (o.format == QLatin1String("json"))
                json.insert(name, got.object);
            else
                out << got.object << '\n';
        }
        s.Disconnect();
        // The document is printed once, after the loop, so it holds only the sections that
        // succeeded.
        if (o.format == QLatin1String("json"))
            out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        return status;
    } catch (const std::exception& e) {
        err << "torvin-lq-cli get: " << ErrorText(e) << '\n';
        return 1;
    }
}
