/*
 * Turns command-line text into DeviceSetup and Faults values. A device description starts with a
 * kind from a fixed table, which sets channels and device type, followed by key=value fields.
 * ParseDeviceSetup reads one device and ParseDeviceSetups can expand count= into many at
 * consecutive addresses. Both then fill unset identity values from each address through
 * CompleteDeviceSetup. ParseFaults adds switches to an existing Faults, so several --fault
 * arguments accumulate.
 */
#include "DeviceSetup.h"

namespace devsim {

namespace {

// One row of the kind table: its name on the command line, channel count, device type, default
// host name and fixture folders, bottom layer first.
struct Kind {
    const char* name;
    int channels;
    const char* deviceType;
    const char* hostName;
    QStringList dirs;
};

// Built once on first use and shared by every lookup.
const QList<Kind>& Kinds() {
    static const QList<Kind> kinds = {
        {"camera", 1, "IPC", "IPC", {QStringLiteral("camera")}},
        {"nvr4", 4, "NVR", "NVR4", {QStringLiteral("recorder"), QStringLiteral("nvr4")}},
        {"nvr8", 8, "NVR", "NVR8", {QStringLiteral("recorder"), QStringLiteral("nvr8")}},
        {"nvr16", 16, "NVR", "NVR16", {QStringLiteral("recorder"), QStringLiteral("nvr16")}},
    };
    return kinds;
}

// Exact, case-sensitive match on the name; null for an unknown kind.
const Kind* FindKind(const QString& name) {
    for (const Kind& k : Kinds())
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

// Accepts only whole decimal numbers within min..max inclusive. On failure out is left untouched.
bool ToInt(const QString& text, int min, int max, int& out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

bool ToPort(const QString& text, quint16& out) {
    int v = 0;
    if (!ToInt(text, 0, 65535, v))
        return false;
    out = quint16(v);
    return true;
}

// Returns false so callers can return it directly; error may be null.
bool Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// The fields of a device description, without the defaults taken from the address.
// `count` gets the count= key; without a place for it the key is refused.
bool ParseFields(const QString& text, DeviceSetup& setup, int* count, QString* error) {
    const QStringList fields = text.split(u',', Qt::SkipEmptyParts);
    if (fields.isEmpty())
        return Fail(error, QStringLiteral("empty device description"));
    // Only the kind is trimmed for the lookup; the error message shows it untrimmed.
    const Kind* kind = FindKind(fields.first().trimmed());
    if (!kind)
        return Fail(error, QStringLiteral("unknown device kind '%1' (known: %2)")
                               .arg(fields.first(), KnownKinds().join(QStringLiteral(", "))));
    // The host name is not set here, so CompleteDeviceSetup can take it from the kind later.
    setup.kind = QLatin1String(kind->name);
    setup.channels = kind->channels;
    setup.deviceType = QLatin1String(kind->deviceType);
    for (const QString& field : fields.mid(1)) {
        // A field without '=' gives eq -1, left(-1) returns the whole field and value is empty.
        // Flags such as "runtime-short" rely on this, while "ip" alone fails as a bad address.
        const qsizetype eq = field.indexOf(u'=');
        const QString key = field.left(eq).trimmed();
        const QString value = eq < 0 ? QString() : field.mid(eq + 1).trimmed();
        // Only IPv4 is accepted, so "ip=::1" or "gw=" fails.
        auto address = [&](QHostAddress& out) {
            out = QHostAddress(value);
            return out.protocol() == QAbstractSocket::IPv4Protocol;
        };
        // ok stays true for flags and free-text keys. Of the special cases, "alive=none" stores
        // -1, and video= stores the value before checking it, so "video=vp9" is stored and then
        // refused. Any focus= value other than "sweep" fails, and count= is refused when the
        // caller gives no place for it.
        bool ok = true;
        if (key == QLatin1String("ip"))
            ok = address(setup.ip);
        else if (key == QLatin1String("gw"))
            ok = address(setup.gateway);
        else if (key == QLatin1String("mask"))
            ok = address(setup.submask);
        else if (key == QLatin1String("tcp"))
            ok = ToPort(value, setup.tcpPort);
        else if (key == QLatin1String("alive"))
            ok = value == QLatin1String("none") ? (setup.aliveInterval = -1, true)
                                                : ToInt(value, 0, 3600, setup.aliveInterval);
        else if (key == QLatin1String("runtime"))
            ok = ToInt(value, 0, 0x7FFFFFFF, setup.runTimeMinutes);
        else if (key == QLatin1String("runtime-short"))
            setup.shortRunTime = true;
        else if (key == QLatin1String("reboot"))
            ok = ToInt(value, 0, 600000, setup.rebootPauseMs);
        else if (key == QLatin1String("alarms"))
            ok = ToInt(value, 1, 3600000, setup.alarmEveryMs);
        else if (key == QLatin1String("mac"))
            setup.mac = value;
        else if (key == QLatin1String("sn"))
            setup.sn = value;
        else if (key == QLatin1String("name"))
            setup.hostName = value;
        else if (key == QLatin1String("user"))
            setup.user = value;
        else if (key == QLatin1String("pass"))
            setup.password = value;
        else if (key == QLatin1String("fixtures"))
            setup.fixtureDirs << value;
        else if (key == QLatin1String("video"))
            ok = (setup.video = value) == QLatin1String("h264") || value == QLatin1String("h265");
        else if (key == QLatin1String("videofile"))
            setup.videoFile = value;
        else if (key == QLatin1String("focus"))
            ok = (setup.focusSweep = value == QLatin1String("sweep"));
        else if (key == QLatin1String("count") && count)
            ok = ToInt(value, 1, MaxDeviceCount, *count);
        else if (key == QLatin1String("count"))
            return Fail(error, QStringLiteral("count= describes several devices; one is meant "
                                              "here"));
        else
            return Fail(error, QStringLiteral("unknown device key '%1'").arg(key));
        // Parsing stops at the first bad field, and fields before it have already been written
        // into setup.
        if (!ok)
            return Fail(error, QStringLiteral("bad value for '%1': '%2'").arg(key, value));
    }
    return true;
}

} // namespace

QStringList KnownKinds() {
    QStringList out;
    for (const Kind& k : Kinds())
        out << QLatin1String(k.name);
    return out;
}

// Empty list for an unknown kind.
QStringList KindFixtureDirs(const QString& kind) {
    const Kind* k = FindKind(kind);
    return k ? k->dirs : QStringList();
}

// No count pointer is passed, so count= is refused here.
bool ParseDeviceSetup(const QString& text, DeviceSetup& setup, QString* error) {
    if (!ParseFields(text, setup, nullptr, error))
        return false;
    CompleteDeviceSetup(setup);
    return true;
}

// count stays 1 when the description has no count= key.
bool ParseDeviceSetups(const QString& text, QList<DeviceSetup>& setups, QString* error) {
    DeviceSetup first;
    int count = 1;
    if (!ParseFields(text, first, &count, error))
        return false;
    // Multiple devices with one MAC or serial number would clash, so these keys are refused with
    // count above 1.
    if (count > 1 && (!first.mac.isEmpty() || !first.sn.isEmpty()))
        return Fail(error, QStringLiteral("mac= and sn= name one device; with count= each "
                                          "device takes its own from its address"));
    quint32 ip = first.ip.toIPv4Address();
    const quint32 last = (ip & 0xFF000000u) | 0x00FFFFFEu; // the end of the first octet's range
    QList<DeviceSetup> out;
    out.reserve(count);
    while (out.size() < count) {
        // The run fails as a whole: nothing is appended to setups unless all count devices fit.
        if (ip > last || ip < first.ip.toIPv4Address())
            return Fail(error, QStringLiteral("%1 devices from %2 run past %3")
                                   .arg(count)
                                   .arg(first.ip.toString(), QHostAddress(last).toString()));
        // An address ending in 0 or 255 is no host of the devices' /24 networks.
        if ((ip & 0xFF) != 0 && (ip & 0xFF) != 0xFF) {
            DeviceSetup s = first;
            s.ip = QHostAddress(ip);
            CompleteDeviceSetup(s);
            out << s;
        }
        ++ip;
    }
    setups << out;
    return true;
}

void CompleteDeviceSetup(DeviceSetup& setup) {
    const quint32 ip = setup.ip.toIPv4Address();
    const int last = int(ip & 0xFF);
    const int third = int((ip >> 8) & 0xFF);
    if (setup.mac.isEmpty()) // locally administered, so never a real vendor's address
        setup.mac = QStringLiteral("02:54:4c:00:%1:%2")
                        .arg(third, 2, 16, QLatin1Char('0'))
                        .arg(last, 2, 16, QLatin1Char('0'));
    // Both octets are written as four hex digits after the fixed prefix.
    if (setup.sn.isEmpty())
        setup.sn = QStringLiteral("7e1a5c0d%1%2")
                       .arg(third, 4, 16, QLatin1Char('0'))
                       .arg(last, 4, 16, QLatin1Char('0'));
    // The host name comes from the kind table, or is the kind itself when the kind is not in it.
    if (setup.hostName.isEmpty()) {
        const Kind* kind = FindKind(setup.kind);
        setup.hostName = kind ? QLatin1String(kind->hostName) : setup.kind;
    }
    // The default gateway is .1 of the address's /24, whatever the mask says.
    if (setup.gateway.isNull())
        setup.gateway = QHostAddress((ip & 0xFFFFFF00u) | 1u);
}

// Fields are read like device fields: a switch without '=' gets an empty value. Sets and hashes
// are only added to, never cleared.
bool ParseFaults(const QString& text, Faults& faults, QString* error) {
    for (const QString& field : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = field.indexOf(u'=');
        const QString key = field.left(eq).trimmed();
        const QString value = eq < 0 ? QString() : field.mid(eq + 1).trimmed();
        bool ok = true;
        // The last colon splits the name from the number, so a request name may contain colons.
        // colon > 0 requires a non-empty name, as in "Camera.Param.[0]:107".
        if (key == QLatin1String("refuse")) {
            const qsizetype colon = value.lastIndexOf(u':');
            int ret = 0;
            ok = colon > 0 && ToInt(value.mid(colon + 1), 0, 0x7FFFFFFF, ret);
            if (ok)
                faults.refuse.insert(value.left(colon), ret);
        } else if (key == QLatin1String("drop-after")) {
            ok = ToInt(value, 0, 0x7FFFFFFF, faults.dropAfter);
        } else if (key == QLatin1String("stream-drop")) {
            ok = ToInt(value, 0, 0x7FFFFFFF, faults.streamDropAfter);
        } else if (key == QLatin1String("stream-cut")) {
            ok = ToInt(value, 0, 0x7FFFFFFF, faults.streamCutAfter);
        } else if (key == QLatin1String("delay")) {
            ok = ToInt(value, 0, 600000, faults.delayMs);
        } else if (key == QLatin1String("unrelated")) {
            faults.unrelatedBefore = true;
        } else if (key == QLatin1String("wrong-version")) {
            if (value == QLatin1String("extra") || value.isEmpty())
                faults.wrongVersion = Faults::WrongVersion::Extra;
            else if (value == QLatin1String("reply"))
                faults.wrongVersion = Faults::WrongVersion::Reply;
            else
                ok = false;
        } else if (key == QLatin1String("flood") && !value.isEmpty()) {
            // flood, garbage, trickle, keep and empty-reply with no value fall through to the
            // later branches and end as an unknown fault.
            faults.flood.insert(value);
        } else if (key == QLatin1String("garbage") && !value.isEmpty()) {
            faults.garbage.insert(value);
        } else if (key == QLatin1String("flood-ms")) {
            ok = ToInt(value, 1, 600000, faults.floodMs);
        } else if (key == QLatin1String("trickle") && !value.isEmpty()) {
            faults.trickle.insert(value);
        } else if (key == QLatin1String("trickle-ms")) {
            ok = ToInt(value, 1, 600000, faults.trickleMs);
        } else if (key == QLatin1String("foreign-reply")) {
            // The default is stored first, so a bare "foreign-reply" keeps 106 and a given number
            // replaces it.
            faults.foreignReplyRet = 106;
            ok = value.isEmpty() || ToInt(value, 0, 0x7FFFFFFF, faults.foreignReplyRet);
        } else if (key == QLatin1String("keep") && !value.isEmpty()) {
            faults.keep.insert(value);
        } else if (key == QLatin1String("empty-reply") && !value.isEmpty()) {
            faults.emptyReply.insert(value);
        } else if (key == QLatin1String("ret-text")) {
            // Unlike refuse, the text after the colon may be anything, even empty.
            const qsizetype colon = value.lastIndexOf(u':');
            ok = colon > 0;
            if (ok)
                faults.retText.insert(value.left(colon), value.mid(colon + 1));
        } else if (key == QLatin1String("stay-down")) {
            faults.stayDown = true;
        } else if (key == QLatin1String("lose-requests")) {
            ok = ToInt(value, 0, 100, faults.loseRequestsPercent);
        } else if (key == QLatin1String("lose-replies")) {
            ok = ToInt(value, 0, 100, faults.loseRepliesPercent);
        } else if (key == QLatin1String("drop-first")) {
            ok = ToInt(value, 0, 0x7FFFFFFF, faults.dropFirst);
        } else if (key == QLatin1String("silent")) {
            // A bare "silent" silences every request; with a value only that one request.
            if (value.isEmpty())
                faults.silentAll = true;
            else
                faults.silent.insert(value);
        } else if (ParseUpgradeSwitch(key, value, faults.upgrade, ok)) {
        } else {
            return Fail(error, QStringLiteral("unknown fault '%1'").arg(key));
        }
        // As with devices, switches before a bad one have already been applied to faults.
        if (!ok)
            return Fail(error, QStringLiteral("bad value for fault '%1': '%2'").arg(key, value));
    }
    return true;
}

} // namespace devsim
