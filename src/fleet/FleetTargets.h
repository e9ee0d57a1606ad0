#pragma once

#include "discovery/DeviceList.h"
#include "fleet/FleetTypes.h"

#include <QStringList>

// The devices of a run: addresses as typed ("ADDR[:PORT]", port 34567 unless given), then
// the rows of a device list (with their MAC and name). Raises ConversionError for the first
// text that is not an address with a port from 1 to 65535.
QList<FleetTarget> FleetTargetsOf(const QStringList& addresses, const QList<DeviceRow>& rows);

// Whether two lists name the same devices in the same order.
bool SameTargets(const QList<FleetTarget>& a, const QList<FleetTarget>& b);
