/*
 * Converts between the device's JSON-like texts and the Camera page's list items and numbers.
 * Capability masks become the resolution, snapshot and compression lists, and profile, shutter,
 * smart-encoding, colour and overlay-position values are mapped to list indexes and back. The
 * helpers in the anonymous namespaces read keys through JsonField and raise ConversionError for
 * text that does not parse, so one exception can end a load. The only state is the function-local
 * static tables, built on the first call and returned by reference. Lists with translated items
 * are built on every call, so they follow the translation active at that moment.
 */
#include "pages/CameraValues.h"

#include "protocol/Errors.h"
#include "protocol/JsonText.h"

namespace {

// Reads `key` from `text`, or from inside `object` when one is named; every caller here passes a
// single key name.
QString Key(const QString& text, const QString& key, const QString& object = QString()) {
    return JsonField(text, object, QString(), key, QString());
}

// The [[noreturn]] lets callers skip an else branch: code after a failed check runs only for valid
// input.
[[noreturn]] void NotConvertible(const QString& what, const QString& value) {
    throw ConversionError(QStringLiteral("'%1' is not a valid %2").arg(value, what));
}

bool ContainsNoCase(const QStringList& list, const QString& text) {
    return list.contains(text, Qt::CaseInsensitive);
}

// The hexadecimal digits after "0x", read as a number; false when there are none, more
// than `maxDigits`, fewer than `minDigits`, or anything else.
bool HexAfterPrefix(const QString& text, int minDigits, int maxDigits, quint32& value) {
    // Only a lower-case prefix is accepted, so "0X1F" fails here.
    if (!text.startsWith(QLatin1String("0x")))
        return false;
    const QString digits = text.mid(2);
    // Keeps the value within 32 bits. With maxDigits 8, a nine-digit text such as "0x123456789" is
    // refused, and with minDigits 1 a bare "0x" is refused.
    if (digits.size() < minDigits || digits.size() > maxDigits)
        return false;
    // Every character is checked first, so the conversion below cannot fail and its ok flag is not
    // needed.
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    value = digits.toUInt(nullptr, 16);
    return true;
}

// The entry at `at` of a capability list; a list too short for it raises.
QString Entry(const QStringList& list, qsizetype at, const char* key) {
    // A negative index is refused as well as one past the end. For an empty list the message reads
    // "\"ImageSizePerChannel\" has no entry 0".
    if (at < 0 || at >= list.size())
        throw ConversionError(
            QStringLiteral("\"%1\" has no entry %2").arg(QString::fromLatin1(key)).arg(at));
    return list.at(at);
}

} // namespace

// ---- Encoding -------------------------------------------------------------------------

// clang-format off
const QStringList& ResolutionNames() {
    // Order matters: MaskNames maps bit i to entry i, so inserting or reordering names changes
    // which resolutions every device mask selects.
    static const QStringList names = {
        "D1",   "HD1",  "BCIF",  "CIF",   "QCIF",  "VGA",    "QVGA", "SVCD",
        "QQVGA", "ND1", "650TVL", "720P", "1_3M",  "UXGA",   "1080P", "WUXGA",
        "2_5M", "3M",   "4M",    "1080N", "5M",    "6M",     "8M",   "12M",
        "4K",   "720N", "WSVGA", "NHD",   "3M_N",  "4M_N",   "5M_N", "4K_N"};
    return names;
}
// clang-format on

const QStringList& CompressionNames() {
    // Same bit-to-name rule as ResolutionNames; a compression mask with bit 9 or higher set raises
    // in MaskNames.
    static const QStringList names = {"DIVX MPEG4", "MS MPEG4",  "MPEG2", "MPEG1", "H.263",
                                      "MJPG",       "FCC MPEG4", "H.264", "H.265"};
    return names;
}

// Accepts one to eight hex digits after "0x": "0x5" gives 5, while "0x" or "0xG1" raises
// ConversionError naming the text.
quint32 MaskValue(const QString& text) {
    quint32 value = 0;
    if (!HexAfterPrefix(text, 1, 8, value))
        NotConvertible(QStringLiteral("mask"), text);
    return value;
}

// Walks bits 0 to 31 in order, so the result follows the order of `names`. For example, mask 0x9
// with ResolutionNames gives "D1" and "CIF". A set bit past the end of `names` raises even when
// the lower bits were fine, so a partial list is never returned.
QStringList MaskNames(quint32 mask, const QStringList& names) {
    QStringList out;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(mask & (quint32(1) << bit)))
            continue;
        if (bit >= names.size())
            throw ConversionError(QStringLiteral("mask bit %1 has no name").arg(bit));
        out << names.at(bit);
    }
    return out;
}

