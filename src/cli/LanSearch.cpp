#include "cli/LanSearch.h"

#include "discovery/UdpSearch.h"
#include "protocol/Errors.h"

#include <QEventLoop>
#include <QTimer>

bool SearchLan(const CliCall& call, const QStringList& from, const QStringList& names, int count,
               int timeout, QList<TableString>& found) {
    UdpSearch search;
    try {
        search.StartListening();
    } catch (const SocketError& e) {
        call.Error() << e.message() << '\n';
        return false;
    }
    QObject::connect(
        &search, &UdpSearch::datagramReceived,
        [&found, &search](const QByteArray& d, const QHostAddress& sender, quint16 port) {
            search.HandleReply(found, d, sender, port);
        });
    QEventLoop done;
    QObject::connect(search.Timer(), &QTimer::timeout, &done, &QEventLoop::quit);
    search.Timer()->start(timeout);
    const QStringList failures = search.SendRequestsFrom(from, count);
    for (qsizetype i = 0; i < failures.size(); ++i)
        if (!failures[i].isEmpty())
            call.Error() << (from.size() > 1 ? names.value(i) + QStringLiteral(": ") : QString())
                         << failures[i] << '\n';
    if (!failures.contains(QString()))
        return false;
    if (search.Timer()->isActive())
        done.exec();
    search.Timer()->stop();
    search.StopListening();
    if (search.ListFull())
        call.Error() << "more than " << UdpSearch::MaxDevices << " devices answered; the first "
                     << UdpSearch::MaxDevices << " are listed\n";
    return true;
}
