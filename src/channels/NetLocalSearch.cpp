/*
 * Fetches the list of cameras a recorder found on its own LAN. NetLocalSearch lengthens the
 * session's read time-out for one ConfigGet request, and a scope guard puts the given value back
 * afterwards. FoundDevicesFrom then cuts the device array into one line per device and keeps each
 * device that has an address and a port.
 */
#include "channels/NetLocalSearch.h"

#include "discovery/TableString.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "session/DeviceSession.h"

namespace {

QString Key(const QString& text, const char* key) {
    return JsonField(text, QString(), QString(), QString::fromLatin1(key), QString());
}

// Puts the session's read time-out back when it goes out of scope.
class ReadTimeoutRestore {
public:
    // Stores the value to restore, not the current one; the destructor writes it back on every
    // exit path.
    ReadTimeoutRestore(DeviceSession& session, int ms) : m_session(session), m_ms(ms) {}
    ~ReadTimeoutRestore() { m_session.SetReadTimeoutMs(m_ms); }
    ReadTimeoutRestore(const ReadTimeoutRestore&) = delete;
    ReadTimeoutRestore& operator=(const ReadTimeoutRestore&) = delete;

private:
    DeviceSession& m_session;
    int m_ms;
};

} // namespace

bool SupportsNetLocalSearch(const TableString& device) {
    return Key(device.System_Function, "SupportNetLocalSearch") == QLatin1String("true");
}

QList<FoundDevice> FoundDevicesFrom(const QString& reply) {
    QString list = Key(reply, "NetLocalSearch");
    // Turning each closing brace into a blank line and dropping the brackets leaves one line per
    // device object.
    list.replace(u'}', QStringLiteral("\r\n\r\n"));
    list.remove(u'[');
    list.remove(u']');
    QList<FoundDevice> found;
    for (QString line : TextLines(list)) {
        while (line.startsWith(u' '))
            line.remove(0, 1);
        const QString hostIp = Key(line, "HostIP");
        const QString port = Key(line, "TCPPort");
        if (hostIp.isEmpty() || port.isEmpty())
            continue;
        QString ip;
        try {
            // HostIP arrives in hex and is turned into dotted form.
            ip = HexToIP(hostIp);
        } catch (const ConversionError&) {
            continue; // one device's garbled address does not lose the others
        }
        found.append({ip, port, Key(line, "MAC"), Key(line, "SN"), Key(line, "HostName"),
                      Key(line, "ChannelNum")});
    }
    return found;
}

QList<FoundDevice> NetLocalSearch(DeviceSession& session, int searchTimeoutMs, int readTimeoutMs) {
    // The guard is built before the time-out is raised, so an exchange that throws still gets
    // `readTimeoutMs` back.
    const ReadTimeoutRestore restore(session, readTimeoutMs);
    session.SetReadTimeoutMs(searchTimeoutMs);
    return FoundDevicesFrom(session.NamedRequest(QStringLiteral("NetLocalSearch"),
                                                 QString::fromLatin1(MsgId::ConfigGet)));
}
