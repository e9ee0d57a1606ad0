/*
 * Moves the Network page's values between the kept device section texts in TableString and the
 * page. ReadNetworkSection fills only the fields of one section, and SaveNetworkPage writes the
 * loaded values back into those texts and lists the sections to send. The save checks every typed
 * text and converts every address before it edits anything, so a failed check leaves all texts
 * untouched. A changed LAN or Wi-Fi address goes out as an AddressChange write with a notice, and
 * a Wi-Fi change ends the save there. SaveNetworkOverUdp instead edits a copy of the listed entry
 * text and sends an address-change datagram built from it.
 */
#include "pages/NetworkPage.h"

#include "discovery/UdpAddressChange.h"
#include "protocol/DeviceText.h"
#include "protocol/JsonText.h"
#include "protocol/PasswordHash.h"

#include <QCoreApplication>

namespace {

// Only the exact lower-case "true" counts; "1", "True" or any other text, empty included, reads as
// false.
bool IsTrue(const QString& value) {
    return value == QLatin1String("true");
}

// The device form of a shown address; empty (leave the value) for an empty field, and
// ConversionError for anything but a whole address.
QString Hex(const std::optional<QString>& dotted) {
    return dotted && !dotted->isEmpty() ? CheckedIPToHex(*dotted) : QString();
}

// What the user typed goes into the device's text only when it keeps the rule: texts
// without quotes or backslashes, ports as numbers. An empty field leaves the value.
void CheckTyped(const NetworkValues& v) {
    // The Wi-Fi texts are checked even when Wi-Fi is not being saved. Empty texts also go through
    // CheckedDeviceText, while empty ports are skipped.
    for (const std::optional<QString>* text :
         {&v.hostName, &v.transferPlan, &v.ssid, &v.keys, &v.encrypt, &v.auth})
        if (*text)
            CheckedDeviceText(**text);
    for (const std::optional<QString>* port : {&v.tcpPort, &v.udpPort, &v.httpPort})
        if (*port && !(*port)->isEmpty())
            CheckedPort(**port);
}

// An unloaded field becomes an empty text.
QString Text(const std::optional<QString>& v) {
    return v.value_or(QString());
}

// Writes the LAN values of the page into a "NetWork.NetCommon" text.
void WriteLan(QString& text, const NetworkValues& v, const QString& ip, const QString& submask,
              const QString& gateway) {
    // Used for both the TCP and the UDP copy of NetCommon. The ports, host name and transfer plan
    // always come from the LAN fields, even when the addresses passed in are the Wi-Fi ones.
    SetKeyValue(text, "HostIP", ip);
    SetKeyValue(text, "GateWay", gateway);
    SetKeyValue(text, "Submask", submask);
    SetKeyValue(text, "TCPPort", Text(v.tcpPort));
    SetKeyValue(text, "UDPPort", Text(v.udpPort));
    SetKeyValue(text, "HttpPort", Text(v.httpPort));
    SetKeyValue(text, "HostName", Text(v.hostName));
    SetKeyValue(text, "TransferPlan", Text(v.transferPlan));
}

} // namespace

