#pragma once

#include "discovery/DeviceList.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>

class QTimer;
class QUdpSocket;

// The device search: broadcasts the search request from a chosen local address and
// listens on UDP port 34569 of every local address. The search ends when its timer
// fires: after the search time-out without replies, or 3 s after the last reply.
class UdpSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseBetweenRequestsMs = 500;
    static constexpr int QuietMs = 3000;

    explicit UdpSearch(QObject* parent = nullptr);

    // The timer that ends the search (the owner connects to its timeout()).
    QTimer* Timer() const { return m_timer; }
    bool Listening() const;
    bool Sending() const { return m_sending; }

    // Takes port 34569 on every local address. Raises SocketError with the network layer's
    // reason when the port cannot be had.
    void StartListening();
    void StopListening();

    // Sends `count` search requests to 255.255.255.255:34569 from `localAddress` (empty:
    // any), waiting 500 ms after each while events (replies among them) are handled.
    // Raises SocketError with the network layer's reason when the sender cannot be set up
    // or a request could not be sent (after the remaining requests were tried).
    void SendRequests(const QString& localAddress, int count);
    // The same from several local addresses at once (each request goes out from every
    // one, then the pause). One text per address: empty when all its requests went out,
    // else the network layer's reason. A search from several adapters goes on while one
    // of them works, so these are results per address, not a failure.
    QStringList SendRequestsFrom(const QStringList& localAddresses, int count);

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
    // Whether a reply was dropped as ListFull since the last Reset.
    bool ListFull() const { return m_full; }

signals:
    // Every datagram the listener receives, after the quiet timer was restarted for it.
    void datagramReceived(const QByteArray& datagram, const QHostAddress& from, quint16 port);

private:
    void ReadPending();

    QUdpSocket* m_listener;
    QTimer* m_timer;
    bool m_sending = false;
    QSet<QString> m_known; // "MAC" of every entry added since Reset
    bool m_full = false;
};
