/*
 * Implements the search command: reads the options into a SearchPlan, chooses the local addresses
 * to broadcast from, runs SearchLan and prints the devices found, sorted by address, as a table,
 * as JSON or as a device list file. Broadcasts go out from --local, or else from the first IPv4
 * address of each adapter that SearchInterfaces returns. No broadcast is sent when --range is
 * given without --broadcast. Progress and failures go to stderr, so stdout holds only the result.
 */
#include "cli/Command.h"

#include "cli/LanSearch.h"
#include "discovery/DeviceList.h"
#include "discovery/Interfaces.h"
#include "discovery/ListFile.h"
#include "discovery/UdpSearch.h"
#include "protocol/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// How a device was found, shown in the table's Found column and the json's "found"; Unknown gives
// an empty string.
QString FoundText(const TableString& e) {
    switch (e.found) {
    case TableString::Found::Broadcast:
        return QStringLiteral("broadcast");
    case TableString::Found::Range:
        return QStringLiteral("range");
    case TableString::Found::ListFile:
        return QStringLiteral("list");
    case TableString::Found::Hand:
        return QStringLiteral("hand");
    case TableString::Found::Unknown:
        break;
    }
    return QString();
}

void PrintTable(const QList<TableString>& list, QTextStream& out) {
    const QStringList head = {QStringLiteral("No"),       QStringLiteral("IP address"),
                              QStringLiteral("TCP port"), QStringLiteral("MAC address"),
                              QStringLiteral("Cloud ID"), QStringLiteral("Name"),
                              QStringLiteral("Found")};
    QList<QStringList> rows{head};
    for (qsizetype i = 0; i < list.size(); ++i)
        rows << (QStringList{QString::number(i + 1)} + RowOf(list[i]).Fields() +
                 QStringList{FoundText(list[i])});
    PrintColumns(out, rows);
}

void PrintJson(const QList<TableString>& list, QTextStream& out) {
    QJsonArray devices;
    for (const TableString& e : list) {
        const DeviceRow r = RowOf(e);
        // foundVia and netCommon appear only in the JSON; the table has no column for them.
        devices.append(QJsonObject{{QStringLiteral("ip"), r.ip},
                                   {QStringLiteral("tcpPort"), r.port},
                                   {QStringLiteral("mac"), r.mac},
                                   {QStringLiteral("cloudId"), r.sn},
                                   {QStringLiteral("name"), r.name},
                                   {QStringLiteral("found"), FoundText(e)},
                                   {QStringLiteral("foundVia"), e.foundVia},
                                   {QStringLiteral("netCommon"), e.NetWork_NetCommon_udp}});
    }
    out << QJsonDocument(devices).toJson(QJsonDocument::Indented);
}

int Run(CliCall& call) {
    const QString local = call.options.value(QStringLiteral("local"));
    QString format;
    SearchPlan plan;
    // search takes no positional arguments.
    if (!call.arguments.isEmpty())
        return call.Usage();
    // rate must be at least 1; count and timeout are read without an explicit lower bound.
    if (!call.IntOption(QStringLiteral("count"), &plan.count) ||
        !call.IntOption(QStringLiteral("timeout"), &plan.timeoutMs) ||
        !call.IntOption(QStringLiteral("rate"), &plan.rate, 1) ||
        !call.ChoiceOption(QStringLiteral("format"), {"table", "json", "csv"}, &format))
        return ExitUsage;
    // The upper bound of the rate comes from UdpSearch.
    if (plan.rate > UdpSearch::MaxRate)
        return call.BadOption(QStringLiteral("rate"));
    try {
        // All --range values are joined with spaces and parsed at once, so repeated options and
        // comma lists end up in one list; a bad range is a usage error (exit 2).
        plan.ranges = ParseAddressRanges(call.options.values(QStringLiteral("range")).join(u' '));
    } catch (const InputError& e) {
        call.Error() << e.message() << '\n';
        return ExitUsage;
    }
    // With ranges the broadcast goes out only when asked for.
    const bool broadcast = plan.ranges.isEmpty() || call.options.isSet(QStringLiteral("broadcast"));

    // Without --local, every adapter that is up: a PC on an isolated LAN often has no
    // default route, so a broadcast from "any" address cannot go out.
    QStringList from{local};
    QStringList names{local};
    // A range-only search keeps no broadcast addresses at all.
    if (!broadcast) {
        from.clear();
        names.clear();
    } else if (local.isEmpty()) {
        from.clear();
        names.clear();
        for (const InterfaceList& l : SearchInterfaces(SystemAdapters())) {
            // Only each adapter's first IPv4 address is used. Names pair with addresses by index,
            // which SearchLan uses to label failures.
            from << l.IP.first();
            names << l.Description + QStringLiteral(" (") + l.IP.first() + u')';
        }
        // With no usable adapter the command exits 1 before anything is sent.
        if (from.isEmpty()) {
            call.Error() << "no network adapter with an IPv4 address is up\n";
            return ExitRefused;
        }
        call.Error() << "searching from " << names.join(QStringLiteral(", ")) << '\n';
    }

    plan.broadcastFrom = from;
    plan.adapterNames = names;
    QList<TableString> found;
    if (!SearchLan(call, plan, found))
        return ExitRefused;

    SortByAddress(found);
    if (format == QLatin1String("json"))
        PrintJson(found, call.out);
    else if (format == QLatin1String("csv")) {
        // Flushed first because WriteRawStdout bypasses the stream; anything still buffered would
        // otherwise come out after the csv bytes.
        call.out.flush();
        QList<DeviceRow> rows;
        for (const TableString& e : found)
            rows << RowOf(e);
        QStringList unstorable;
        // Encode reports each text that the file's encoding cannot hold. Such texts are written
        // with '?' and named on stderr, and the exit status stays 0.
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
        "A broadcast does not cross a router: --range asks every address of a network "
        "(10.1.0.0/22) or of a span (10.1.4.10-10.1.4.60) by itself, at most 64 unanswered at "
        "a time; an address that does not answer within 400 ms is asked once more. With "
        "--range the broadcast goes out only with --broadcast. A device that answers both "
        "ways is listed once; the table's \"Found\" column and the json's \"found\" say how it "
        "was found. At the end stderr says where the search looked and what it heard.\n\n"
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
            {QStringLiteral("range"),
             QStringLiteral("addresses to ask one by one; repeat it or separate by commas"),
             QStringLiteral("CIDR|A-B")},
            {QStringLiteral("broadcast"),
             QStringLiteral("broadcast as well when --range is given")},
            {QStringLiteral("rate"),
             QStringLiteral("range requests per second at most (1 to 1000)"), QStringLiteral("N"),
             QStringLiteral("1000")},
            FormatOption({"table", "json", "csv"}),
        },
    .examples = {"torvin-lq-cli search",
                 "torvin-lq-cli search --local 192.168.1.100 --format csv > devices.csv",
                 "torvin-lq-cli search --range 10.1.0.0/22 --range 10.1.4.10-10.1.4.60 --broadcast",
                 "torvin-lq-cli search --range 10.2.0.0/24 --rate 100 --format json"},
    .run = Run,
});

} // namespace