CapabilityLists CapabilityListsFrom(const QString& capability, const QString& mainResolution,
                                    const QStringList& resolutionNames,
                                    const QStringList& compressionNames) {
    CapabilityLists lists;

    // The sub-stream masks hold one entry per main-stream size, indexed like resolutionNames. With
    // mainResolution "CIF" (index 3), entry 3 is used.
    const QStringList extraMasks =
        JsonListToStrings(Key(capability, QStringLiteral("ExImageSizePerChannelEx")));
    qsizetype at = 0; // an unknown size takes the first entry
    for (qsizetype i = 0; i < resolutionNames.size(); ++i)
        if (resolutionNames.at(i).compare(mainResolution, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    lists.extraResolutions =
        MaskNames(MaskValue(Entry(extraMasks, at, "ExImageSizePerChannelEx")), resolutionNames);
    // Copied before the main list is read, so the sub-stream sizes come first in the snapshot
    // list.
    lists.snapSizes = lists.extraResolutions;

    const QStringList mainMasks =
        JsonListToStrings(Key(capability, QStringLiteral("ImageSizePerChannel")));
    // Only the first entry of the main mask list is used.
    lists.mainResolutions =
        MaskNames(MaskValue(Entry(mainMasks, 0, "ImageSizePerChannel")), resolutionNames);
    // Appends each main size not already present, comparing without case, so a size found in both
    // lists appears once, at its sub-stream position.
    for (const QString& name : std::as_const(lists.mainResolutions))
        if (!ContainsNoCase(lists.snapSizes, name))
            lists.snapSizes << name;

    // The compression mask is read from the "EncodeInfo" object, while the two size lists are read
    // with no object named.
    lists.compressions = MaskNames(
        MaskValue(Key(capability, QStringLiteral("CompressionMask"), QStringLiteral("EncodeInfo"))),
        compressionNames);
    return lists;
}

// Both ends are included; `from` greater than `to` gives an empty list.
QStringList NumberItems(int from, int to) {
    QStringList items;
    for (int i = from; i <= to; ++i)
        items << QString::number(i);
    return items;
}

QStringList FrameRateItems(const QString& videoFormat) {
    // Only the exact, case-sensitive text "NTSC" gives 30 items; "ntsc" or an empty format gives
    // 25.
    return NumberItems(1, videoFormat == QLatin1String("NTSC") ? 30 : 25);
}

QStringList MainBitRateItems() {
    QStringList items;
    for (int i = 1; i <= 8; ++i)
        items << QString::number(2048 * i);
    return items;
}

QStringList ExtraBitRateItems() {
    QStringList items;
    for (int i = 1; i <= 4; ++i)
        items << QString::number(512 * i);
    return items;
}

const QStringList& ProfileItems() {
    static const QStringList items = {"baseline", "main", "high"};
    return items;
}

// The number is checked to lie in 1 to 3 and shifted to a zero-based index: "3" gives 2 ("high"),
// while "0" or "4" raises.
int ProfileIndex(const QString& profile) {
    const int p = ValueToInt(profile);
    if (p < 1 || p > 3)
        NotConvertible(QStringLiteral("profile"), profile);
    return p - 1;
}

// Any index outside 0 to 2, such as -1 for no selection, gives 0.
int LevelForProfile(int index) {
    switch (index) {
    case 0:
        return 51;
    case 1:
        return 41;
    case 2:
        return 40;
    default:
        return 0;
    }
}

// Index 2 exists only for version 2, matching the 2 that SmartV2Choice and SmartV2Mode can return.
QStringList SmartItems(bool version2) {
    QStringList items = {QCoreApplication::translate("CameraPage", "Нет"), QStringLiteral("Smart")};
    if (version2)
        items << QStringLiteral("Smart+");
    return items;
}

namespace {

// The entries of a version 2 list, one per stream.
QStringList SmartEntries(const QString& section, const char* list) {
    // Splits the array text at commas into one piece per stream: piece 0 is the main stream, piece
    // 1 the sub-stream.
    return Key(section, QString::fromLatin1(list)).split(u',');
}

bool SmartPlusOn(const QString& entry) {
    // The plus flag is compared with the digit "1", while SmartOn compares with "true". The two
    // arrays hold their flags in these two forms, as SmartPlusV2Text and SmartV2Text write them.
    return Key(entry, QStringLiteral("SmartH264Plus")) == QLatin1String("1");
}

bool SmartOn(const QString& entry) {
    return Key(entry, QStringLiteral("SmartH264")) == QLatin1String("true");
}

} // namespace

// Smart+ is checked first and wins, so a stream with both flags on shows index 2. Each array is
// used only when it has at least two entries. If only the plus array is present, a stream without
// Smart+ stays at -1.
SmartChoice SmartV2Choice(const QString& section) {
    SmartChoice choice;
    const QStringList plus = SmartEntries(section, "Smart264PlusV2");
    if (plus.size() >= 2) {
        if (SmartPlusOn(plus.at(0)))
            choice.main = 2;
        if (SmartPlusOn(plus.at(1)))
            choice.extra = 2;
    }
    const QStringList smart = SmartEntries(section, "Smart264V2");
    if (smart.size() >= 2) {
        // Fills only the streams the plus array did not already set to 2.
        if (choice.main < 0)
            choice.main = SmartOn(smart.at(0)) ? 1 : 0;
        if (choice.extra < 0)
            choice.extra = SmartOn(smart.at(1)) ? 1 : 0;
    }
    return choice;
}

// Uses QStringList::value, which gives an empty entry for a stream past the end instead of
// failing. Smart+ is tested first, so both flags on gives 2.
int SmartV2Mode(const QString& section, int stream) {
    if (SmartPlusOn(SmartEntries(section, "Smart264PlusV2").value(stream)))
        return 2;
    return SmartOn(SmartEntries(section, "Smart264V2").value(stream)) ? 1 : 0;
}

QString SmartPlusV2Text(int mainIndex, int extraIndex) {
    // Only index 2 turns the plus flag on. Index 1 writes 0 here and true in SmartV2Text, so the
    // two arrays never both enable one stream, and -1 turns both off.
    return QStringLiteral(" { \"SmartH264Plus\" : %1 }, { \"SmartH264Plus\" : %2 } ")
        .arg(mainIndex == 2 ? 1 : 0)
        .arg(extraIndex == 2 ? 1 : 0);
}

QString SmartV2Text(int mainIndex, int extraIndex) {
    return QStringLiteral(" { \"SmartH264\" : %1 }, { \"SmartH264\" : %2 } ")
        .arg(BoolText(mainIndex == 1), BoolText(extraIndex == 1));
}

// ---- Image settings ------------------------------------------------------------------

const QList<TrackBarDef>& CameraTrackBars() {
    // Each row gives a slider's range and the texts of the control beside it. CameraTrackBar looks
    // rows up by slider name and returns the first match.
    static const QList<TrackBarDef> table = {
        {"ElecLevelTrackBar", 0, 100, "ElecLevel", "Brightness :0",
         QT_TRANSLATE_NOOP("CameraPage", "Яркость: ")},
        {"AGCTrackBar", 0, 100, "AGC", "AGC :0", "AGC: "},
        {"DWDRTrackBar", 0, 100, "DWDR", "DWDR :0", "DWDR: "},
        {"ClearFogTrackBar", 0, 100, "ClearFog", "Fog :0",
         QT_TRANSLATE_NOOP("CameraPage", "Туман: ")},
        {"DNRDayTrackBar", 0, 5, "DNRDay", "Noise day :0",
         QT_TRANSLATE_NOOP("CameraPage", "Шум день: ")},
        {"DNRNightTrackBar", 0, 5, "DNRNight", "Noise night :0",
         QT_TRANSLATE_NOOP("CameraPage", "Шум ночь: ")},
        {"AeSensitivityTrackBar", 1, 10, "AeSensitivity", "Sensetive:0",
         QT_TRANSLATE_NOOP("CameraPage", "Чувствит: ")},
        {"AutomaticAdjustmentTrackBar", 1, 5, "AutomaticAdjustment", "Smart:0",
         QT_TRANSLATE_NOOP("CameraPage", "Умный: ")},
        {"DncThrTrackBar", 10, 50, "DncThr", "Switch:0",
         QT_TRANSLATE_NOOP("CameraPage", "Переключ: ")},
    };
    return table;
}

const TrackBarDef* CameraTrackBar(const QString& name) {
    // Linear search over the table. The returned pointer stays valid because the table is a
    // function-local static; nullptr means the name is not in the table.
    for (const TrackBarDef& t : CameraTrackBars())
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

QStringList ExposureItems() {
    return {QCoreApplication::translate("CameraPage", "авто"),
            QStringLiteral("1/60"),
            QStringLiteral("1/120"),
            QStringLiteral("1/250"),
            QStringLiteral("1/500"),
            QStringLiteral("1/1000"),
            QStringLiteral("1/2000"),
            QStringLiteral("1/4000"),
            QStringLiteral("1/10000")};
}

QStringList WhiteBalanceItems() {
    return {QCoreApplication::translate("CameraPage", "авто"),
            QCoreApplication::translate("CameraPage", "внутренний"),
            QCoreApplication::translate("CameraPage", "уличный")};
}

QStringList ShutterItems() {
    return {QCoreApplication::translate("CameraPage", "нет"),
            QCoreApplication::translate("CameraPage", "низкий"),
            QCoreApplication::translate("CameraPage", "средний"),
            QCoreApplication::translate("CameraPage", "высокий")};
}

QStringList IrcutItems() {
    return {QCoreApplication::translate("CameraPage", "датчик ик"),
            QCoreApplication::translate("CameraPage", "авто")};
}

QStringList StyleItems() {
    return {"typedefault", "type1", "type2"};
}

// The three plain modes always come first. Soft photosensitivity adds three smart modes and takes
// precedence, so videoAnalyze adds its one item only when softPhotosensitive is false: (true,
// true) gives six items, (false, true) gives four.
QStringList DayNightItems(bool softPhotosensitive, bool videoAnalyze) {
    QStringList items = {QCoreApplication::translate("CameraPage", "авто"),
                         QCoreApplication::translate("CameraPage", "цвет"),
                         QCoreApplication::translate("CameraPage", "ч/б")};
    if (softPhotosensitive)
        items << QCoreApplication::translate("CameraPage", "умная тревога")
              << QCoreApplication::translate("CameraPage", "умная регул.")
              << QCoreApplication::translate("CameraPage", "умная ик");
    else if (videoAnalyze)
        items << QCoreApplication::translate("CameraPage", "умная тревога");
    return items;
}

// Integer division drops an odd level: "4" and "5" both give item 2.
int ShutterIndex(const QString& value) {
    return ValueToInt(value) / 2;
}

int ShutterValue(int index) {
    return index * 2;
}

// ---- Overlays ------------------------------------------------------------------------

quint32 OverlayRgb(const QString& frontColor) {
    // Requires exactly eight hex digits, alpha included. "0x80FF0000" gives 0xFF0000 once the
    // alpha byte is masked off, while a six-digit "0xFF0000" raises.
    quint32 argb = 0;
    if (!HexAfterPrefix(frontColor, 8, 8, argb))
        NotConvertible(QStringLiteral("colour"), frontColor);
    return argb & 0xFFFFFFu;
}

QString FrontColorText(quint32 rgb) {
    // Bits above the low 24 are dropped and the rest is padded to six digits: 0xFF gives
    // "0xFF0000FF".
    return QStringLiteral("0xFF") +
           QStringLiteral("%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

// Item 0 has no row in Positions; items 1 to 5 map to Positions[item - 1].
QStringList PositionItems() {
    const QStringList items = {QCoreApplication::translate("CameraPage", "Не менять"),
                               QCoreApplication::translate("CameraPage", "По умолчанию"),
                               QCoreApplication::translate("CameraPage", "Верх лево"),
                               QCoreApplication::translate("CameraPage", "Низ лево"),
                               QCoreApplication::translate("CameraPage", "Верх право"),
                               QCoreApplication::translate("CameraPage", "Низ право")};
    return items;
}

namespace {

// The four array numbers for each overlay at one list item; they are compared and written as whole
// arrays, never one by one.
struct Position {
    int channelName[4];
    int time[4];
};
// Items 1 to 5 of the position lists.
const Position Positions[] = {
    {{570, 7552, 255, 24}, {5166, 512, 255, 24}}, {{0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, 8000, 0, 0}, {0, 8000, 0, 0}},           {{8000, 0, 0, 0}, {8000, 0, 0, 0}},
    {{8000, 8000, 0, 0}, {8000, 8000, 0, 0}},
};

// Any overlay other than Time reads the channel-name numbers.
const int* Numbers(const Position& p, Overlay overlay) {
    return overlay == Overlay::Time ? p.time : p.channelName;
}

} // namespace

int PositionIndex(const QString& relativePos, Overlay overlay) {
    // An array with more or fewer than four entries gives -1 before any number is parsed, so it
    // never raises.
    const QStringList entries = JsonListToStrings(relativePos);
    if (entries.size() != 4)
        return -1;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Base 10 only, so an entry such as "0x10" raises.
        n[i] = entries.at(i).toInt(&ok, 10);
        if (!ok)
            NotConvertible(QStringLiteral("integer value"), entries.at(i));
    }
    // The first item whose four numbers all match wins. An array matching no item gives 0, "leave
    // as it is", for which PositionText writes nothing.
    for (int item = 0; item < 5; ++item) {
        const int* p = Numbers(Positions[item], overlay);
        if (std::equal(p, p + 4, n))
            return item + 1;
    }
    return 0;
}

QString PositionText(int index, Overlay overlay) {
    // Indexes outside 1 to 5, including -1 from an unmatched read, return an empty text.
    if (index < 1 || index > 5)
        return QString();
    const int* p = Numbers(Positions[index - 1], overlay);
    // For example, item 2 (row 1, all zeros) gives " 0, 0, 0, 0 ".
    return QStringLiteral(" %1, %2, %3, %4 ").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
}
