#include "cli/Command.h"

#include "cli/LanSearch.h"
#include "discovery/DeviceList.h"
#include "discovery/Interfaces.h"
#include "discovery/ListFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void PrintTable(const QList<TableString>& list, QTextStream& out) {
    const QStringList head = {QStringLiteral("No"),       QStringLiteral("IP address"),
                              QStringLiteral("TCP port"), QStringLiteral("MAC address"),
                              QStringLiteral("Cloud ID"), QStringLiteral("Name")};
    QList<QStringList> rows{head};
    for (qsizetype i = 0; i < list.size(); ++i)
        rows << (QStringList{QString::number(i + 1)} + RowOf(list[i]).Fields());
    PrintColumns(out, rows);
}

void PrintJson(const QList<TableString>& list, QTextStream& out) {
    QJsonArray devices;
    for (const TableString& e : list) {
        const DeviceRow r = RowOf(e);
        devices.append(QJsonObject{{QStringLiteral("ip"), r.ip},
                                   {QStringLiteral("tcpPort"), r.port},
                                   {QStringLiteral("mac"), r.mac},
                                   {QStringLiteral("cloudId"), r.sn},
                                   {QStringLiteral("name"), r.name},
                                   {QStringLiteral("netCommon"), e.NetWork_NetCommon_udp}});
    }
    out << QJsonDocument(devices).toJson(QJsonDocument::Indented);
}

int Run(CliCall& call) {
    const QString local = call.options.value(QStringLiteral("local"));
    QString format;
    int count = 0;
    int timeout = 0;
    if (!call.arguments.isEmpty())
        return call.Usage();
    if (!call.IntOption(QStringLiteral("count"), &count) ||
        !call.IntOption(QStringLiteral("timeout"), &timeout) ||
        !call.ChoiceOption(QStringLiteral("format"), {"table", "json", "csv"}, &format))
        return ExitUsage;

    // Without --local, every adapter that is up: a PC on an isolated LAN often has no
    // default route, so a broadcast from "any" address cannot go out.
    QStringList from{local};
    QStringList names{local};
    if (local.isEmpty()) {
        from.clear();
        names.clear();
        for (const InterfaceList& l : SearchInterfaces(SystemAdapters())) {
            from << l.IP.first();
            names << l.Description + QStringLiteral(" (") + l.IP.first() + u')';
        }
        if (from.isEmpty()) {
            call.Error() << "no network adapter with an IPv4 address is up\n";
            return ExitRefused;
        }
        call.Error() << "searching from " << names.join(QStringLiteral(", ")) << '\n';
    }

    QList<TableString> found;
    if (!SearchLan(call, from, names, count, timeout, found))
        return ExitRefused;

    SortByAddress(found);
    if (format == QLatin1String("json"))
        PrintJson(found, call.out);
    else if (format == QLatin1String("csv")) {
        call.out.flush();
        QList<DeviceRow> rows;
        for (const TableString& e : found)
            rows << RowOf(e);
        QStringList unstorable;
        WriteRawStdout(ListFile::Encode(rows, &unstorable));
        for (const QString& text : unstorable)
            call.Error() << "Windows-1251 cannot hold all of '" << TerminalText(text)
                         << "'; written with '?'\n";
    } else
        PrintTable(found, call.out);
    call.out.flush();
    return ExitDone;
}

const CliRegistration registration({
    .name = QStringLiteral("search"),
    .summary = QStringLiteral("find the devices on the LAN"),
    .arguments = QString(),
    .description = QStringLiteral(
        "Find the devices on the LAN by a UDP broadcast to port 34569, the way the program's "
        "\"Scan\" does, and print them sorted by address. The search ends when no reply has "
        "come for 3 seconds after the last one, or after the time-out when none comes.\n\n"
        "The csv format prints a device list file that the program's \"Import\" reads."),
    .options =
        {
            {QStringLiteral("local"),
             QStringLiteral("local address to broadcast from (default: every adapter that is up)"),
             QStringLiteral("ADDR")},
            {QStringLiteral("count"), QStringLiteral("how many search requests to send"),
             QStringLiteral("N"), QStringLiteral("3")},
            {QStringLiteral("timeout"), QStringLiteral("milliseconds to wait for the first reply"),
             QStringLiteral("MS"), QStringLiteral("3000")},
            FormatOption({"table", "json", "csv"}),
        },
    .examples = {"torvin-lq-cli search",
                 "torvin-lq-cli search --local 192.168.1.100 --format csv > devices.csv"},
    .run = Run,
});

} // namespace
