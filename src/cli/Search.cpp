#include "Cli.h"

#include "DeviceList.h"
#include "Interfaces.h"
#include "ListFile.h"
#include "UdpSearch.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

bool TakeInt(const QString& text, int* value) {
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

void PrintTable(const QList<TableString>& list, QTextStream& out) {
    const QStringList head = {QStringLiteral("No"),       QStringLiteral("IP address"),
                              QStringLiteral("TCP port"), QStringLiteral("MAC address"),
                              QStringLiteral("Cloud ID"), QStringLiteral("Name")};
    QList<QStringList> rows{head};
    for (qsizetype i = 0; i < list.size(); ++i)
        rows << (QStringList{QString::number(i + 1)} + RowOf(list[i]).Fields());
    QList<qsizetype> width(head.size(), 0);
    for (const QStringList& r : rows)
        for (qsizetype c = 0; c < r.size(); ++c)
            width[c] = qMax(width[c], r[c].size());
    for (const QStringList& r : rows) {
        QString line;
        for (qsizetype c = 0; c < r.size(); ++c)
            line += r[c].leftJustified(width[c] + 2);
        out << line.trimmed() << '\n';
    }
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

} // namespace

int RunSearch(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString local;
    QString format = QStringLiteral("table");
    int count = 3;
    int timeout = 3000;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString value = args.value(i + 1);
        bool ok = i + 1 < args.size();
        if (a == QLatin1String("--local"))
            local = value;
        else if (a == QLatin1String("--count"))
            ok = ok && TakeInt(value, &count);
        else if (a == QLatin1String("--timeout"))
            ok = ok && TakeInt(value, &timeout) && timeout >= 0;
        else if (a == QLatin1String("--format"))
            ok = ok && (value == QLatin1String("table") || value == QLatin1String("json") ||
                        value == QLatin1String("csv")),
            format = value;
        else
            ok = false;
        if (!ok) {
            err << "torvin-lq-cli search: bad option '" << a
                << (i + 1 < args.size() ? " " + value : QString()) << "'\n";
            return 2;
        }
        ++i;
    }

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
            err << "torvin-lq-cli search: no network adapter with an IPv4 address is up\n";
            return 1;
        }
        err << "torvin-lq-cli search: searching from " << names.join(QStringLiteral(", ")) << '\n';
    }

    UdpSearch search;
    QList<TableString> found;
    QString error;
    if (!search.StartListening(&error)) {
        err << "torvin-lq-cli search: " << error << '\n';
        return 1;
    }
    QObject::connect(&search, &UdpSearch::datagramReceived,
                     [&found, &search](const QByteArray& d, const QHostAddress& from,
                                       quint16 port) { search.HandleReply(found, d, from, port); });
    QEventLoop done;
    QObject::connect(search.Timer(), &QTimer::timeout, &done, &QEventLoop::quit);
    search.Timer()->start(timeout);
    const QStringList failures = search.SendRequestsFrom(from, count);
    for (qsizetype i = 0; i < failures.size(); ++i)
        if (!failures[i].isEmpty())
            err << "torvin-lq-cli search: "
                << (from.size() > 1 ? names[i] + QStringLiteral(": ") : QString()) << failures[i]
                << '\n';
    if (!failures.contains(QString()))
        return 1;
    if (search.Timer()->isActive())
        done.exec();
    search.Timer()->stop();
    search.StopListening();
    if (search.ListFull())
        err << "torvin-lq-cli search: more than " << UdpSearch::MaxDevices
            << " devices answered; the first " << UdpSearch::MaxDevices << " are listed\n";

    SortByAddress(found);
    if (format == QLatin1String("json"))
        PrintJson(found, out);
    else if (format == QLatin1String("csv")) {
        out.flush();
        QList<DeviceRow> rows;
        for (const TableString& e : found)
            rows << RowOf(e);
        QStringList unstorable;
        WriteRawStdout(ListFile::Encode(rows, &unstorable));
        for (const QString& text : unstorable)
            err << "torvin-lq-cli search: Windows-1251 cannot hold all of '" << text
                << "'; written with '?'\n";
    } else
        PrintTable(found, out);
    out.flush();
    return 0;
}
