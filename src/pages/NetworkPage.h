#pragma once

#include "pages/Sections.h"

#include <functional>
#include <optional>

// The Network page's device values. A field without a value is a control that shows
// nothing loaded (disabled); the save writes only the fields that hold one. Addresses are
// dotted; an empty address leaves the device's value as it is.
struct NetworkValues {
    // LAN ("NetWork.NetCommon")
    std::optional<QString> ip, gateway, submask, tcpPort, udpPort, httpPort, hostName, transferPlan;
    std::optional<QString> dns1, dns2;
    std::optional<bool> onlineUpgrade, autoOnlineUpgrade;
    std::optional<bool> nat, ipAdaptive, dhcp, ntp, pms, rtsp;
    std::optional<QString> rtspPort;
    // Wi-Fi
    std::optional<bool> wifi, wifiDhcp;
    std::optional<QString> wifiIp, wifiSubmask, wifiGateway, ssid, keys, encrypt, auth;
    // The session runs over the Wi-Fi address (the listed address is the Wi-Fi one).
    bool connectedViaWifi = false;
};

// The values a loaded Network page section gives (its own fields only); the Wi-Fi section
// also tells whether the session runs over Wi-Fi. The System page's online-upgrade section
// gives the same switches. Raises ConversionError for an address that cannot be shown.
NetworkValues ReadNetworkSection(SectionId id, const TableString& device);

// The Network page's save over the session.
struct NetworkSave {
    QList<SectionWrite> writes; // in order; an address change is the last one
    QString notice;             // what the status bar says after an address change
    // The entry's listed address, name and port changed (the dotted address it now has).
    std::optional<QString> listedIp;
};
// Writes the values into the kept texts (and the listed entry when its address is the one
// changed) and returns the requests. Raises ConversionError for an address that is not
// one, before anything is changed.
NetworkSave SaveNetworkPage(TableString& device, const NetworkValues& values);

// The save without a session: the listed entry's LAN values in one UDP broadcast.
struct UdpSaveResult {
    std::optional<QString> ret; // the device's "Ret"; nothing when no answer came
    QString entryText;          // the entry's text with the new values (store it on "100")
};
// Raises ConversionError for an address that is not one, before anything is sent, and
// SocketError when the broadcast socket cannot be set up.
UdpSaveResult SaveNetworkOverUdp(const QString& listedText, const NetworkValues& values,
                                 const QString& pcMac, const QString& user, const QString& password,
                                 const QString& localAddress, const std::function<void()>& pump);
