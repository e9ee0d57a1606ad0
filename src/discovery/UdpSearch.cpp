#include "discovery/UdpSearch.h"

#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/Exchange.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

namespace {

QHostAddress Plain(const QHostAddress& a) {
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : a;
}

// How often the range requests are handed out.
constexpr int RangeTickMs = 5;
// Datagrams handled in one go before the event loop gets its turn.
constexpr int DatagramsAtOnce = 16;

} // namespace

QStringList SearchReport::Lines() const {
    QStringList lines;
    for (const Adapter& a : adapters)
        lines << QStringLiteral("broadcast from %1%2%3")
                     .arg(a.name,
                          a.address.isEmpty() || a.name.contains(a.address)
                              ? QString()
                              : QStringLiteral(" (") + a.address + u')',
                          a.failure.isEmpty() ? QString() : QStringLiteral(": ") + a.failure);
    if (!ranges.isEmpty())
        lines
            << QStringLiteral("asked the ranges %1 (%2 addresses)").arg(ranges).arg(rangeAddresses);
    if (adapters.isEmpty() && ranges.isEmpty())
        lines << QStringLiteral("no broadcast and no ranges");
    lines << QStringLiteral("%1 requests sent (%2 by broadcast, %3 to range addresses), %4 "
                            "datagrams heard, %5 devices found")
                 .arg(broadcastRequests + rangeRequests)
                 .arg(broadcastRequests)
                 .arg(rangeRequests)
                 .arg(datagramsHeard)
                 .arg(found);
    QString ignored = QStringLiteral("ignored: %1 too short, %2 not a search reply, %3 duplicate")
                          .arg(tooShort)
                          .arg(notReply)
                          .arg(duplicate);
    if (overCap > 0)
        ignored +=
            QStringLiteral(", %1 beyond the list's %2 devices").arg(overCap).arg(MaxListDevices);
    lines << ignored;
    return lines;
}

UdpSearch::UdpSearch(QObject* parent)
    : QObject(parent), m_listener(new QUdpSocket(this)), m_timer(new QTimer(this)),
      m_pace(new QTimer(this)), m_range(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("TimerUDP"));
    m_timer->setInterval(QuietMs);
    m_pace->setInterval(PauseBetweenRequestsMs);
    m_pace->setTimerType(Qt::PreciseTimer);
    m_range->setInterval(RangeTickMs);
    m_range->setTimerType(Qt::PreciseTimer);
    connect(m_listener, &QUdpSocket::readyRead, this, [this] { ReadFrom(m_listener, false); });
    connect(m_timer, &QTimer::timeout, this, &UdpSearch::TimerFired);
    connect(m_pace, &QTimer::timeout, this, &UdpSearch::PaceTick);
    connect(m_range, &QTimer::timeout, this, &UdpSearch::RangeTick);
}

UdpSearch::~UdpSearch() = default;

bool UdpSearch::Listening() const {
    return m_listener->state() == QAbstractSocket::BoundState;
}

