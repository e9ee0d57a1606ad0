#pragma once

#include <QString>

// Address proposals of the Network page; they change field texts only.

// A blank address field reads as no address, like 0.0.0.0.
bool IsNoAddress(const QString& address);

// "PC IP +1": the address after the PC's own, with the PC's mask and gateway guess.
struct PcNextAddress {
    enum class Outcome {
        Nothing,    // no device shown, or no PC address chosen
        OutOfRange, // the PC's last octet is 255
        Address,
    };
    Outcome outcome = Outcome::Nothing;
    QString ip, submask, gateway;
};
PcNextAddress PcAddressPlusOne(const QString& shownDeviceIp, const QString& pcIp,
                               const QString& pcSubmask, const QString& pcGateway);

struct LanAddresses {
    QString ip, submask, gateway, dns1, dns2;
};
// "Default settings": each preset replaces its field, except a preset that reads 0.0.0.0.
LanAddresses WithLanDefaults(LanAddresses page, const LanAddresses& presets);

// "Google DNS"
constexpr const char* GoogleDns1 = "8.8.8.8";
constexpr const char* GoogleDns2 = "8.8.4.4";
