/*
 * Runs one UdpSearch to its end inside a local QEventLoop for the search and renumber commands.
 * Each send failure is printed on stderr, prefixed by the adapter's name when there are several
 * addresses. Start returns one entry per broadcast address, where an empty string means that
 * request went out. Failures that happen later arrive through the sendFailed signal.
 */
#include "cli/LanSearch.h"

#include "discovery/UdpSearch.h"
#include "protocol/Errors.h"

#include <QEventLoop>

bool SearchLan(const CliCall& call, const SearchPlan& plan, QList<TableString>& found) {
    UdpSearch search;
    QEventLoop done;
    QObject::connect(&search, &UdpSearch::finished, &done, &QEventLoop::quit);
    QObject::connect(&search, &UdpSearch::sendFailed, [&](int i, const QString& reason) {
        call.Error() << (plan.broadcastFrom.size() > 1
                             ? plan.adapterNames.value(i) + QStringLiteral(": ")
                             : QString())
                     << reason << '\n';
    });
    QStringList failures;
    try {
        failures = search.Start(plan);
    } catch (const SocketError& e) {
        call.Error() << e.message() << '\n';
        return false;
    }
    for (qsizetype i = 0; i < failures.size(); ++i)
        if (!failures[i].isEmpty())
            call.Error() << (failures.size() > 1 ? plan.adapterNames.value(i) + QStringLiteral(": ")
                                                 : QString())
                         << failures[i] << '\n';
    // Gives up only when every broadcast failed and there are no ranges to ask; with ranges the
    // search continues even if all broadcasts failed.
    if (!failures.isEmpty() && !failures.contains(QString()) && plan.ranges.isEmpty()) {
        search.Finish();
        return false;
    }
    // The search may already be over when Start returns, so the loop is entered only while it
    // runs, and finished quits it.
    if (search.Running())
        done.exec();
    found = search.TakeFound();
    for (const QString& line : search.Report().Lines())
        call.Error() << line << '\n';
    if (search.ListFull())
        call.Error() << "more than " << UdpSearch::MaxDevices << " devices answered; the first "
                     << UdpSearch::MaxDevices << " are listed\n";
    return true;
}