void UdpSearch::StartListening() {
    if (Listening())
        return;
    if (!m_listener->bind(QHostAddress::AnyIPv4, Packet::UdpPort,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        throw SocketError(m_listener->errorString());
}

void UdpSearch::StopListening() {
    m_listener->close();
}

QByteArray UdpSearch::Request() {
    return UdpHeader(MsgCode::Search);
}

QStringList UdpSearch::Start(const SearchPlan& plan) {
    Reset();
    m_range->stop();
    m_toAsk.clear();
    m_askedBefore.clear();
    m_pending.clear();
    delete m_rangeSocket;
    m_rangeSocket = nullptr;
    m_timerExpired = false;
    m_plan = plan;
    m_plan.rate = qBound(1, plan.rate, MaxRate);
    StartListening();
    m_running = true;
    m_timer->start(qMax(plan.timeoutMs, 0));

    // The ranges first: their socket is ready before the first broadcast's replies come.
    m_report.ranges = RangesText(plan.ranges);
    QSet<quint32> seen;
    for (const AddressRange& r : plan.ranges)
        for (quint64 a = r.first; a <= r.last; ++a)
            if (!seen.contains(quint32(a))) {
                seen.insert(quint32(a));
                m_toAsk.push_back(quint32(a));
            }
    m_report.rangeAddresses = qint64(m_toAsk.size());
    if (qMin(plan.count, RangeAttempts) <= 0)
        m_toAsk.clear();
    if (!m_toAsk.empty()) {
        m_rangeSocket = new QUdpSocket(this);
        if (!m_rangeSocket->bind(QHostAddress::AnyIPv4, 0)) {
            const QString reason = m_rangeSocket->errorString();
            m_toAsk.clear();
            Finish();
            throw SocketError(reason);
        }
        connect(m_rangeSocket, &QUdpSocket::readyRead, this,
                [this] { ReadFrom(m_rangeSocket, true); });
        m_rangeClock.start();
        m_rangeSent = 0;
        m_range->start();
    }

    // Broadcast senders, one per local address.
    QStringList failures;
    m_senders.clear();
    for (qsizetype i = 0; i < plan.broadcastFrom.size(); ++i) {
        const QString& address = plan.broadcastFrom[i];
        const QHostAddress local =
            address.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(address);
        auto sender = std::make_unique<QUdpSocket>();
        if (local.isNull())
            failures << QStringLiteral("Invalid local address: ") + address;
        else if (!sender->bind(local, 0))
            failures << sender->errorString();
        else
            failures << QString();
        m_report.adapters << SearchReport::Adapter{
            plan.adapterNames.value(i, address.isEmpty() ? QStringLiteral("any address") : address),
            address, failures.last()};
        m_senders.push_back(failures.last().isEmpty() ? std::move(sender) : nullptr);
    }
    m_rounds = 0;
    m_pace->stop();
    m_sending = failures.contains(QString()) && plan.count > 0;
    if (m_sending) {
        SendRound();
        m_pace->start();
    } else
        m_senders.clear();
    return failures;
}

void UdpSearch::SendRound() {
    const QByteArray request = Request();
    ++m_rounds;
    for (size_t s = 0; s < m_senders.size(); ++s) {
        if (!m_senders[s])
            continue;
        if (m_senders[s]->writeDatagram(request, QHostAddress::Broadcast, Packet::UdpPort) < 0) {
            SearchReport::Adapter& a = m_report.adapters[qsizetype(s)];
            if (a.failure.isEmpty()) {
                a.failure = m_senders[s]->errorString();
                emit sendFailed(int(s), a.failure);
            }
        } else
            ++m_report.broadcastRequests;
    }
}

void UdpSearch::PaceTick() {
    if (m_rounds < m_plan.count) {
        SendRound();
        return;
    }
    m_pace->stop();
    m_senders.clear();
    m_sending = false;
}

bool UdpSearch::RangeBusy() const {
    return !m_toAsk.empty() || !m_pending.isEmpty();
}

void UdpSearch::RangeTick() {
    const qint64 now = m_rangeClock.elapsed();
    const int attempts = qMin(m_plan.count, RangeAttempts);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->deadline > now) {
            ++it;
            continue;
        }
        if (it->attempts < attempts) {
            m_askedBefore.insert(it->address, it->attempts);
            m_toAsk.push_front(it->address);
        }
        it = m_pending.erase(it);
    }
    const QByteArray request = Request();
    // The rate counts from the first request; a tick late by a few ms does not bunch up.
    while (!m_toAsk.empty() && m_pending.size() < MaxInFlight &&
           m_rangeSent < 1 + m_plan.rate * now / 1000) {
        const quint32 address = m_toAsk.front();
        m_toAsk.pop_front();
        const int before = m_askedBefore.take(address);
        ++m_rangeSent;
        if (m_rangeSocket->writeDatagram(request, QHostAddress(address), Packet::UdpPort) < 0) {
            // A broadcast address inside an "A-B" range, an unreachable network: not asked.
            continue;
        }
        ++m_report.rangeRequests;
        m_pending.insert(address, {address, before + 1, now + RangeWaitMs});
    }
    if (RangeBusy())
        return;
    m_range->stop();
    if (m_timerExpired)
        Finish();
}

void UdpSearch::TimerFired() {
    if (RangeBusy()) {
        // The time-out or the quiet time ran out while range addresses are still to be
        // asked: the search ends when they were.
        m_timer->stop();
        m_timerExpired = true;
        return;
    }
    Finish();
}

void UdpSearch::Finish() {
    m_timer->stop();
    StopListening();
    m_range->stop();
    m_toAsk.clear();
    m_pending.clear();
    m_askedBefore.clear();
    m_heard.clear();
    if (m_rangeSocket) {
        m_rangeSocket->close();
        m_rangeSocket->deleteLater();
        m_rangeSocket = nullptr;
    }
    m_running = false;
    m_timerExpired = false;
    m_report.found = int(m_found.size());
    emit finished();
}

void UdpSearch::ReadFrom(QUdpSocket* socket, bool viaRange) {
    // The socket is emptied at once, so a burst of hundreds of replies does not overflow its
    // buffer; the datagrams are then handled a share at a time, with the window's events
    // handled in between.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket->receiveDatagram();
        m_heard.push_back({d.data(), d.senderAddress(), quint16(d.senderPort()), viaRange,
                           int(d.interfaceIndex())});
    }
    if (!m_handling && !m_heard.empty()) {
        m_handling = true;
        QTimer::singleShot(0, this, &UdpSearch::HandleHeard);
    }
}

