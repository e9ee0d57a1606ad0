#pragma once

#include <QString>

// The one rule for what a user may put into a device's JSON text. Values go into the
// device's own text as they are typed (the devices' spacing must be kept, so they are never
// escaped): a quoted value must not hold what would end or escape it, a bare number must be
// nothing but digits, an address nothing but a dotted IPv4 address. The window's editors
// use the same patterns, for typing and pasting alike; every save checks again before
// anything is sent.

// A quoted text value: no double quote, no backslash, no control character.
bool IsDeviceText(const QString& text);
// A port: 1 to 65535, digits only.
bool IsPortText(const QString& text);
// A dotted IPv4 address: four decimal parts from 0 to 255.
bool IsIPv4(const QString& text);

// Regular expressions of the three rules for input validators. The address pattern accepts
// exactly complete addresses; an editor lets a beginning of one be typed.
const QString& DeviceTextPattern();
const QString& PortPattern();
const QString& IPv4Pattern();

// The value when it keeps the rule; InputError naming it otherwise.
QString CheckedDeviceText(const QString& text);
QString CheckedPort(const QString& text);
// The device address form of a dotted address; InputError unless it is one.
QString CheckedIPToHex(const QString& dotted);