// Fills only the fields of section `id` and leaves everything else nullopt, so results for several
// sections can be merged. An id without a case returns no values.
NetworkValues ReadNetworkSection(SectionId id, const TableString& d) {
    NetworkValues v;
    switch (id) {
    case SectionId::NetCommon: {
        const QString& t = d.NetWork_NetCommon_tcp;
        v.ip = HexToIP(KeyValue(t, "HostIP"));
        v.gateway = HexToIP(KeyValue(t, "GateWay"));
        v.submask = HexToIP(KeyValue(t, "Submask"));
        v.tcpPort = KeyValue(t, "TCPPort");
        v.udpPort = KeyValue(t, "UDPPort");
        v.httpPort = KeyValue(t, "HttpPort");
        v.hostName = KeyValue(t, "HostName");
        v.transferPlan = KeyValue(t, "TransferPlan");
        break;
    }
    case SectionId::Wifi: {
        const QString& t = d.NetWork_Wifi;
        // Addresses are converted from the device's hex form for display.
        v.wifiIp = HexToIP(KeyValue(t, "HostIP"));
        v.wifiSubmask = HexToIP(KeyValue(t, "Submask"));
        v.wifiGateway = HexToIP(KeyValue(t, "GateWay"));
        v.ssid = KeyValue(t, "SSID");
        v.keys = KeyValue(t, "Keys");
        v.encrypt = KeyValue(t, "EncrypType");
        v.auth = KeyValue(t, "Auth");
        v.wifi = IsTrue(KeyValue(t, "Enable"));
        // The device is listed under its Wi-Fi address: the session runs over Wi-Fi.
        v.connectedViaWifi =
            *v.wifi && HexToIP(KeyValue(d.NetWork_NetCommon_udp, "HostIP")) == *v.wifiIp;
        break;
    }
    case SectionId::NetDHCPWifi:
        v.wifiDhcp = IsTrue(KeyValue(d.NetWork_NetDHCP_Wifi, "Enable"));
        break;
    case SectionId::Nat:
        v.nat = IsTrue(KeyValue(d.NetWork_Nat, "NatEnable"));
        break;
    case SectionId::IPAdaptive:
        v.ipAdaptive = IsTrue(KeyValue(d.NetWork_IPAdaptive, "IPAdaptive"));
        break;
    case SectionId::NetDNS:
        v.dns1 = HexToIP(KeyValue(d.NetWork_NetDNS, "Address"));
        v.dns2 = HexToIP(KeyValue(d.NetWork_NetDNS, "SpareAddress"));
        break;
    case SectionId::NetDHCPLan:
        v.dhcp = IsTrue(KeyValue(d.NetWork_NetDHCP_Lan, "Enable"));
        break;
    case SectionId::NetNTP:
        v.ntp = IsTrue(KeyValue(d.NetWork_NetNTP, "Enable"));
        break;
    case SectionId::PMS:
        v.pms = IsTrue(KeyValue(d.NetWork_PMS, "Enable", "NetWork.PMS"));
        break;
    case SectionId::RTSP:
        v.rtsp = IsTrue(KeyValue(d.NetWork_RTSP, "IsServer"));
        v.rtspPort = KeyValue(d.NetWork_RTSP, "Port");
        break;
    case SectionId::SystemOnlineUpgrade:
    // Both section ids read the same NetWork_OnlineUpgrade text.
    case SectionId::NetworkOnlineUpgrade: {
        const QString& t = d.NetWork_OnlineUpgrade;
        // Older devices keep the automatic check as a digit, newer ones as a Boolean.
        if (const QString autoCheck = KeyValue(t, "AutoCheck"); !autoCheck.isEmpty())
            v.autoOnlineUpgrade = autoCheck == QLatin1String("1");
        else if (const QString autoUpgrade = KeyValue(t, "AutoUpgrade"); !autoUpgrade.isEmpty())
            v.autoOnlineUpgrade = IsTrue(autoUpgrade);
        // Enable is taken only when the key holds a value; otherwise onlineUpgrade stays unset and
        // the save skips this section.
        if (const QString enable = KeyValue(t, "Enable"); !enable.isEmpty())
            v.onlineUpgrade = IsTrue(enable);
        break;
    }
    default:
        break;
    }
    return v;
}

