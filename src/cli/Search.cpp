#include "Cli.h"

#include "DeviceList.h"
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

bool SearchLan(const QString& local, int count, int timeout, QList<TableString>& found,
               QString* error) {
    UdpSearch search;
    if (!search.StartListening(error))
        return false;
    QObject::connect(&search, &UdpSearch::datagramReceived,
                     [&found](const QByteArray& d, const QHostAddress& from, quint16 port) {
                         UdpSearch::HandleReply(found, d, from, port);
                     });
    QEventLoop done;
    QObject::connect(search.Timer(), &QTimer::timeout, &done, &QEventLoop::quit);
    search.Timer()->start(timeout);
    if (!search.SendRequests(local, count, error))
        return false;
    if (search.Timer()->isActive())
        done.exec();
    search.Timer()->stop();
    search.StopListening();
    return true;
}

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
            return 1;
        }
        ++i;
    }

    QList<TableString> found;
    QString error;
    if (!SearchLan(local, count, timeout, found, &error)) {
        err << "torvin-lq-cli search: " << error << '\n';
        return 1;
    }

    SortByAddress(found);
    if (format == QLatin1String("json"))
        PrintJson(found, out);
    else if (format == QLatin1String("csv")) {
        out.flush();
        QList<DeviceRow> rows;
        for (const TableString& e : found)
            rows << RowOf(e);
        WriteRawStdout(ListFile::Encode(rows));
    } else
        PrintTable(found, out);
    out.flush();
    return 0;
}
