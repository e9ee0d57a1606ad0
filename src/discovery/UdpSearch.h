#pragma once

#include "discovery/AddressRanges.h"
#include "discovery/DeviceList.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>

#include <deque>
#include <memory>
#include <vector>

class QNetworkDatagram;
class QTimer;
class QUdpSocket;

// What a search is to do.
struct SearchPlan {
    // Local addresses to broadcast from (an empty text: any), and how the report names
    // each; no address: no broadcast.
    QStringList broadcastFrom;
    QStringList adapterNames;
    int count = 3;        // requests per local address, and the most per range address
    int timeoutMs = 3000; // wait for the first reply
    QList<AddressRange> ranges;
    int rate = 1000; // range requests per second at most
};

// Where a search looked and what it heard, for the end of the search.
struct SearchReport {
    struct Adapter {
        QString name;
        QString address;
        QString failure; // why its requests did not (all) go out; empty when they did
    };
    QList<Adapter> adapters;
    QString ranges; // as the user wrote them; empty: none
    qint64 rangeAddresses = 0;
    int broadcastRequests = 0; // requests that went out, by broadcast and to the ranges
    int rangeRequests = 0;
    int datagramsHeard = 0;
    int found = 0;
    int tooShort = 0;  // 20 bytes or less
    int notReply = 0;  // no "MAC" or no "HostIP"
    int duplicate = 0; // a device already listed
    int overCap = 0;   // a new device with the list full

    // The report in plain English, one line each.
    QStringList Lines() const;
};

// The device search, the one every part of the program runs: broadcasts the search
// request from chosen local addresses `count` times 500 ms apart, asks every address of
// the given ranges by unicast (at most MaxInFlight unanswered at a time, at the plan's
// rate), listens on UDP port 34569 of every local address, keeps one entry per device (by
// "MAC") and reports each as it is found. The search ends when its timer fires: after the
// search time-out without replies, or 3 s after the last reply, and not before the ranges
// were asked.
class UdpSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseBetweenRequestsMs = 500;
    static constexpr int QuietMs = 3000;
    static constexpr int MaxInFlight = 64;
    // A range address that has not answered this long is asked again, or given up.
    static constexpr int RangeWaitMs = 400;
    static constexpr int RangeAttempts = 2;
    static constexpr int MaxRate = 1000;

    explicit UdpSearch(QObject* parent = nullptr);
    ~UdpSearch() override;

    // The timer that ends the search.
    QTimer* Timer() const { return m_timer; }
    bool Listening() const;
    // Broadcast requests are still going out.
    bool Sending() const { return m_sending; }
    // From the start until the end of the search (requests may go out after it).
    bool Running() const { return m_running; }

    // Starts a search; a search that is listening starts over with an empty list. Raises
    // SocketError with the network layer's reason, and sends nothing, when port 34569
    // cannot be had. Returns one text per broadcast address: empty when it could send,
    // else why not (a search from several adapters goes on while one of them works).
    QStringList Start(const SearchPlan& plan);
    // Ends the search now: stops listening and emits finished().
    void Finish();

    // Takes port 34569 on every local address (Start does it).
    void StartListening();
    void StopListening();

    // The 20-byte search request.
    static QByteArray Request();

    // A flood of fake replies stops here.
    static constexpr int MaxDevices = MaxListDevices;

    enum class Reply { Ignored, Added, ListFull };

    // Forgets the devices found so far (at the start of each search).
    void Reset();

    // Handles one reply: a new device (by "MAC") with an address is appended to `list`
    // and its reply written to the exchange log. A reply of a new device that finds
    // MaxDevices entries in `list` is dropped as ListFull.
    Reply HandleReply(QList<TableString>& list, const QByteArray& datagram,
                      const QHostAddress& from, quint16 port);
    // A datagram heard by the listener (`viaRange`: by the socket that asks the ranges),
    // as the search handles it: counted, the quiet timer restarted, a new device listed.
    void HandleDatagram(const QByteArray& datagram, const QHostAddress& from, quint16 port,
                        bool viaRange = false, const QString& adapter = QString());
    // Whether a reply was dropped as ListFull since the last Reset.
    bool ListFull() const { return m_full; }

    // The devices found so far, in the order they answered.
    const QList<TableString>& Found() const { return m_found; }
    QList<TableString> TakeFound();
    const SearchReport& Report() const { return m_report; }
    // Range requests sent and not yet answered or given up.
    int InFlight() const { return int(m_pending.size()); }

signals:
    // A new device was listed; `count` devices are listed now.
    void deviceFound(int count);
    // The first reply that did not fit in the list.
    void listFull();
    // A broadcast request could not go out from the address of adapter `index`.
    void sendFailed(int index, const QString& reason);
    // The search ended (after its timer fired, or Finish).
    void finished();

private:
    struct Pending {
        quint32 address;
        int attempts;
        qint64 deadline;
    };
    // A datagram read and not yet handled.
    struct Heard {
        QByteArray data;
        QHostAddress from;
        quint16 port;
        bool viaRange;
        int interfaceIndex;
    };
    void ReadFrom(QUdpSocket* socket, bool viaRange);
    void HandleHeard();
    void SendRound();
    void PaceTick();
    void RangeTick();
    void TimerFired();
    bool RangeBusy() const;

    QUdpSocket* m_listener;
    QTimer* m_timer;
    QTimer* m_pace;  // the 500 ms between broadcast requests
    QTimer* m_range; // hands out range requests
    std::vector<std::unique_ptr<QUdpSocket>> m_senders;
    QUdpSocket* m_rangeSocket = nullptr;
    SearchPlan m_plan;
    int m_rounds = 0;
    bool m_sending = false;
    bool m_running = false;
    bool m_timerExpired = false;
    // The ranges: addresses not yet asked, those waiting for an answer.
    std::deque<quint32> m_toAsk;
    QHash<quint32, int> m_askedBefore; // address -> requests it had, for those to ask again
    QHash<quint32, Pending> m_pending;
    QElapsedTimer m_rangeClock;
    qint64 m_rangeSent = 0;
    std::deque<Heard> m_heard;
    bool m_handling = false; // HandleHeard is due
    QList<TableString> m_found;
    SearchReport m_report;
    QSet<QString> m_known; // "MAC" of every entry added since Reset
    bool m_full = false;
};
