/*
 * Serves one simulated device's TCP requests as pure state changes. handleTcp holds the mutex for
 * the whole request and hands binary message ids to binaryRequest. Otherwise it parses the JSON
 * body, checks the session and applies any fault switch before dispatching by message id to login,
 * section reads and writes, operations and the other handlers. Sections live in the SectionStore,
 * with m_factory as the copy that a factory reset restores. The device clock is an offset from
 * this PC's local time, and the running time comes from an elapsed timer.
 */
#include "SimDevice.h"

#include "Frame.h"
#include "RetCodes.h"
#include "protocol/PasswordHash.h"

#include <QDateTime>

namespace devsim {

namespace {

// The section that mirrors the setup's network identity. The constructor creates it when the store
// lacks it, and set routes writes to it through applyNetwork.
const QString NetCommon = QStringLiteral("NetWork.NetCommon");

// Return codes the device answers with when it cannot do what was asked.

QString Text(const JValue& body, const QString& member) {
    // A missing member gives an empty string, so a comparison with an expected value simply fails.
    const JValue* v = body.member(member);
    return v ? v->scalarText() : QString();
}

QByteArray Payload(const JValue& v) {
    return WriteJson(v).toUtf8();
}

// The local wall time read as if it were UTC: device clocks know no time zone.
qint64 LocalAsUtc(const QDateTime& local) {
    // Changing the spec keeps the date and time fields, so 10:00 local becomes 10:00 UTC whatever
    // the zone.
    QDateTime t = local;
    t.setTimeSpec(Qt::UTC);
    return t.toMSecsSinceEpoch();
}

const QString ClockFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The members that every JSON reply starts with; the session goes out in SessionText form.
JValue Head(const QString& name, int ret, quint32 session) {
    JValue v = JValue::Object();
    v.set(QStringLiteral("Name"), JValue::String(name));
    v.set(QStringLiteral("Ret"), JValue::Number(ret));
    v.set(QStringLiteral("SessionID"), JValue::String(SessionText(session)));
    return v;
}

} // namespace

SimDevice::SimDevice(DeviceSetup setup, SectionStore store)
    : m_setup(std::move(setup)), m_store(std::move(store)), m_factory(m_store),
      m_passwordHash(PasswordHash(m_setup.password)) {
    // The fixture store may lack this section, so an empty object is put in first to give the sets
    // below a target.
    Section* nc = m_store.find(Store::Config, NetCommon);
    if (!nc) {
        m_store.put(Store::Config, NetCommon, Section{JValue::Object(), RetOk});
        nc = m_store.find(Store::Config, NetCommon);
    }
    // These members are overwritten from the setup, so the section reports the device's own
    // identity whatever the fixture held.
    JValue& v = nc->value;
    v.set(QStringLiteral("HostIP"), JValue::String(AddressForm(m_setup.ip)));
    v.set(QStringLiteral("GateWay"), JValue::String(AddressForm(m_setup.gateway)));
    v.set(QStringLiteral("Submask"), JValue::String(AddressForm(m_setup.submask)));
    v.set(QStringLiteral("MAC"), JValue::String(m_setup.mac));
    v.set(QStringLiteral("SN"), JValue::String(m_setup.sn));
    v.set(QStringLiteral("HostName"), JValue::String(m_setup.hostName));
    v.set(QStringLiteral("TCPPort"), JValue::Number(m_setup.tcpPort));
    v.set(QStringLiteral("ChannelNum"), JValue::Number(m_setup.channels));
    v.set(QStringLiteral("DeviceType"), JValue::String(m_setup.deviceType));
    m_store.fillChannels(m_setup.channels);
    m_transfer.settings = DefaultSettingsImage(m_setup.sn);
    m_clock.start();
    // The clock starts at the start instant: the offset is that instant minus the current
    // local-as-UTC time, and clockText adds it back. If the device is made at local time T, then
    // ten seconds later the clock reads 00:00:10.
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    m_clockOffsetMs = start.toMSecsSinceEpoch() - LocalAsUtc(QDateTime::currentDateTime());
}

Answer SimDevice::reply(const Request& r, const QString& name, int ret, quint32 session) const {
    Answer a;
    a.reply = true;
    // A reply's id is the request id plus one, wrapped to 16 bits.
    a.id = quint16(r.id + 1);
    a.session = session;
    a.name = name;
    a.ret = ret;
    a.payload = Payload(Head(name, ret, session));
    return a;
}

Answer SimDevice::replyWith(const Request& r, const QString& name, quint32 session,
                            const JValue& value, const QString& member) const {
    // Takes the plain reply's id and fields, then replaces its payload with one that also carries
    // value under member.
    Answer a = reply(r, name, RetOk, session);
    JValue body = Head(name, RetOk, session);
    body.set(member, value);
    a.payload = Payload(body);
    return a;
}

// Ids whose requests carry no usable Name get fixed names. Any other id takes the payload's Name
// member, or an empty string when the payload is not JSON or lacks the member.
QString SimDevice::RequestName(const Request& r) {
    switch (r.id) {
    case Msg::Login:
        return QStringLiteral("Login");
    case Msg::Search:
        return QStringLiteral("Search");
    case Msg::AddressChange:
        return QStringLiteral("AddressChange");
    case Msg::SetPassword:
        return QStringLiteral("ChangePassword");
    case Msg::UpgradeData:
        return QStringLiteral("UpgradeData");
    case Msg::UploadSettings:
        return QStringLiteral("UploadSettings");
    case Msg::DownloadSettings:
        return QStringLiteral("DownloadSettings");
    case Msg::AlarmSubscribe: // its "Name" is empty
        return QStringLiteral("AlarmSubscribe");
    }
    const std::optional<JValue> body = ParseJson(QString::fromUtf8(r.payload));
    return body ? Text(*body, QStringLiteral("Name")) : QString();
}

Answer SimDevice::handleTcp(const Request& r) {
    QMutexLocker lock(&m_mutex);
    // Binary ids skip JSON parsing here, and with it the session check and the fault switches
    // below.
    if (IsBinaryRequest(r.id))
        return binaryRequest(r);
    QString why;
    // A body that parses but is not an object gets the same RetBadFormat as text that is not JSON;
    // the note tells which case it was.
    const std::optional<JValue> parsed = ParseJson(QString::fromUtf8(r.payload), &why);
    const bool isObject = parsed && parsed->isObject();
    const JValue body = isObject ? *parsed : JValue::Object();
    const QString name = RequestName(r);
    if (!isObject) {
        Answer a = reply(r, name, RetBadFormat, r.session);
        a.note = parsed ? QStringLiteral("not an object") : why;
        return a;
    }
    // Login is the only JSON request answered without a live session.
    if (r.id != Msg::Login && !sessionValid(r, body))
        return reply(r, name, RetNotLoggedIn, r.session);
    // Reads are answered as usual: the clock is read by the name it is set by.
    if (m_faults.keep.contains(name) && r.id != Msg::ConfigGet) {
        Answer a = reply(r, name, RetOk, r.session);
        a.note = QStringLiteral("kept by a fault switch");
        return a;
    }
    // The switches are checked in this order, so a name set in several gets the first: keep, empty
    // payload, text Ret, refuse.
    if (m_faults.emptyReply.contains(name)) {
        Answer a = reply(r, name, RetOk, r.session);
        a.payload.clear();
        a.note = QStringLiteral("no payload by a fault switch");
        return a;
    }
    if (m_faults.retText.contains(name)) {
        Answer a = reply(r, name, RetOk, r.session);
        JValue body = Head(name, RetOk, r.session);
        body.set(QStringLiteral("Ret"), JValue::String(m_faults.retText.value(name)));
        a.payload = Payload(body);
        a.note = QStringLiteral("a \"Ret\" that is no number, by a fault switch");
        return a;
    }
    if (m_faults.refuse.contains(name)) {
        const int code = m_faults.refuse.value(name);
        // These two codes mean "done, but restart me": the value is kept all the same.
        if (r.id == Msg::ConfigSet && (code == 603 || code == 150))
            set(r, body, name, r.session);
        Answer a = reply(r, name, code, r.session);
        a.note = QStringLiteral("refused by a fault switch");
        return a;
    }
    switch (r.id) {
    case Msg::Login:
        return login(r, body);
    case Msg::KeepAlive:
        return reply(r, name, RetOk, r.session);
    case Msg::Info:
        return get(r, Store::Info, name, r.session);
    case Msg::ConfigGet:
        // OPTimeSetting is read from the running clock, not from the store.
        if (name == QLatin1String("OPTimeSetting")) { // the clock read back
            Answer a = replyWith(r, name, r.session, JValue::String(clockText()), name);
            return a;
        }
        return get(r, Store::Config, name, r.session);
    case Msg::Ability:
        return get(r, Store::Ability, name, r.session);
    case Msg::ChannelAbility:
        return get(r, Store::ChannelAbility, name, r.session);
    case Msg::ConfigSet:
        return set(r, body, name, r.session);
    case Msg::Operation:
        return operation(r, body, name, r.session);
    case Msg::MonitorClaim:
    case Msg::MonitorStart:
        return monitor(r, body, name, r.session);
    case Msg::Snapshot:
        return snapshot(r, body, name, r.session);
    case Msg::SetPassword:
        return changePassword(r, body, r.session);
    case Msg::LogQuery:
        return logQuery(r, body, name, r.session);
    case Msg::UpgradeStart:
        return upgradeStart(r, body, name, r.session);
    case Msg::VersionList:
        return get(r, Store::Info, name, r.session);
    case Msg::VersionRequest:
        return versionOrder(r, body, name, r.session);
    case Msg::DownloadSettings:
        return downloadSettings(r, r.session);
    case Msg::AlarmSubscribe:
        return subscribeAlarms(r, name, r.session);
    case Msg::PtzControl:
        return ptz(r, body, name, r.session);
    default:
        return reply(r, name, RetUnsupported, r.session);
    }
}

// The header session must be open. A body SessionID is optional, but when present it must be
// 0x-prefixed hex equal to the header session, so "0x5" and "0x00000005" both match session 5.
bool SimDevice::sessionValid(const Request& r, const JValue& body) const {
    if (!m_sessions.contains(r.session))
        return false;
    const JValue* sid = body.member(QStringLiteral("SessionID"));
    if (!sid)
        return true;
    bool ok = false;
    const QString t = sid->scalarText();
    return t.startsWith(QLatin1String("0x")) && t.mid(2).toUInt(&ok, 16) == r.session && ok;
}

Answer SimDevice::login(const Request& r, const JValue& body) {
    // All three must match: the MD5 type, the setup's user and the stored hash, which a password
    // change or an Account reset replaces.
    const bool accepted = Text(body, QStringLiteral("EncryptType")) == QLatin1String("MD5") &&
                          Text(body, QStringLiteral("UserName")) == m_setup.user &&
                          Text(body, QStringLiteral("PassWord")) == m_passwordHash;
    JValue v = JValue::Object();
    Answer a;
    a.reply = true;
    a.id = quint16(r.id + 1);
    a.name = QStringLiteral("Login");
    // A refused login opens no session and answers with the session 0 text.
    if (!accepted) {
        a.ret = RetBadLogin;
        v.set(QStringLiteral("Ret"), JValue::Number(RetBadLogin));
        v.set(QStringLiteral("SessionID"), JValue::String(SessionText(0)));
        a.payload = Payload(v);
        return a;
    }
    // Session ids come from a per-device counter that starts at 1; endSessions removes them from
    // the open set.
    const quint32 session = m_nextSession++;
    m_sessions.insert(session);
    // A negative aliveInterval leaves the member out of the reply.
    if (m_setup.aliveInterval >= 0)
        v.set(QStringLiteral("AliveInterval"), JValue::Number(m_setup.aliveInterval));
    v.set(QStringLiteral("ChannelNum"), JValue::Number(m_setup.channels));
    v.set(QStringLiteral("DeviceRunTime"), runTime());
    v.set(QStringLiteral("DeviceType "), JValue::String(m_setup.deviceType));
    v.set(QStringLiteral("ExtraChannel"), JValue::Number(0));
    v.set(QStringLiteral("Ret"), JValue::Number(RetOk));
    v.set(QStringLiteral("SessionID"), JValue::String(SessionText(session)));
    a.ret = RetOk;
    a.session = session;
    a.newSession = true;
    a.payload = Payload(v);
    return a;
}

// A section stored with a Ret other than RetOk answers with that code, which lets a fixture make a
// name fail on read.
Answer SimDevice::get(const Request& r, Store store, const QString& name, quint32 session) const {
    const Section* s = m_store.find(store, name);
    if (!s)
        return reply(r, name, RetNoConfig, session);
    if (s->ret != RetOk)
        return reply(r, name, s->ret, session);
    JValue value = s->value;
    // Info objects get the live serial number and running time, but only in members the stored
    // object already has.
    if (store == Store::Info && value.isObject()) {
        if (value.member(QStringLiteral("SerialNo")))
            value.set(QStringLiteral("SerialNo"), JValue::String(m_setup.sn));
        if (value.member(QStringLiteral("DeviceRunTime")))
            value.set(QStringLiteral("DeviceRunTime"), runTime());
    }
    return replyWith(r, name, session, value, name);
}

Answer SimDevice::set(const Request& r, const JValue& body, const QString& name, quint32 session) {
    Section* s = m_store.find(Store::Config, name);
    if (!s)
        return reply(r, name, RetNoConfig, session);
    if (s->ret != RetOk)
        return reply(r, name, s->ret, session);
    // Refused even though it is a stored config section, so it can be read but not written.
    if (name == QLatin1String("NetLocalSearch")) // the result of the recorder's own search
        return reply(r, name, RetNoPermission, session);
    const JValue* sent = body.member(name);
    // The sent value must have the stored value's JSON type; for example, a string sent for an
    // object section gives RetBadFormat.
    if (!sent || sent->type != s->value.type)
        return reply(r, name, RetBadFormat, session);
    // NetCommon is not replaced whole: applyNetwork takes the writable members and changes nothing
    // when one is unacceptable.
    if (name == NetCommon) {
        if (!applyNetwork(*sent))
            return reply(r, name, RetBadFormat, session);
    } else {
        s->value = *sent;
    }
    return reply(r, name, RetOk, session);
}

Answer SimDevice::operation(const Request& r, const JValue& body, const QString& name,
                            quint32 session) {
    // A reboot only counts and sets m_restart; takeRestart reports it once to whoever takes the
    // device down.
    if (name == QLatin1String("OPMachine")) {
        const JValue* action = body.member(name);
        if (!action || Text(*action, QStringLiteral("Action")) != QLatin1String("Reboot"))
            return reply(r, name, RetBadFormat, session);
        ++m_reboots;
        m_restart = true;
        return reply(r, name, RetOk, session);
    }
    if (name == QLatin1String("OPDefaultConfig"))
        return factoryReset(r, body, name, session);
    if (name == QLatin1String("OPLogManager"))
        return logManager(r, body, name, session);
    if (name != QLatin1String("OPTimeSetting"))
        return reply(r, name, RetNoFunction, session);
    // The value must parse as yyyy-MM-dd HH:mm:ss; the text is kept as given for lastTimeSetting.
    const QString time = Text(body, name);
    QDateTime set = QDateTime::fromString(time, ClockFormat);
    if (!set.isValid())
        return reply(r, name, RetBadFormat, session);
    m_timeSetting = time;
    // The offset is recomputed so that clockText reads the set time now and runs on from it.
    set.setTimeSpec(Qt::UTC);
    m_clockOffsetMs = set.toMSecsSinceEpoch() - LocalAsUtc(QDateTime::currentDateTime());
    return reply(r, name, RetOk, session);
}

int SimDevice::reboots() const {
    QMutexLocker lock(&m_mutex);
    return m_reboots;
}

QString SimDevice::clockText() const {
    // Takes no lock; the callers shown, handleTcp and clock, already hold the mutex.
    const qint64 now = LocalAsUtc(QDateTime::currentDateTime()) + m_clockOffsetMs;
    return QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(ClockFormat);
}

QString SimDevice::clock() const {
    QMutexLocker lock(&m_mutex);
    return clockText();
}

void SimDevice::restarted() {
    QMutexLocker lock(&m_mutex);
    m_rebooted = true;
    m_clock.restart();
}

JValue SimDevice::runTime() const {
    // Minutes are counted from start plus the setup's starting minutes, or from the last restart
    // alone. For example, 90 setup minutes and 150 s elapsed give 92.
    const qint64 minutes = (m_rebooted ? 0 : m_setup.runTimeMinutes) + m_clock.elapsed() / 60000;
    // With shortRunTime, the minutes go out as uppercase hex without padding, so 92 becomes
    // "0x5C"; otherwise they take the SessionText form.
    if (m_setup.shortRunTime)
        return JValue::String(QStringLiteral("0x") + QString::number(minutes, 16).toUpper());
    return JValue::String(SessionText(quint32(minutes)));
}

// Ids that are not open are passed over by remove.
void SimDevice::endSessions(const QList<quint32>& sessions) {
    QMutexLocker lock(&m_mutex);
    for (quint32 s : sessions)
        m_sessions.remove(s);
}

} // namespace devsim
