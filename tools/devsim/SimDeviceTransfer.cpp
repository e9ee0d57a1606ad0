// Maintenance requests of a simulated device: firmware upgrade, log, settings transfer.
#include "SimDevice.h"

#include "Frame.h"
#include "RetCodes.h"

#include <QDateTime>

namespace devsim {

namespace {

const QString Upgrade = QStringLiteral("OPSystemUpgrade");

QString Text(const JValue* object, const char* member) {
    const JValue* v = object ? object->member(QLatin1String(member)) : nullptr;
    return v ? v->scalarText() : QString();
}

bool ToInts(const QString& text, QList<int>& out) {
    out.clear();
    for (const QString& part : text.split(u':', Qt::SkipEmptyParts)) {
        bool ok = false;
        out << part.toInt(&ok);
        if (!ok)
            return false;
    }
    return !out.isEmpty();
}

} // namespace

bool ParseUpgradeSwitch(const QString& key, const QString& value, UpgradeScript& script, bool& ok) {
    QList<int> n;
    if (key == QLatin1String("upgrade-reports"))
        ok = ToInts(value, script.reports);
    else if (key == QLatin1String("upgrade-interval"))
        ok = ToInts(value, n) && n.size() == 1 && n[0] >= 0 && (script.intervalMs = n[0], true);
    else if (key == QLatin1String("upgrade-stall"))
        ok = ToInts(value, n) && n.size() == 1 && n[0] >= 0 && (script.stallAfter = n[0], true);
    else if (key == QLatin1String("refuse-chunk"))
        ok = ToInts(value, n) && n.size() == 2 && n[0] >= 0 &&
             (script.refuseChunk = n[0], script.refuseChunkRet = n[1], true);
    else
        return false;
    return true;
}

QByteArray DefaultSettingsImage(const QString& seed) {
    QByteArray image = "CFG1" + seed.toUtf8() + '\0';
    quint32 x = 2463534242u;
    for (const char c : seed.toUtf8())
        x = x * 31u + quint8(c);
    for (int i = 0; i < 256; ++i)
        image += char(i);
    for (int i = 0; i < 3000; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        image += char(x & 0xFF);
    }
    return image;
}

TransferState SimDevice::transfer() const {
    QMutexLocker lock(&m_mutex);
    return m_transfer;
}

void SimDevice::setSettingsImage(const QByteArray& settings) {
    QMutexLocker lock(&m_mutex);
    m_transfer.settings = settings;
}

Answer SimDevice::binaryRequest(const Request& r) {
    const QString name = RequestName(r);
    if (!m_sessions.contains(r.session))
        return reply(r, name, RetNotLoggedIn, r.session);
    if (r.id == Msg::UpgradeData)
        return upgradeData(r);
    const int code = m_faults.refuse.value(name, RetOk);
    // "Done, but restart me" keeps the settings all the same.
    if (code == RetOk || code == 603 || code == 150) {
        m_transfer.settings = r.payload;
        m_transfer.uploadedSettings = r.payload;
        ++m_transfer.settingsUploads;
    }
    Answer a = reply(r, name, code, r.session);
    if (code != RetOk)
        a.note = QStringLiteral("refused by a fault switch");
    return a;
}

Answer SimDevice::upgradeStart(const Request& r, const JValue& body, const QString& name,
                               quint32 session) {
    const JValue* order = body.member(name);
    if (Text(order, "Action") != QLatin1String("Start") ||
        Text(order, "Type") != QLatin1String("System"))
        return reply(r, name, RetBadFormat, session);
    m_transfer.upgrading = true;
    m_transfer.chunks = 0;
    m_transfer.firmware.clear();
    return reply(r, name, RetOk, session);
}

Answer SimDevice::upgradeData(const Request& r) {
    const UpgradeScript& script = m_faults.upgrade;
    const auto failed = [&](int ret, const char* why) {
        m_transfer.upgrading = false;
        Answer a = reply(r, Upgrade, ret, r.session);
        a.note = QLatin1String(why);
        return a;
    };
    if (!m_transfer.upgrading)
        return failed(RetUpgradeNotStarted, "no upgrade started");
    if (r.endFlag != 0) {
        if (r.sequence != m_transfer.chunks)
            return failed(RetUpgradeDataError, "end packet with a wrong chunk count");
        m_transfer.upgrading = false;
        Answer a = reply(r, Upgrade, RetOk, r.session);
        a.pushes = upgradeReports(r.session);
        return a;
    }
    if (int(r.sequence) == script.refuseChunk)
        return failed(script.refuseChunkRet, "refused by a fault switch");
    if (r.sequence != m_transfer.chunks)
        return failed(RetUpgradeDataError, "chunk out of order");
    m_transfer.firmware += r.payload;
    ++m_transfer.chunks;
    return reply(r, Upgrade, RetOk, r.session);
}

Answer SimDevice::versionOrder(const Request& r, const JValue& body, const QString& name,
                               quint32 session) {
    const JValue* order = body.member(name);
    if (!order || !order->isObject())
        return reply(r, name, RetBadFormat, session);
    m_transfer.orderedVersion = WriteJson(*order);
    Answer a = reply(r, name, RetOk, session);
    a.pushes = upgradeReports(session);
    return a;
}

QList<Push> SimDevice::upgradeReports(quint32 session) {
    ++m_transfer.upgradesEnded;
    const UpgradeScript& script = m_faults.upgrade;
    QList<Push> pushes;
    const auto report = [&](quint16 id, int ret) {
        const Request none{};
        pushes.append({script.intervalMs,
                       DeviceFrame(id, session, reply(none, Upgrade, ret, session).payload)});
    };
    bool succeeded = false;
    for (int i = 0; i < script.reports.size(); ++i) {
        if (i == script.stallAfter)
            return pushes;
        report(Msg::UpgradeProgress, script.reports[i]);
        succeeded = script.reports[i] > 100 ? script.reports[i] == RetUpgradeSucceeded : succeeded;
    }
    if (script.stallAfter < 0)
        report(Msg::UpgradeEnd, RetOk);
    if (succeeded)
        takeNewFirmware();
    return pushes;
}

void SimDevice::takeNewFirmware() {
    Section* info = m_store.find(Store::Info, QStringLiteral("SystemInfo"));
    if (!info || !info->value.isObject())
        return;
    ++m_transfer.firmwareVersion;
    JValue& v = info->value;
    const QString version = Text(&v, "SoftWareVersion");
    v.set(QStringLiteral("SoftWareVersion"),
          JValue::String(version.section(u'+', 0, 0).trimmed() + QStringLiteral(" +") +
                         QString::number(m_transfer.firmwareVersion)));
    v.set(QStringLiteral("BuildTime"), JValue::String(QDateTime::currentDateTime().toString(
                                           QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

Answer SimDevice::logQuery(const Request& r, const JValue& body, const QString& name,
                           quint32 session) const {
    if (!body.member(name) || !body.member(name)->isObject())
        return reply(r, name, RetBadFormat, session);
    const Section* s = m_store.find(Store::Info, name);
    if (!s)
        return reply(r, name, RetNoConfig, session);
    if (s->ret != RetOk)
        return reply(r, name, s->ret, session);
    return replyWith(r, name, session, s->value, name);
}

Answer SimDevice::logManager(const Request& r, const JValue& body, const QString& name,
                             quint32 session) {
    if (Text(body.member(name), "Action") != QLatin1String("RemoveAll"))
        return reply(r, name, RetBadFormat, session);
    // An emptied log is answered with a null member.
    if (Section* s = m_store.find(Store::Info, QStringLiteral("OPLogQuery")))
        s->value = JValue();
    return reply(r, name, RetOk, session);
}

Answer SimDevice::downloadSettings(const Request& r, quint32 session) const {
    Answer a = reply(r, RequestName(r), RetOk, session);
    a.payload = m_transfer.settings;
    return a;
}

} // namespace devsim
