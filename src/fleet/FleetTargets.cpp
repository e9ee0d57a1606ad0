#include "fleet/FleetTargets.h"

namespace {

bool Parse(const QString& text, FleetTarget& t, QString* error) {
    t.host = text.section(u':', 0, 0);
    if (t.host.isEmpty()) {
        *error = QStringLiteral("'%1' is not ADDR[:PORT]").arg(text);
        return false;
    }
    if (!text.contains(u':'))
        return true;
    bool ok = false;
    const uint port = text.section(u':', 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        *error = QStringLiteral("bad port in '%1'").arg(text);
        return false;
    }
    t.port = quint16(port);
    return true;
}

} // namespace

bool FleetTargetsOf(const QStringList& addresses, const QList<DeviceRow>& rows,
                    QList<FleetTarget>& targets, QString* error) {
    for (const QString& a : addresses) {
        FleetTarget t;
        if (!Parse(a, t, error))
            return false;
        targets << t;
    }
    for (const DeviceRow& row : rows) {
        FleetTarget t;
        if (!Parse(row.ip + u':' + row.port, t, error))
            return false;
        t.mac = row.mac;
        t.name = row.name;
        targets << t;
    }
    return true;
}

bool SameTargets(const QList<FleetTarget>& a, const QList<FleetTarget>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Key() != b[i].Key())
            return false;
    return true;
}