void UdpSearch::HandleHeard() {
    m_handling = false;
    for (int n = 0; n < DatagramsAtOnce && !m_heard.empty(); ++n) {
        const Heard h = std::move(m_heard.front());
        m_heard.pop_front();
        const QString adapter = h.viaRange || h.interfaceIndex == 0
                                    ? QString()
                                    : QNetworkInterface::interfaceNameFromIndex(h.interfaceIndex);
        HandleDatagram(h.data, h.from, h.port, h.viaRange, adapter);
    }
    if (!m_heard.empty()) {
        m_handling = true;
        QTimer::singleShot(0, this, &UdpSearch::HandleHeard);
    }
}

void UdpSearch::HandleDatagram(const QByteArray& datagram, const QHostAddress& from, quint16 port,
                               bool viaRange, const QString& adapter) {
    ++m_report.datagramsHeard;
    if (datagram.size() <= Packet::HeaderSize) {
        ++m_report.tooShort;
        return;
    }
    if (m_timer->isActive())
        m_timer->start(QuietMs);
    const QHostAddress sender = Plain(from);
    const quint32 v4 = sender.toIPv4Address();
    // An answer from a range address frees its place, whichever way it came.
    const bool asked = m_pending.remove(v4) > 0;

    const bool wasFull = m_full;
    const qsizetype before = m_found.size();
    const int duplicatesBefore = m_report.duplicate;
    switch (HandleReply(m_found, datagram, sender, port)) {
    case Reply::Added: {
        TableString& e = m_found.last();
        // A search of ranges alone may hear its replies on the listener too.
        const bool byRange =
            viaRange || asked || (m_plan.broadcastFrom.isEmpty() && !m_plan.ranges.isEmpty());
        e.found = byRange ? TableString::Found::Range : TableString::Found::Broadcast;
        if (byRange) {
            for (const AddressRange& r : std::as_const(m_plan.ranges))
                if (r.Contains(v4)) {
                    e.foundVia = r.text;
                    break;
                }
        } else
            e.foundVia = adapter;
        emit deviceFound(int(m_found.size()));
        break;
    }
    case Reply::ListFull:
        ++m_report.overCap;
        if (!wasFull)
            emit listFull();
        break;
    case Reply::Ignored:
        if (m_report.duplicate == duplicatesBefore && m_found.size() == before)
            ++m_report.notReply;
        break;
    }
}

void UdpSearch::Reset() {
    m_known.clear();
    m_full = false;
    m_found.clear();
    m_report = SearchReport();
}

QList<TableString> UdpSearch::TakeFound() {
    QList<TableString> found = std::move(m_found);
    m_found.clear();
    return found;
}

UdpSearch::Reply UdpSearch::HandleReply(QList<TableString>& list, const QByteArray& datagram,
                                        const QHostAddress& from, quint16 port) {
    if (datagram.size() <= Packet::HeaderSize)
        return Reply::Ignored;
    const QString text = DeviceText(datagram, Packet::HeaderSize);
    const QString mac = JsonField(text, QString(), QString(), QStringLiteral("MAC"), QString());
    const QString host = JsonField(text, QString(), QString(), QStringLiteral("HostIP"), QString());
    if (mac.isEmpty() || host.isEmpty())
        return Reply::Ignored;
    if (m_known.contains(mac)) {
        ++m_report.duplicate;
        return Reply::Ignored;
    }
    if (list.size() >= MaxDevices) {
        m_full = true;
        return Reply::ListFull;
    }

    const QHostAddress sender = Plain(from);
    AddLog(LocalNow().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" - IP: ") +
           sender.toString() + QStringLiteral(" : ") + QString::number(port));
    AddLog(QCoreApplication::translate("Exchange", "Команда: [ %1 ] - Принято: %2 байт")
               .arg(QStringLiteral("Search"), QString::number(datagram.size())));
    AddLog(BytesToHex(datagram, Packet::HeaderSize));
    AddLog(BytesToText(datagram, Packet::HeaderSize));
    AddLogSeparator();

    TableString entry;
    entry.NetWork_NetCommon_udp =
        JsonField(text, QStringLiteral("NetWork.NetCommon"), QString(), QString(), QString());
    // Later replies are matched against the "MAC" the entry holds, as a look through the
    // list would match them.
    const QString listed = JsonField(entry.NetWork_NetCommon_udp, QString(), QString(),
                                     QStringLiteral("MAC"), QString());
    if (!listed.isEmpty())
        m_known.insert(listed);
    list << entry;
    return Reply::Added;
}