NetworkSave SaveNetworkPage(TableString& d, const NetworkValues& v) {
    // Every value is checked and every address converted before anything changes: a bad one
    // stops the save here.
    CheckTyped(v);
    const QString dns1 = Hex(v.dns1), dns2 = Hex(v.dns2);
    const QString ip = Hex(v.ip), submask = Hex(v.submask), gateway = Hex(v.gateway);
    // Wi-Fi addresses are converted only when the Wi-Fi switch was loaded, so unread Wi-Fi fields
    // cannot stop a LAN save.
    const bool wifiSave = v.wifi.has_value();
    const QString wifiIp = wifiSave ? Hex(v.wifiIp) : QString();
    const QString wifiSubmask = wifiSave ? Hex(v.wifiSubmask) : QString();
    const QString wifiGateway = wifiSave ? Hex(v.wifiGateway) : QString();

    NetworkSave save;
    // A section is sent only if its kept text is not empty, so a section never read is never
    // written back.
    auto send = [&save, &d](SectionId id) {
        if (!Kept(d, id).isEmpty())
            save.writes.append({SectionWrite::Kind::Set, SectionName(id, d, 0), Kept(d, id)});
    };
    // Unlike send, adds the write even for an empty text. It runs at most once per save, because
    // the Wi-Fi change returns before the LAN part runs.
    auto change = [&save, &d](SectionId id, const QString& notice) {
        save.writes.append({SectionWrite::Kind::AddressChange, SectionName(id, d, 0), Kept(d, id)});
        save.notice = notice;
    };

    // Runs before NAT, which copies the same converted addresses into its own DNS keys.
    if (v.dns1 || v.dns2) {
        if (v.dns1)
            SetKeyValue(d.NetWork_NetDNS, "Address", dns1);
        if (v.dns2)
            SetKeyValue(d.NetWork_NetDNS, "SpareAddress", dns2);
        send(SectionId::NetDNS);
    }
    if (v.onlineUpgrade) {
        QString& t = d.NetWork_OnlineUpgrade;
        // With no automatic value loaded, the check is written as off. The key that already exists
        // decides the form: a digit under AutoCheck, otherwise a Boolean under AutoUpgrade, as on
        // read.
        const bool automatic = v.autoOnlineUpgrade.value_or(false);
        if (!KeyValue(t, "AutoCheck").isEmpty())
            SetKeyValue(t, "AutoCheck", BoolDigit(automatic));
        else
            SetKeyValue(t, "AutoUpgrade", BoolText(automatic));
        SetKeyValue(t, "Enable", BoolText(*v.onlineUpgrade));
        // Sent as NetworkOnlineUpgrade, whichever of the two ids read the text.
        send(SectionId::NetworkOnlineUpgrade);
    }
    if (v.nat) {
        SetKeyValue(d.NetWork_Nat, "NatEnable", BoolText(*v.nat));
        // Written from dns1 and dns2 even when the DNS fields were not loaded, in which case those
        // texts are empty.
        SetKeyValue(d.NetWork_Nat, "DnsServer1", dns1);
        SetKeyValue(d.NetWork_Nat, "DnsServer2", dns2);
        send(SectionId::Nat);
    }
    // Holds a reference to the page's optional, so each row reads the current value of `v`.
    struct Switch {
        const std::optional<bool>& value;
        SectionId id;
        const char* key;
        const char* object;
    };
    const Switch switches[] = {{v.ipAdaptive, SectionId::IPAdaptive, "IPAdaptive", nullptr},
                               {v.dhcp, SectionId::NetDHCPLan, "Enable", nullptr},
                               {v.ntp, SectionId::NetNTP, "Enable", nullptr},
                               {v.pms, SectionId::PMS, "Enable", "NetWork.PMS"},
                               {v.rtsp, SectionId::RTSP, "IsServer", nullptr}};
    for (const Switch& s : switches) {
        if (!s.value)
            continue;
        // Kept gives the section's text in `d`, so the key is set there; only PMS names an
        // enclosing object.
        SetKeyValue(Kept(d, s.id), s.key, BoolText(*s.value), s.object);
        send(s.id);
    }

    if (wifiSave) {
        // Written only when the Wi-Fi DHCP text was read; an unloaded DHCP switch writes false.
        if (!d.NetWork_NetDHCP_Wifi.isEmpty()) {
            SetKeyValue(d.NetWork_NetDHCP_Wifi, "Enable", BoolText(v.wifiDhcp.value_or(false)));
            send(SectionId::NetDHCPWifi);
        }
        bool changed = false;
        // Over a Wi-Fi session, the listed UDP entry takes the Wi-Fi addresses. The change test
        // reads the old Wi-Fi address before the lines below overwrite it.
        if (v.connectedViaWifi) {
            WriteLan(d.NetWork_NetCommon_udp, v, wifiIp, wifiSubmask, wifiGateway);
            save.listedIp = Text(v.wifiIp);
            changed = KeyValue(d.NetWork_Wifi, "HostIP").compare(wifiIp, Qt::CaseInsensitive) != 0;
        }
        QString& w = d.NetWork_Wifi;
        SetKeyValue(w, "HostIP", wifiIp);
        SetKeyValue(w, "Submask", wifiSubmask);
        SetKeyValue(w, "GateWay", wifiGateway);
        SetKeyValue(w, "SSID", Text(v.ssid));
        SetKeyValue(w, "Keys", Text(v.keys));
        SetKeyValue(w, "EncrypType", Text(v.encrypt));
        SetKeyValue(w, "Auth", Text(v.auth));
        SetKeyValue(w, "Enable", BoolText(*v.wifi));
        // Channel, key type and network type are written as fixed values on every Wi-Fi save,
        // whatever the device sent.
        SetKeyValue(w, "Channel", QStringLiteral("0"));
        SetKeyValue(w, "KeyType", QStringLiteral("1"));
        SetKeyValue(w, "NetType", QStringLiteral("Infra"));
        // A changed Wi-Fi address ends the save, and the LAN section is neither written nor sent.
        if (changed) {
            change(SectionId::Wifi,
                   QCoreApplication::translate("NetworkPage", "WiFi IP адрес изменен"));
            return save;
        }
        send(SectionId::Wifi);
    }

    // Without the section read over the session there is nothing to write back.
    QString& tcp = d.NetWork_NetCommon_tcp;
    if (tcp.isEmpty())
        return save;
    // The old address is read before WriteLan overwrites it; a change then goes out as
    // AddressChange instead of a plain set.
    const bool changed = KeyValue(tcp, "HostIP").compare(ip, Qt::CaseInsensitive) != 0;
    WriteLan(tcp, v, ip, submask, gateway);
    // Over a Wi-Fi session, the listed entry keeps the Wi-Fi addresses written above.
    if (!v.connectedViaWifi) {
        WriteLan(d.NetWork_NetCommon_udp, v, ip, submask, gateway);
        save.listedIp = Text(v.ip);
    }
    if (changed)
        change(SectionId::NetCommon,
               QCoreApplication::translate("NetworkPage", "Lan IP адрес изменен"));
    else
        send(SectionId::NetCommon);
    return save;
}

