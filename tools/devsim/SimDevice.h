#pragma once

#include "DeviceSetup.h"
#include "Fixtures.h"
#include "MediaSource.h"
#include "SimTransfer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QSet>

namespace devsim {

struct Request {
    quint16 id = 0;
    quint32 session = 0;
    QByteArray payload;
    quint32 sequence = 0; // header bytes 8-11
    quint8 endFlag = 0;   // header byte 13
};

// What the device does about one request.
struct Answer {
    bool reply = false;  // false: the request is ignored
    quint16 id = 0;      // reply message id
    quint32 session = 0; // header session id of the reply
    QByteArray payload;
    QString name; // request name for the log and the fault switches
    int ret = -1; // "Ret" of the reply, -1 when it has none
    QString note; // why a request was ignored
    bool newSession = false;
    // A started monitor: the connection sends this stream from now on.
    std::shared_ptr<const EncodedStream> stream;
    QList<Push> pushes;     // packets the device sends on its own after the reply
    bool subscribe = false; // the connection gets alarm reports from now on
};

// One simulated device: its identity, stored sections, live sessions and fault switches.
// Request handling is pure state work (no sockets), guarded by a mutex so that a test
// thread can read and change the device while the simulator thread serves it.
class SimDevice {
public:
    SimDevice(DeviceSetup setup, SectionStore store);

    const DeviceSetup& setup() const { return m_setup; }
    // The address the device was started with; names the device in the request log.
    QString label() const { return m_setup.ip.toString(); }

    // The name a request goes by in the log and the fault switches: its "Name" member,
    // or "Login", "Search" and "AddressChange" for the requests that carry none.
    static QString RequestName(const Request& request);

    Answer handleTcp(const Request& request);
    Answer handleUdp(const Request& request);
    void endSessions(const QList<quint32>& sessions);

    // Current network values (they change with an address change).
    QHostAddress address() const;
    quint16 tcpPort() const;
    // The listener took this port (a setup with port 0 gets one from the system).
    void setBoundTcpPort(quint16 port);
    // True once after the address or TCP port was changed by a request.
    bool takeNetworkChange();

    Faults faults() const;
    void setFaults(const Faults& faults);

    // A stored object in the device's spacing (empty when there is none), and a way for
    // tests to put one in place. setSection returns false for text that is not JSON.
    QString section(const QString& name, Store store = Store::Config) const;
    bool setSection(const QString& name, const QString& json, Store store = Store::Config);
    int liveSessions() const;
    QString lastTimeSetting() const;
    // How many reboots were asked for.
    int reboots() const;
    // The login password hash (a password change replaces it).
    QString passwordHash() const;
    // The groups ("General", "NetCommon", ...) of the last factory reset, in request order.
    QStringList lastReset() const;
    // True once after a reboot was ordered: the device then goes away for its restart pause.
    bool takeRestart();
    // The device went down for a restart: its running time starts again from 0.
    void restarted();
    // The device clock, "yyyy-MM-dd HH:mm:ss": it runs from 2000-01-01 00:00:00 at start
    // until a time setting sets it.
    QString clock() const;
    // Firmware, log and settings requests (SimDeviceTransfer.cpp).
    TransferState transfer() const;
    void setSettingsImage(const QByteArray& settings);

    // Alarm reports (SimDeviceEvents.cpp): a report for every subscribed connection;
    // channel -1 leaves "Channel" out. Reports are numbered from 0 in the order raised.
    void raiseAlarm(const QString& event, int channel, const QString& status);
    int alarmCount() const;
    // The payloads of the reports numbered `from` on, for a session.
    QList<QByteArray> alarmsFrom(int from, quint32 session) const;
    // Every PTZ request's command with "start" or "stop", in order: "DirectionUp start".
    QStringList ptzCommands() const;

private:
    Answer reply(const Request& r, const QString& name, int ret, quint32 session) const;
    Answer replyWith(const Request& r, const QString& name, quint32 session, const JValue& value,
                     const QString& member) const;
    Answer login(const Request& r, const JValue& body);
    Answer get(const Request& r, Store store, const QString& name, quint32 session) const;
    Answer set(const Request& r, const JValue& body, const QString& name, quint32 session);
    Answer operation(const Request& r, const JValue& body, const QString& name, quint32 session);
    // SimDeviceMaintenance.cpp
    Answer changePassword(const Request& r, const JValue& body, quint32 session);
    Answer factoryReset(const Request& r, const JValue& body, const QString& name, quint32 session);
    Answer search(const Request& r) const;
    // SimDeviceMedia.cpp: the live-video monitor and the snapshot.
    Answer monitor(const Request& r, const JValue& body, const QString& name, quint32 session);
    Answer snapshot(const Request& r, const JValue& body, const QString& name, quint32 session);
    Answer addressChange(const Request& r);
    Answer subscribeAlarms(const Request& r, const QString& name, quint32 session) const;
    Answer ptz(const Request& r, const JValue& body, const QString& name, quint32 session);
    // Takes the writable members of a sent "NetWork.NetCommon" object; false when a value
    // is not acceptable (nothing is changed then).
    bool applyNetwork(const JValue& sent);
    JValue runTime() const;
    QString clockText() const;
    bool sessionValid(const Request& r, const JValue& body) const;
    Answer binaryRequest(const Request& r);
    Answer upgradeStart(const Request& r, const JValue& body, const QString& name, quint32 session);
    Answer upgradeData(const Request& r);
    Answer versionOrder(const Request& r, const JValue& body, const QString& name, quint32 session);
    QList<Push> upgradeReports(quint32 session);
    // A successful upgrade: "SystemInfo" gets a new version and build date.
    void takeNewFirmware();
    Answer logQuery(const Request& r, const JValue& body, const QString& name,
                    quint32 session) const;
    Answer logManager(const Request& r, const JValue& body, const QString& name, quint32 session);
    Answer downloadSettings(const Request& r, quint32 session) const;

    const DeviceSetup m_setup;
    mutable QMutex m_mutex;
    SectionStore m_store;
    const SectionStore m_factory; // what a factory reset goes back to
    Faults m_faults;
    QSet<quint32> m_sessions;
    quint32 m_nextSession = 1;
    bool m_networkChanged = false;
    QString m_timeSetting;
    qint64 m_clockOffsetMs = 0; // the device clock minus this PC's local time
    bool m_rebooted = false;    // the running time counts from the last restart
    int m_reboots = 0;
    bool m_restart = false;
    QString m_passwordHash;
    QStringList m_lastReset;
    TransferState m_transfer;
    QList<JValue> m_alarms;
    QStringList m_ptz;
    QElapsedTimer m_clock;
};

} // namespace devsim
