/*
 * Builds run targets from typed addresses and then from list rows, both parsed by the same
 * ADDR[:PORT] reader, and compares target lists by each target's key.
 */
#include "fleet/FleetTargets.h"

#include "protocol/Errors.h"

namespace {

FleetTarget Parse(const QString& text) {
    FleetTarget t;
    t.host = text.section(u':', 0, 0);
    if (t.host.isEmpty())
        throw ConversionError(QStringLiteral("'%1' is not ADDR[:PORT]").arg(text));
    if (!text.contains(u':'))
        return t;
    bool ok = false;
    const uint port = text.section(u':', 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        throw ConversionError(QStringLiteral("bad port in '%1'").arg(text));
    t.port = quint16(port);
    return t;
}

} // namespace

QList<FleetTarget> FleetTargetsOf(const QStringList& addresses, const QList<DeviceRow>& rows) {
    QList<FleetTarget> targets;
    for (const QString& a : addresses)
        targets << Parse(a);
    for (const DeviceRow& row : rows) {
        // Row text always contains a colon, so a row's port must parse. A bad row port raises
        // ConversionError just like a typed one.
        FleetTarget t = Parse(row.ip + u':' + row.port);
        t.mac = row.mac;
        t.name = row.name;
        targets << t;
    }
    return targets;
}

// Order matters, and only Key (host:port) is compared, so differing MACs or names still match.
bool SameTargets(const QList<FleetTarget>& a, const QList<FleetTarget>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Key() != b[i].Key())
            return false;
    return true;
}