UdpSaveResult SaveNetworkOverUdp(const QString& listedText, const NetworkValues& v,
                                 const QString& pcMac, const QString& user, const QString& password,
                                 const QString& localAddress, const std::function<void()>& pump) {
    // The addresses are converted while the copy is being edited, so a bad address raises after
    // some keys of the copy have changed; `listedText` itself is never modified.
    CheckTyped(v);
    UdpSaveResult result;
    result.entryText = listedText;
    QString& copy = result.entryText;
    SetKeyValue(copy, "HostName", Text(v.hostName));
    SetKeyValue(copy, "HostIP", Hex(v.ip));
    SetKeyValue(copy, "Submask", Hex(v.submask));
    SetKeyValue(copy, "GateWay", Hex(v.gateway));
    SetKeyValue(copy, "HttpPort", Text(v.httpPort));
    SetKeyValue(copy, "TCPPort", Text(v.tcpPort));
    SetKeyValue(copy, "UDPPort", Text(v.udpPort));
    SetKeyValue(copy, "TransferPlan", Text(v.transferPlan));
    // The password goes into the datagram as its PasswordHash, with the members taken from the
    // edited copy.
    const QByteArray datagram = UdpAddressChange::Datagram(pcMac, user, PasswordHash(password),
                                                           UdpAddressChange::Members(copy));
    // `pump` is passed through to Send, and its result is returned together with the edited entry
    // text.
    result.ret = UdpAddressChange::Send(datagram, pcMac, localAddress, pump);
    return result;
}
