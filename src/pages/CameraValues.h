#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Conversions between the Camera page's controls and the device's encoding, image and
// overlay values. Pure functions: the window puts their results into its controls.
// Values that cannot be converted raise ConversionError, which ends a page load.

// ---- Encoding -------------------------------------------------------------------------

// Bit i of a device resolution mask means item i (bit 0 first, 32 names).
const QStringList& ResolutionNames();
// Bit i of a compression mask means item i (9 names).
const QStringList& CompressionNames();

// A mask value: "0x" followed by exactly eight hexadecimal digits.
quint32 MaskValue(const QString& text);
// The names of the set bits, from bit 0 up. A bit without a name raises.
QStringList MaskNames(quint32 mask, const QStringList& names);

// The item lists the encoding capability gives, in the order the page shows them.
struct CapabilityLists {
    QStringList mainResolutions;
    QStringList extraResolutions;
    QStringList snapSizes; // the sub-stream sizes, then the main ones not yet listed
    QStringList compressions;
};
// `capability` is the kept capability text; `mainResolution` the main stream's size as
// the encoding section set it (the sub-stream sizes depend on it; an unknown or empty
// size takes the first entry). A list too short for the entry used, or a mask bit
// without a name, raises.
CapabilityLists CapabilityListsFrom(const QString& capability, const QString& mainResolution,
                                    const QStringList& resolutionNames,
                                    const QStringList& compressionNames);

// "1" to "n" as texts.
QStringList NumberItems(int from, int to);
// Frame rates: up to 30 for exactly "NTSC", up to 25 otherwise.
QStringList FrameRateItems(const QString& videoFormat);
QStringList MainBitRateItems();  // 2048 to 16384 in steps of 2048
QStringList ExtraBitRateItems(); // 512 to 2048 in steps of 512

// H.264 profile: "baseline", "main", "high" for "Profile" 1, 2, 3.
const QStringList& ProfileItems();
// The list index of a "Profile" value; outside 1 to 3 raises.
int ProfileIndex(const QString& profile);
// "Level" for a profile index: 51, 41, 40; 0 with nothing selected.
int LevelForProfile(int index);

// Smart encoding lists: "Нет", "Smart", "Smart+" (version 2) or "Нет", "Smart" (version 1).
QStringList SmartItems(bool version2);
// Choices read from a version 2 section: the item index for the main stream and the
// sub-stream, -1 where the section says nothing (the list then stays unloaded).
struct SmartChoice {
    int main = -1;
    int extra = -1;
};
SmartChoice SmartV2Choice(const QString& section);
// The mode a version 2 section holds for a stream (0 the main stream, 1 the sub-stream),
// whether or not it says enough to show it: "Smart+" where its plus entry is 1, else "Smart"
// where its smart entry is true, else "Нет".
int SmartV2Mode(const QString& section, int stream);
// The array contents written back for "Smart264PlusV2" and "Smart264V2" from the two
// lists' indexes.
QString SmartPlusV2Text(int mainIndex, int extraIndex);
QString SmartV2Text(int mainIndex, int extraIndex);

// ---- Image settings ------------------------------------------------------------------

struct TrackBarDef {
    const char* name; // the slider
    int min;
    int max;
    const char* caption;     // the control that shows its position
    const char* formCaption; // what that control shows before the first change
    const char* prefix;      // put before the position on every change (source text of the
                             // "CameraPage" translation context)
};
const QList<TrackBarDef>& CameraTrackBars();
const TrackBarDef* CameraTrackBar(const QString& name);

QStringList ExposureItems();
QStringList WhiteBalanceItems();
QStringList ShutterItems();
QStringList IrcutItems();
QStringList StyleItems();
// Day/night modes: three plain ones, then the smart ones the camera can do.
QStringList DayNightItems(bool softPhotosensitive, bool videoAnalyze);

// "EsShutter" keeps the level doubled: 4 is item 2.
int ShutterIndex(const QString& value);
int ShutterValue(int index);

// ---- Overlays ------------------------------------------------------------------------

// "FrontColor" is 0xAARRGGBB; the page shows red, green and blue (0xRRGGBB here).
quint32 OverlayRgb(const QString& frontColor);
// Written back opaque: "0xFF" and RRGGBB in upper-case digits.
QString FrontColorText(quint32 rgb);

enum class Overlay { ChannelName, Time };
// "Не менять" (leave as it is), "По умолчанию" and the four corners.
QStringList PositionItems();
// The item a "RelativePos" array selects; -1 when it does not have four entries (the list
// is then left alone). An entry that is not a number raises.
int PositionIndex(const QString& relativePos, Overlay overlay);
// The array contents to write for item 1 to 5; empty for item 0 or no item (unchanged).
QString PositionText(int index, Overlay overlay);
