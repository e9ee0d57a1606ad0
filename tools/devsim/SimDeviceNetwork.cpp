// The device's network identity: the UDP search and address change, and the values that
// both the UDP change and a TCP set of "NetWork.NetCommon" may rewrite.
#include "SimDevice.h"

#include "Frame.h"
#include "RetCodes.h"

namespace devsim {

namespace {

const QString NetCommon = QStringLiteral("NetWork.NetCommon");

QString Text(const JValue& body, const QString& member) {
    const JValue* v = body.member(member);
    return v ? v->scalarText() : QString();
}

} // namespace

Answer SimDevice::handleUdp(const Request& r) {
    QMutexLocker lock(&m_mutex);
    if (r.id == Msg::Search)
        return search(r);
    if (r.id == Msg::AddressChange)
        return addressChange(r);
    Answer ignored;
    ignored.note = QStringLiteral("not a request");
    return ignored;
}

Answer SimDevice::search(const Request& r) const {
    JValue body = JValue::Object();
    body.set(NetCommon, m_store.find(Store::Config, NetCommon)->value);
    body.set(QStringLiteral("Ret"), JValue::Number(RetOk));
    body.set(QStringLiteral("SessionID"), JValue::String(SessionText(0)));
    Answer a;
    a.reply = true;
    a.id = quint16(r.id + 1);
    a.name = QStringLiteral("Search");
    a.payload = WriteJson(body).toUtf8();
    return a;
}

Answer SimDevice::addressChange(const Request& r) {
    Answer a;
    a.name = QStringLiteral("AddressChange");
    QString why;
    const std::optional<JValue> body = ParseJson(QString::fromUtf8(r.payload), &why);
    if (!body || !body->isObject()) {
        a.note = body ? QStringLiteral("not an object") : why;
        return a;
    }
    const JValue& nc = m_store.find(Store::Config, NetCommon)->value;
    if (Text(*body, QStringLiteral("MAC"))
            .compare(Text(nc, QStringLiteral("MAC")), Qt::CaseInsensitive) != 0) {
        a.note = QStringLiteral("addressed to another device");
        return a;
    }
    int ret = RetOk;
    if (m_faults.refuse.contains(a.name))
        ret = m_faults.refuse.value(a.name);
    else if (Text(*body, QStringLiteral("Username")) != m_setup.user ||
             Text(*body, QStringLiteral("Password")) != m_passwordHash)
        ret = RetBadLogin;
    else if (!applyNetwork(*body))
        ret = RetBadFormat;
    JValue out = JValue::Object();
    out.set(QStringLiteral("DvrMac"), JValue::String(Text(*body, QStringLiteral("DvrMac"))));
    out.set(QStringLiteral("Ret"), JValue::Number(ret));
    out.set(QStringLiteral("SessionID"), JValue::String(SessionText(0)));
    a.reply = true;
    a.id = quint16(r.id + 1);
    a.ret = ret;
    a.payload = WriteJson(out).toUtf8();
    return a;
}

bool SimDevice::applyNetwork(const JValue& sent) {
    // Identity and hardware facts are not the sender's to change.
    static const QStringList readOnly = {
        QStringLiteral("MAC"),       QStringLiteral("SN"),         QStringLiteral("Version"),
        QStringLiteral("BuildDate"), QStringLiteral("ChannelNum"), QStringLiteral("DeviceType")};
    JValue& stored = m_store.find(Store::Config, NetCommon)->value;
    JValue updated = stored;
    for (const JMember& m : sent.members) {
        JValue* current = updated.member(m.name);
        if (!current || readOnly.contains(m.name))
            continue;
        if (current->type != m.value.type)
            return false;
        *current = m.value;
    }
    for (const char* key : {"HostIP", "GateWay", "Submask"})
        if (FromAddressForm(Text(updated, QLatin1String(key))).isNull())
            return false;
    bool ok = false;
    const int port = Text(updated, QStringLiteral("TCPPort")).toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return false;
    if (Text(updated, QStringLiteral("HostIP"))
                .compare(Text(stored, QStringLiteral("HostIP")), Qt::CaseInsensitive) != 0 ||
        Text(updated, QStringLiteral("TCPPort")) != Text(stored, QStringLiteral("TCPPort")))
        m_networkChanged = true;
    stored = updated;
    return true;
}

QHostAddress SimDevice::address() const {
    QMutexLocker lock(&m_mutex);
    return FromAddressForm(
        Text(m_store.find(Store::Config, NetCommon)->value, QStringLiteral("HostIP")));
}

quint16 SimDevice::tcpPort() const {
    QMutexLocker lock(&m_mutex);
    return quint16(
        Text(m_store.find(Store::Config, NetCommon)->value, QStringLiteral("TCPPort")).toUInt());
}

void SimDevice::setBoundTcpPort(quint16 port) {
    QMutexLocker lock(&m_mutex);
    m_store.find(Store::Config, NetCommon)
        ->value.set(QStringLiteral("TCPPort"), JValue::Number(port));
}

bool SimDevice::takeNetworkChange() {
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_networkChanged, false);
}

Faults SimDevice::faults() const {
    QMutexLocker lock(&m_mutex);
    return m_faults;
}

void SimDevice::setFaults(const Faults& faults) {
    QMutexLocker lock(&m_mutex);
    m_faults = faults;
}

QString SimDevice::section(const QString& name, Store store) const {
    QMutexLocker lock(&m_mutex);
    const Section* s = m_store.find(store, name);
    return s && s->ret == RetOk ? WriteJson(s->value) : QString();
}

bool SimDevice::setSection(const QString& name, const QString& json, Store store) {
    const std::optional<JValue> v = ParseJson(json);
    if (!v)
        return false;
    QMutexLocker lock(&m_mutex);
    m_store.put(store, name, Section{*v, RetOk});
    return true;
}

int SimDevice::liveSessions() const {
    QMutexLocker lock(&m_mutex);
    return int(m_sessions.size());
}

QString SimDevice::lastTimeSetting() const {
    QMutexLocker lock(&m_mutex);
    return m_timeSetting;
}

} // namespace devsim
