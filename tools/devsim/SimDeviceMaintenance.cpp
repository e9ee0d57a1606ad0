// Maintenance requests: the password change and the factory reset. The reboot and the
// time setting are operations of SimDevice.cpp.
#include "SimDevice.h"

#include "Frame.h"
#include "RetCodes.h"
#include "protocol/PasswordHash.h"

namespace devsim {

namespace {

// The reset's members in the order the request lists them, and the stored sections
// (by name prefix) that each group takes back to what the device started with.
struct ResetGroup {
    const char* member;
    QStringList prefixes;
};

const QList<ResetGroup>& ResetGroups() {
    static const QList<ResetGroup> groups = {
        {"Account", {}}, // the login password
        {"Alarm",
         {QStringLiteral("Alarm."), QStringLiteral("Detect."), QStringLiteral("Storage.")}},
        {"CameraPARAM", {QStringLiteral("Camera.")}},
        {"CommPtz", {QStringLiteral("Uart.")}},
        {"Encode", {QStringLiteral("AVEnc."), QStringLiteral("Simplify.")}},
        {"Factory", {}},
        {"General", {QStringLiteral("General."), QStringLiteral("System.")}},
        // The device keeps its address, so a test can go on talking to it.
        {"NetCommon", {}},
        {"NetServer",
         {QStringLiteral("NetWork.Nat"), QStringLiteral("NetWork.NetDNS"),
          QStringLiteral("NetWork.NetNTP"), QStringLiteral("NetWork.PMS"),
          QStringLiteral("NetWork.RTSP"), QStringLiteral("NetWork.OnlineUpgrade")}},
        {"Preview", {QStringLiteral("Preview.")}},
        {"Record", {QStringLiteral("Record.")}},
    };
    return groups;
}

} // namespace

Answer SimDevice::changePassword(const Request& r, const JValue& body, quint32 session) {
    const QString name = QStringLiteral("ChangePassword");
    if (MemberText(body, QStringLiteral("EncryptType")) != QLatin1String("MD5") ||
        !body.member(QStringLiteral("NewPassWord")))
        return reply(r, name, RetBadFormat, session);
    if (MemberText(body, QStringLiteral("UserName")) != m_setup.user)
        return reply(r, name, RetUserMissing, session);
    if (MemberText(body, QStringLiteral("PassWord")) != m_passwordHash)
        return reply(r, name, RetWrongPassword, session);
    m_passwordHash = MemberText(body, QStringLiteral("NewPassWord"));
    return reply(r, name, RetOk, session);
}

Answer SimDevice::factoryReset(const Request& r, const JValue& body, const QString& name,
                               quint32 session) {
    const JValue* groups = body.member(name);
    if (!groups || !groups->isObject())
        return reply(r, name, RetBadFormat, session);
    QStringList chosen;
    for (const ResetGroup& g : ResetGroups()) {
        const JValue* v = groups->member(QLatin1String(g.member));
        if (!v || v->type != JValue::Type::Bool)
            return reply(r, name, RetBadFormat, session);
        if (v->text == QLatin1String("true"))
            chosen << QLatin1String(g.member);
    }
    for (const ResetGroup& g : ResetGroups()) {
        if (!chosen.contains(QLatin1String(g.member)))
            continue;
        if (QLatin1String(g.member) == QLatin1String("Account"))
            m_passwordHash = PasswordHash(m_setup.password);
        for (const QString& section : m_factory.names(Store::Config))
            for (const QString& prefix : g.prefixes)
                if (section.startsWith(prefix))
                    m_store.put(Store::Config, section, *m_factory.find(Store::Config, section));
    }
    m_lastReset = chosen;
    return reply(r, name, RetOk, session);
}

QString SimDevice::passwordHash() const {
    QMutexLocker lock(&m_mutex);
    return m_passwordHash;
}

QStringList SimDevice::lastReset() const {
    QMutexLocker lock(&m_mutex);
    return m_lastReset;
}

bool SimDevice::takeRestart() {
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_restart, false);
}

} // namespace devsim
