/*
 * Implements the info command: logs in to one device through WithSession and prints the device's
 * identity and the abilities it reports, either as an aligned text table or as one indented JSON
 * object.
 */
#include "cli/DeviceCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Exit 2 comes from Usage when the argument count is wrong and from a failed target or --format
// parse; otherwise the status is whatever WithSession returns, which on success is ExitDone from
// the callback.
int Run(CliCall& call) {
    CliDevice device;
    QString format;
    if (call.arguments.size() != 1)
        return call.Usage();
    if (!ReadDeviceTarget(call, device) ||
        !call.ChoiceOption(QStringLiteral("format"), {"text", "json"}, &format))
        return ExitUsage;
    // The same session start as the window's.
    return WithSession(
        call, device, [&](DeviceSession&, const DeviceIdentity& id, const TableString& entry) {
            // Rows in display order; the address is always printed as host:port.
            QList<QPair<QString, QString>> rows = {
                {QStringLiteral("Address"), device.host + u':' + QString::number(device.port)},
                {QStringLiteral("Type"), id.login.deviceType},
                {QStringLiteral("Channels"), id.login.channelNum},
                {QStringLiteral("Platform"), id.hardware},
                {QStringLiteral("Cloud ID"), id.serialNo},
                {QStringLiteral("System version"), id.softwareVersion},
                {QStringLiteral("Build date"), id.buildTime},
            };
            // Running time and TV standard appear only when the device supplied them, in both
            // formats.
            if (!id.runTime.isEmpty())
                rows.append({QStringLiteral("On the go"), id.runTime});
            if (id.videoFormat)
                rows.append({QStringLiteral("TV standard"), *id.videoFormat});
            const QStringList supported = SupportedAbilities(entry);
            if (format == QLatin1String("json")) {
                QJsonObject obj;
                for (const auto& r : rows)
                    obj.insert(r.first, r.second);
                // QJsonObject keeps its keys sorted, so the JSON order is alphabetical rather than
                // the table's; the abilities stay an array instead of a joined string.
                obj.insert(QStringLiteral("Abilities"), QJsonArray::fromStringList(supported));
                call.out << QJsonDocument(obj).toJson(QJsonDocument::Indented);
            } else {
                for (const auto& r : rows)
                    call.out << (r.first + u':').leftJustified(16) << TerminalText(r.second)
                             << '\n';
                call.out << QStringLiteral("Abilities:").leftJustified(16)
                         << TerminalText(supported.join(u' ')) << '\n';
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
        "channel count, platform, cloud ID, system version, build date, running time and TV "
        "standard, then every ability the device reports as present."),
    .options = DeviceOptions() << FormatOption({"text", "json"}),
    .examples = {"torvin-lq-cli info 192.168.1.10 --password secret",
                 "torvin-lq-cli info 192.168.1.10:34567 --format json"},
    .run = Run,
});

} // namespace
