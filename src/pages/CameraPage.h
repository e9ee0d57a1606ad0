#pragma once

#include "pages/CameraValues.h"
#include "pages/Sections.h"

#include <optional>

class DeviceSession;

// One stream's encoding as the Camera page shows it.
struct StreamValues {
    std::optional<QString> resolution, fps, gop, bitRate, bitRateControl, quality;
    std::optional<bool> video, audio;
    // Smart encoding: the index of SmartItems() ("Нет", "Smart", "Smart+").
    std::optional<int> smart;
};

// The Camera page's device values. A field without a value is a control that shows
// nothing loaded (disabled); the save writes only the fields that hold one. A list choice is
// the index of its item, -1 when the device's value has no item (the save then leaves the
// key as the device sent it). Track-bar positions are kept within the bar's range.
struct CameraValues {
    // Encoding
    StreamValues main, extra;
    std::optional<QString> compression; // one for both streams
    std::optional<QString> snapSize;
    std::optional<int> profile; // index of ProfileItems()

    // Image
    std::optional<int> exposure, whiteBalance, shutter, ircutMode, dayNight; // list indexes
    std::optional<int> elecLevel, gain, dnrDay, dnrNight, aeSensitivity, dncThr;
    std::optional<bool> autoGain, ircutSwap, blc, flip, mirror, rejectFlicker, aperture;
    std::optional<bool> dwdr;
    std::optional<int> dwdrLevel, automaticAdjustment;
    std::optional<QString> style;
    std::optional<bool> clearFog;
    std::optional<int> clearFogLevel;

    // Overlays
    std::optional<bool> channelTitle, timeTitle;
    std::optional<QString> channelTitleName; // an empty name leaves the device's one
    std::optional<quint32> color;            // 0xRRGGBB
    std::optional<int> channelTitlePosition, timeTitlePosition; // index of PositionItems()
};

// The items a loaded section puts into the page's lists; a list without a value keeps its
// items (replacing them keeps the text the list shows).
struct StreamItems {
    std::optional<QStringList> resolutions, fps, gop, bitRates, bitRateControls, qualities, smart;
};
struct CameraItems {
    StreamItems main, extra;
    std::optional<QStringList> compressions, snapSizes, profiles;
    std::optional<QStringList> exposure, whiteBalance, shutter, ircutModes, dayNight, styles;
    std::optional<QStringList> channelTitlePositions, timeTitlePositions;
};

struct CameraSection {
    CameraValues values;
    CameraItems items;
};

// What a section's lists depend on besides its own text.
struct CameraContext {
    QString mainResolution; // the main stream's size shown: the sub-stream sizes follow it
    QString videoFormat;    // the TV standard shown: "NTSC" allows 30 frames a second
};

// The values and lists a loaded Camera page section gives (its own fields only). The
// picture section asks a recorder's channel which day/night modes it has. Raises
// ConversionError for a value that cannot be shown; exchange errors propagate.
CameraSection ReadCameraSection(SectionId id, const TableString& device, DeviceSession& session,
                                int channel, const CameraContext& context = {});

// What the whole page shows from the kept sections, read in the loader's order as a fresh
// load fills it.
CameraSection ReadCameraPage(const TableString& device, DeviceSession& session, int channel,
                             const QString& videoFormat = QString());

// The Camera page's save: writes the values into the kept texts and returns the sets in
// the device's order (snapshot format, profile, overlays, smart encoding, encoding, picture,
// picture extension, fog). Sections never read are not sent. Raises ConversionError before
// anything is changed.
QList<SectionWrite> SaveCameraPage(TableString& device, const CameraValues& values, int channel);
