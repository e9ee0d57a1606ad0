// The UDP renumbering over a list of devices, and the check at each new address.
#include "fleet/FleetOperations.h"
#include "protocol/Errors.h"

#include "discovery/DeviceList.h"
#include "discovery/TableString.h"
#include "protocol/JsonText.h"
#include "protocol/RetCode.h"

#include <QCoreApplication>
#include <QHash>

// m_current is the next address to hand out. It starts at plan.start and moves forward only when a
// device accepts its address.
RenumberOperation::RenumberOperation(const Renumber::Plan& plan, QStringList entries,
                                     const QString& pcMac, const QString& localAddress)
    : m_plan(plan), m_entries(std::move(entries)), m_pcMac(pcMac), m_local(localAddress),
      m_current(plan.start) {}

void RenumberOperation::ResumeAfter(const QList<FleetJournalState::Device>& devices) {
    for (const FleetJournalState::Device& d : devices) {
        QString used = d.result.extra.value(QStringLiteral("newAddress")).toString();
        if (used.isEmpty())
            used = d.facts.value(QStringLiteral("newAddress")).toString();
        if (!used.isEmpty())
            m_current = IPAddLast(used, 1);
    }
}

FleetStep RenumberOperation::Prepare(FleetDevice& d) {
    // An empty entry marks a row that MatchRenumberTargets found no reachable search result for.
    // Such a device takes no address.
    if (m_entries.value(d.Index()).isEmpty())
        return {FleetStep::Skip, QString(), Renumber::SkippedText()};
    // The journal holds the address before it goes out.
    d.Facts().insert(QStringLiteral("newAddress"), m_current);
    return {};
}

FleetStep RenumberOperation::Change(FleetDevice& d) {
    // The address is copied before the change, so a later update of m_current cannot alter what
    // this device was sent or what is recorded for it.
    const QString ip = m_current;
    DeviceOutcome o;
    try {
        const Renumber::Step step =
            Renumber::ChangeAddress(m_entries.value(d.Index()), ip, m_plan, m_pcMac, d.Login().user,
                                    d.Login().password, m_local, [&d] { d.CheckCancel(); });
        o = Renumber::OutcomeOf(step, ip);
    } catch (const SocketError& e) {
        o = Renumber::OutcomeOf(e);
    }
    switch (o.stage) {
    case DeviceOutcome::Done:
        d.Extra().insert(QStringLiteral("newAddress"), ip);
        // Only an accepted change moves the counter on, so each address is handed out once.
        m_current = IPAddLast(ip, 1);
        return FleetStep::Done(o.text, o.ret);
    case DeviceOutcome::NoAnswer: {
        // The address is not used up: the next device gets it.
        FleetStep none{FleetStep::NoAnswer, QString(), o.text};
        // These flags mark the change as one that did not go out.
        none.mayHaveTaken = false;
        none.nothingSent = true;
        return none;
    }
    case DeviceOutcome::Refused:
    case DeviceOutcome::LoginRefused:
        break;
    }
    // A refusal leaves m_current unchanged, so the next device is offered the same address.
    return FleetStep::Refusal(o.ret, o.text);
}

// Reads the address recorded by Prepare, moves the device there and waits up to AddressWaitMs. The
// device counts as back once NetWork.NetCommon reads successfully and its MAC matches the target's
// MAC, ignoring case. A target with no known MAC accepts any device that answers. The MAC read is
// passed back as what was seen.
FleetStep RenumberOperation::Verify(FleetDevice& d) {
    const QString address = d.Facts().value(QStringLiteral("newAddress")).toString();
    d.MoveTo(address);
    const QString mac = d.Target().mac;
    const FleetDevice::Return back = d.AwaitReturn(
        Passwords(d), AddressWaitMs, [&](const FleetDevice::Access&, bool, QString& seen) {
            const DeviceSession::Section net =
                d.Session().GetSection(QStringLiteral("NetWork.NetCommon"));
            seen = KeyValue(net.object, "MAC");
            return IsSuccess(net.ret) &&
                   (mac.isEmpty() || seen.compare(mac, Qt::CaseInsensitive) == 0);
        });
    if (back.back)
        return FleetStep::Done(QCoreApplication::translate("Fleet", "Новый IP: %1").arg(address));
    return FleetStep::Failure(QCoreApplication::translate("Fleet", "не найдено по новому адресу"));
}

// Indexes the search results by lower-case MAC and turns every row into a target, in row order.
// entries stays aligned by index with targets. A row with no MAC, no match or an unreachable match
// gets an empty entry and counts as skipped; Prepare later skips it.
RenumberTargets MatchRenumberTargets(const QList<DeviceRow>& rows,
                                     const QList<TableString>& found) {
    QHash<QString, const TableString*> byMac;
    for (const TableString& e : found) {
        const QString mac = RowOf(e).mac.toLower();
        // Results without a MAC are never indexed. When several share a MAC, the first one is
        // kept.
        if (!mac.isEmpty() && !byMac.contains(mac))
            byMac.insert(mac, &e);
    }
    RenumberTargets out;
    for (const DeviceRow& row : rows) {
        FleetTarget t;
        t.host = row.ip;
        // A port text that is not a number gives 0 here.
        t.port = quint16(row.port.toUInt());
        t.mac = row.mac;
        t.name = row.name;
        const TableString* e = row.mac.isEmpty() ? nullptr : byMac.value(row.mac.toLower());
        if (e && !Renumber::Reachable(*e))
            e = nullptr;
        out.targets << t;
        out.entries << (e ? e->NetWork_NetCommon_udp : QString());
        if (!e) {
            ++out.skipped;
        } else if (out.mask.isEmpty()) {
            out.mask = HexToIP(KeyValue(e->NetWork_NetCommon_udp, "Submask"));
            out.gateway = HexToIP(KeyValue(e->NetWork_NetCommon_udp, "GateWay"));
        }
    }
    return out;
}
