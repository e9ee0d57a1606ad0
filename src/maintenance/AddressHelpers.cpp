#include "maintenance/AddressHelpers.h"

#include "protocol/Errors.h"
#include "protocol/JsonText.h"

bool IsNoAddress(const QString& address) {
    return address.isEmpty() || address == QLatin1String("0.0.0.0");
}

// Gives Nothing when no device is shown, no PC address is chosen, or IPAddLast rejects the PC
// address. An empty next address gives OutOfRange. Otherwise it gives the next address with the
// PC's mask and gateway copied as given.
PcNextAddress PcAddressPlusOne(const QString& shownDeviceIp, const QString& pcIp,
                               const QString& pcSubmask, const QString& pcGateway) {
    PcNextAddress next;
    if (IsNoAddress(shownDeviceIp) || pcIp.isEmpty())
        return next;
    try {
        next.ip = IPAddLast(pcIp, 1);
    } catch (const ConversionError&) {
        return next;
    }
    if (next.ip.isEmpty()) {
        next.outcome = PcNextAddress::Outcome::OutOfRange;
        return next;
    }
    next.outcome = PcNextAddress::Outcome::Address;
    next.submask = pcSubmask;
    next.gateway = pcGateway;
    return next;
}

LanAddresses WithLanDefaults(LanAddresses page, const LanAddresses& presets) {
    const auto take = [](QString& field, const QString& preset) {
        if (!IsNoAddress(preset))
            field = preset;
    };
    take(page.ip, presets.ip);
    take(page.submask, presets.submask);
    take(page.gateway, presets.gateway);
    take(page.dns1, presets.dns1);
    take(page.dns2, presets.dns2);
    return page;
}
