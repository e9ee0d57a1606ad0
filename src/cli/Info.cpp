#include "DeviceCommand.h"

#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString Key(const QString& text, const char* key, const char* object = nullptr) {
    return JsonField(text, object ? QString::fromLatin1(object) : QString(), QString(),
                     QString::fromLatin1(key), QString());
}

int Run(CliCall& call) {
    DeviceTarget device;
    QString format;
    if (call.arguments.size() != 1)
        return call.Usage();
    if (!ReadDeviceTarget(call, device) ||
        !call.ChoiceOption(QStringLiteral("format"), {"text", "json"}, &format))
        return ExitUsage;
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login& login) {
        const QString info =
            s.NamedRequest(QStringLiteral("SystemInfo"), QString::fromLatin1(MsgId::SystemInfo));
        const DeviceSession::Section abilities =
            s.GetSection(QStringLiteral("SystemFunction"), QString::fromLatin1(MsgId::Ability));
        QList<QPair<QString, QString>> rows = {
            {QStringLiteral("Address"), device.host + u':' + QString::number(device.port)},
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
        if (abilities.ret == QLatin1String("100")) {
            // Every flag of the abilities that reads "true", in the device's order.
            const QString body = abilities.object;
            qsizetype at = 0;
            while ((at = body.indexOf(QStringLiteral("\" : true"), at)) >= 0) {
                const qsizetype start = body.lastIndexOf(u'"', at - 1);
                supported << body.mid(start + 1, at - start - 1);
                at += 8;
            }
        }
        if (format == QLatin1String("json")) {
            QJsonObject obj;
            for (const auto& r : rows)
                obj.insert(r.first, r.second);
            obj.insert(QStringLiteral("Abilities"), QJsonArray::fromStringList(supported));
            call.out << QJsonDocument(obj).toJson(QJsonDocument::Indented);
        } else {
            for (const auto& r : rows)
                call.out << (r.first + u':').leftJustified(16) << r.second << '\n';
            call.out << QStringLiteral("Abilities:").leftJustified(16) << supported.join(u' ')
                     << '\n';
        }
        return int(ExitDone);
    });
}

const CliRegistration registration({
    .name = QStringLiteral("info"),
    .summary = QStringLiteral("show who a device is and what it can do"),
    .arguments = QStringLiteral("ADDR[:PORT]"),
    .description = QStringLiteral(
        "Log in to the device at ADDR (TCP port 34567 unless PORT is given) and print its type, "
        "channel count, platform, cloud ID, system version, build date and running time, then "
        "every ability the device reports as present."),
    .options = DeviceOptions() << FormatOption({"text", "json"}),
    .examples = {"torvin-lq-cli info 192.168.1.10 --password secret",
                 "torvin-lq-cli info 192.168.1.10:34567 --format json"},
    .run = Run,
});

} // namespace
