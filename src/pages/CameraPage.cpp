/*
 * Moves the camera page's values between the device's kept section texts and CameraValues and
 * CameraItems. Tables bind each key to a member pointer, so the flag, bar and choice loops handle
 * a whole section generically. ReadInto dispatches one section by id, and ReadCameraPage follows
 * the load plan, passing the main resolution from the encoding section into the context a later
 * capability read uses. SaveCameraPage checks the typed text, writes every loaded value into a
 * copy of the device texts, collects a Set for each non-empty section and commits the copy only at
 * the end.
 */
#include "pages/CameraPage.h"

#include "protocol/DeviceText.h"
#include "protocol/Errors.h"

#include "protocol/JsonText.h"

#include <QRegularExpression>

#include <span>

namespace {

using V = CameraValues;

// Keys and the fields that show them, by the kind of control.
struct FlagKey { // a check box: 1 is on
    const char* key;
    const char* object;
    // An unset optional means the control was not loaded; it is then neither shown nor written
    // back.
    std::optional<bool> V::*field;
};
struct BarKey { // a track bar
    const char* key;
    const char* object;
    // Names the track bar definition whose min and max bound the value read.
    const char* bar;
    std::optional<int> V::*field;
};
struct ChoiceKey { // a list whose item index the value gives
    const char* key;
    const char* object;
    std::optional<int> V::*field;
    std::optional<QStringList> CameraItems::*items;
    // index turns the device's value into a list position and value turns a position back; the
    // plain pair leaves the number unchanged.
    int (*index)(const QString&);
    int (*value)(int);
};

int PlainIndex(const QString& value) {
    return ValueToInt(value);
}

int PlainValue(int index) {
    return index;
}

// clang-format off
const FlagKey ParamFlags[] = {
    {"AutoGain", "GainParam", &V::autoGain},    {"IrcutSwap", nullptr, &V::ircutSwap},
    {"BLCMode", nullptr, &V::blc},              {"PictureFlip", nullptr, &V::flip},
    {"PictureMirror", nullptr, &V::mirror},     {"RejectFlicker", nullptr, &V::rejectFlicker},
    {"ApertureMode", nullptr, &V::aperture}};
const BarKey ParamBars[] = {
    {"ElecLevel", nullptr, "ElecLevelTrackBar", &V::elecLevel},
    {"Gain", "GainParam", "AGCTrackBar", &V::gain},
    {"Day_nfLevel", nullptr, "DNRDayTrackBar", &V::dnrDay},
    {"Night_nfLevel", nullptr, "DNRNightTrackBar", &V::dnrNight},
    {"AeSensitivity", nullptr, "AeSensitivityTrackBar", &V::aeSensitivity},
    {"DncThr", nullptr, "DncThrTrackBar", &V::dncThr}};
const ChoiceKey ParamChoices[] = {
    {"Level", "ExposureParam", &V::exposure, &CameraItems::exposure, PlainIndex, PlainValue},
    {"WhiteBalance", nullptr, &V::whiteBalance, &CameraItems::whiteBalance, PlainIndex, PlainValue},
    // The device keeps the shutter level doubled.
    {"EsShutter", nullptr, &V::shutter, &CameraItems::shutter, ShutterIndex, ShutterValue},
    {"IRCUTMode", nullptr, &V::ircutMode, &CameraItems::ircutModes, PlainIndex, PlainValue},
    {"DayNightColor", nullptr, &V::dayNight, &CameraItems::dayNight, PlainIndex, PlainValue}};

// The same AutoGain key as in Camera_Param, but under BroadTrends and bound to the DWDR switch.
const FlagKey ParamExFlags[] = {{"AutoGain", "BroadTrends", &V::dwdr}};
const BarKey ParamExBars[] = {
    {"Gain", "BroadTrends", "DWDRTrackBar", &V::dwdrLevel},
    {"AutomaticAdjustment", nullptr, "AutomaticAdjustmentTrackBar", &V::automaticAdjustment}};
const BarKey ClearFogBars[] = {{"level", nullptr, "ClearFogTrackBar", &V::clearFogLevel}};
// clang-format on

// A stream's object in the encoding section, and its values and lists on the page.
struct StreamFormat {
    const char* object;
    StreamValues V::*values;
    StreamItems CameraItems::*items;
};
// The main and extra streams share one read and one write loop through these member pointers.
const StreamFormat Streams[] = {{"MainFormat", &V::main, &CameraItems::main},
                                {"ExtraFormat", &V::extra, &CameraItems::extra}};
// The keys under a stream's "Video".
const std::pair<const char*, std::optional<QString> StreamValues::*> VideoKeys[] = {
    {"Resolution", &StreamValues::resolution},
    {"FPS", &StreamValues::fps},
    {"GOP", &StreamValues::gop},
    {"BitRate", &StreamValues::bitRate},
    {"BitRateControl", &StreamValues::bitRateControl},
    {"Quality", &StreamValues::quality}};

// The overlays: their object in "AVEnc.VideoWidget", switch, position and position list.
struct OverlayKeys {
    Overlay overlay;
    const char* object;
    std::optional<bool> V::*shown;
    std::optional<int> V::*position;
    std::optional<QStringList> CameraItems::*positions;
};
const OverlayKeys Overlays[] = {{Overlay::ChannelName, "ChannelTitleAttribute", &V::channelTitle,
                                 &V::channelTitlePosition, &CameraItems::channelTitlePositions},
                                {Overlay::Time, "TimeTitleAttribute", &V::timeTitle,
                                 &V::timeTitlePosition, &CameraItems::timeTitlePositions}};

// An exact match, so "True" or "1" read as false.
bool IsTrue(const QString& value) {
    return value == QLatin1String("true");
}

// A present value only: an absent key leaves its control unloaded.
std::optional<QString> Present(const QString& text, const char* key, const char* object) {
    const QString value = KeyValue(text, key, object);
    // An empty value counts as absent, so a key present with an empty value also stays unloaded.
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

void ReadFlags(const QString& text, std::span<const FlagKey> keys, V& v) {
    for (const FlagKey& k : keys)
        if (const auto value = Present(text, k.key, k.object))
            v.*k.field = ValueToInt(*value) == 1;
}

void ReadBars(const QString& text, std::span<const BarKey> keys, V& v) {
    for (const BarKey& k : keys)
        if (const auto value = Present(text, k.key, k.object)) {
            // The bar shows a value outside its range at the nearest end.
            const TrackBarDef* bar = CameraTrackBar(QString::fromLatin1(k.bar));
            // Example: a bar from 0 to 100 shows a device value of 130 as 100 and -5 as 0.
            v.*k.field = qBound(bar->min, ValueToInt(*value), bar->max);
        }
}

void WriteFlags(QString& text, std::span<const FlagKey> keys, const V& v) {
    for (const FlagKey& k : keys)
        if (const auto& value = v.*k.field)
            SetKeyValue(text, k.key, BoolDigit(*value), k.object);
}

void WriteBars(QString& text, std::span<const BarKey> keys, const V& v) {
    for (const BarKey& k : keys)
        if (const auto& value = v.*k.field)
            SetKeyValue(text, k.key, QString::number(*value), k.object);
}

void ReadEncoding(const QString& t, CameraSection& s) {
    for (const StreamFormat& f : Streams) {
        StreamItems& items = s.items.*f.items;
        // Fixed lists filled for each stream whatever the section holds: GOP 1..12 and quality
        // 1..6.
        items.gop = NumberItems(1, 12);
        items.bitRateControls = QStringList{QStringLiteral("CBR"), QStringLiteral("VBR")};
        items.qualities = NumberItems(1, 6);
        StreamValues& stream = s.values.*f.values;
        for (const auto& [key, field] : VideoKeys)
            stream.*field = KeyValue(t, key, f.object, "Video");
        // A missing enable key reads as false, not as unloaded.
        stream.video = IsTrue(KeyValue(t, "VideoEnable", f.object));
        stream.audio = IsTrue(KeyValue(t, "AudioEnable", f.object));
    }
    // The sub-stream's compression is not shown: the main one serves both.
    s.values.compression = KeyValue(t, "Compression", "MainFormat", "Video");
}

void ReadCapability(const QString& t, const CameraContext& context, CameraItems& items) {
    // The lists depend on the main resolution from the context, which ReadCameraPage takes from
    // the encoding section read before.
    const CapabilityLists lists =
        CapabilityListsFrom(t, context.mainResolution, ResolutionNames(), CompressionNames());
    items.snapSizes = lists.snapSizes;
    items.main.resolutions = lists.mainResolutions;
    items.extra.resolutions = lists.extraResolutions;
    items.compressions = lists.compressions;
    items.main.bitRates = MainBitRateItems();
    items.extra.bitRates = ExtraBitRateItems();
    items.main.fps = items.extra.fps = FrameRateItems(context.videoFormat);
}

void ReadCameraParam(const TableString& d, DeviceSession& session, int channel, CameraSection& s) {
    // The day/night modes depend on what the camera (or the recorder's channel) can do.
    const bool soft = d.Channel < 2
                          ? Flag(d, QStringLiteral("SupportSoftPhotosensitive"))
                          : ChannelAbility(session, QStringLiteral("SoftPhotoSensitiveMask"),
                                           channel) == QLatin1String("1");
    s.items.dayNight = DayNightItems(soft, Flag(d, QStringLiteral("VideoAnalyze")));
    s.items.exposure = ExposureItems();
    s.items.whiteBalance = WhiteBalanceItems();
    s.items.shutter = ShutterItems();
    s.items.ircutModes = IrcutItems();

    const QString& t = d.Camera_Param;
    ReadFlags(t, ParamFlags, s.values);
    ReadBars(t, ParamBars, s.values);
    for (const ChoiceKey& k : ParamChoices)
        if (const auto value = Present(t, k.key, k.object)) {
            // A value with no item selects nothing.
            const int index = k.index(*value);
            // The index must fall inside the list just filled: with a five-item list, a device
            // value of 7 gives -1, which the write loop skips.
            s.values.*k.field = index >= 0 && index < (s.items.*k.items)->size() ? index : -1;
        }
}

void ReadParamEx(const TableString& d, CameraSection& s) {
    const QString& t = d.Camera_ParamEx;
    ReadFlags(t, ParamExFlags, s.values);
    ReadBars(t, ParamExBars, s.values);
    // Without the support flag, style and its list stay unset, and the save leaves Style as it is.
    if (Flag(d, QStringLiteral("SupportCamareStyle"))) {
        s.items.styles = StyleItems();
        s.values.style = KeyValue(t, "Style");
    }
}

void ReadVideoWidget(const QString& t, CameraSection& s) {
    V& v = s.values;
    v.channelTitleName = KeyValue(t, "Name", "ChannelTitle");
    // Without a colour from the device the swatch keeps its white.
    const QString color = KeyValue(t, "FrontColor", "ChannelTitleAttribute");
    v.color = color.isEmpty() ? 0xFFFFFFu : OverlayRgb(color);
    for (const OverlayKeys& o : Overlays) {
        // A missing EncodeBlend reads as off.
        v.*o.shown = IsTrue(KeyValue(t, "EncodeBlend", o.object));
        const int index = PositionIndex(KeyValue(t, "RelativePos", o.object), o.overlay);
        if (index < 0)
            continue; // not the four numbers a position is made of: left alone
        // The list is filled only for a readable position, so an overlay without one shows no
        // list.
        s.items.*o.positions = PositionItems();
        v.*o.position = index;
    }
}

// Reads one kept section into `s`, over what it holds already.
void ReadInto(SectionId id, const TableString& d, DeviceSession& session, int channel,
              const CameraContext& context, CameraSection& s) {
    // Each case touches only its own fields, so reads of several sections add up in one
    // CameraSection; other ids change nothing.
    switch (id) {
    case SectionId::AVEncEncode:
        s.values.snapSize = KeyValue(d.AVEnc_Encode, "Resolution", "SnapFormat");
        break;
    case SectionId::AVEncEncodeStaticParam:
        s.values.profile = ProfileIndex(KeyValue(d.AVEnc_EncodeStaticParam, "Profile"));
        s.items.profiles = ProfileItems();
        break;
    case SectionId::CameraParamEx:
        ReadParamEx(d, s);
        break;
    case SectionId::CameraClearFog:
        if (const auto value = Present(d.Camera_ClearFog, "enable", nullptr))
            s.values.clearFog = IsTrue(*value);
        ReadBars(d.Camera_ClearFog, ClearFogBars, s.values);
        break;
    case SectionId::AVEncVideoWidget:
        ReadVideoWidget(d.AVEnc_VideoWidget, s);
        break;
    case SectionId::SimplifyEncode:
        ReadEncoding(d.Simplify_Encode, s);
        break;
    case SectionId::EncodeCapability:
        ReadCapability(d.Encode_Capability, context, s.items);
        break;
    case SectionId::SmartH264V2: {
        // V2 gives per-stream lists for both streams. A negative mode means the section gave none,
        // and the value stays unset.
        s.items.main.smart = s.items.extra.smart = SmartItems(true);
        const SmartChoice choice = SmartV2Choice(d.AVEnc_SmartH264V2);
        if (choice.main >= 0)
            s.values.main.smart = choice.main;
        if (choice.extra >= 0)
            s.values.extra.smart = choice.extra;
        break;
    }
    case SectionId::SmartH264:
        // One list, for the main stream.
        s.items.main.smart = SmartItems(false);
        // The old section stores on or off, kept as item 1 or 0; WriteSmart writes it back by
        // comparing with 1.
        s.values.main.smart = IsTrue(KeyValue(d.AVEnc_SmartH264, "SmartH264")) ? 1 : 0;
        break;
    case SectionId::CameraParam:
        ReadCameraParam(d, session, channel, s);
        break;
    default:
        break;
    }
}

void WriteCameraParam(QString& t, const V& v) {
    WriteFlags(t, ParamFlags, v);
    WriteBars(t, ParamBars, v);
    for (const ChoiceKey& k : ParamChoices) {
        // A list that shows no item leaves its key as the device sent it.
        const std::optional<int>& index = v.*k.field;
        // -1 marks a device value that matched no item.
        if (index && *index >= 0)
            SetKeyValue(t, k.key, QString::number(k.value(*index)), k.object);
    }
}

void WriteVideoWidget(QString& t, const V& v) {
    auto flag = [&t](const char* key, const std::optional<bool>& value, const char* object) {
        if (value)
            SetKeyValue(t, key, BoolText(*value), object);
    };
    auto position = [&t, &v](const OverlayKeys& o) {
        // Item 0 ("Не менять") and no item leave the position as it is.
        if (const std::optional<int>& index = v.*o.position)
            SetKeyValue(t, "RelativePos", PositionText(*index, o.overlay), o.object);
    };
    // The table lists the channel name first and the time second; the colour is written under the
    // channel title's object.
    const OverlayKeys& name = Overlays[0];
    const OverlayKeys& time = Overlays[1];
    if (v.channelTitleName)
        SetKeyValue(t, "Name", *v.channelTitleName, "ChannelTitle");
    flag("EncodeBlend", v.*name.shown, name.object);
    position(name);
    if (v.color)
        SetKeyValue(t, "FrontColor", FrontColorText(*v.color), name.object);
    flag("EncodeBlend", v.*time.shown, time.object);
    position(time);
}

void WriteSmart(TableString& d, const V& v) {
    // The old section takes the main stream's value only.
    if (v.main.smart)
        SetKeyValue(d.AVEnc_SmartH264, "SmartH264", BoolText(*v.main.smart == 1));
    // When neither stream was loaded, the V2 text is left untouched.
    if (!v.main.smart && !v.extra.smart)
        return;
    // A stream the device gave no mode for keeps the one its lists hold; with nothing
    // changed the lists go back as they came.
    QString& t = d.AVEnc_SmartH264V2;
    // The modes the V2 text currently holds for stream 0 (main) and stream 1 (extra).
    const int ownMain = SmartV2Mode(t, 0);
    const int ownExtra = SmartV2Mode(t, 1);
    const int main = v.main.smart.value_or(ownMain);
    const int extra = v.extra.smart.value_or(ownExtra);
    // Rewritten when both streams were loaded or a loaded value differs from the text. Example:
    // only main loaded as 2 with the text holding 2 for main leaves it as it came.
    if ((v.main.smart && v.extra.smart) || main != ownMain || extra != ownExtra) {
        SetKeyValue(t, "Smart264PlusV2", SmartPlusV2Text(main, extra));
        SetKeyValue(t, "Smart264V2", SmartV2Text(main, extra));
    }
}

void WriteEncoding(QString& t, const V& v) {
    for (const StreamFormat& f : Streams) {
        const StreamValues& stream = v.*f.values;
        // Both streams always carry the one compression the page shows.
        SetKeyValue(t, "Compression", v.compression.value_or(QString()), f.object, "Video");
        for (const auto& [key, field] : VideoKeys)
            SetKeyValue(t, key, (stream.*field).value_or(QString()), f.object, "Video");
        if (stream.video)
            SetKeyValue(t, "VideoEnable", BoolText(*stream.video), f.object);
        if (stream.audio)
            SetKeyValue(t, "AudioEnable", BoolText(*stream.audio), f.object);
    }
}

} // namespace

// Reads one section into a fresh CameraSection with the context the caller supplies.
CameraSection ReadCameraSection(SectionId id, const TableString& device, DeviceSession& session,
                                int channel, const CameraContext& context) {
    CameraSection s;
    ReadInto(id, device, session, channel, context, s);
    return s;
}

CameraSection ReadCameraPage(const TableString& device, DeviceSession& session, int channel,
                             const QString& videoFormat) {
    CameraSection page;
    CameraContext context{QString(), videoFormat};
    // Empty kept texts are skipped, so their fields stay unloaded.
    for (const SectionId id : LoadPlan(PageKind::Camera, device)) {
        if (Kept(device, id).isEmpty())
            continue;
        ReadInto(id, device, session, channel, context, page);
        // Set right after the encoding section so a capability section later in the plan sees the
        // main resolution.
        if (id == SectionId::SimplifyEncode)
            context.mainResolution = page.values.main.resolution.value_or(QString());
    }
    return page;
}

namespace {

// What the user could type goes into the device's text only when it keeps the rule: the
// overlay name quoted, the bit rates bare (digits and the decimal point).
void CheckTyped(const CameraValues& v) {
    if (v.channelTitleName)
        CheckedDeviceText(*v.channelTitleName);
    // Only digits and points pass: "4096" and "1.5" do, "4 096" throws.
    static const QRegularExpression number(QStringLiteral("^[0-9.]*$"));
    for (const StreamValues* stream : {&v.main, &v.extra})
        if (stream->bitRate && !number.match(*stream->bitRate).hasMatch())
            throw InputError(QCoreApplication::translate("CameraPage", "Неверный битрейт: «%1»")
                                 .arg(*stream->bitRate));
    // The other texts go through CheckedDeviceText; every check runs before anything is written.
    for (const std::optional<QString>* text :
         {&v.compression, &v.snapSize, &v.style, &v.main.resolution, &v.main.fps, &v.main.gop,
          &v.main.bitRateControl, &v.main.quality, &v.extra.resolution, &v.extra.fps, &v.extra.gop,
          &v.extra.bitRateControl, &v.extra.quality})
        if (*text)
            CheckedDeviceText(**text);
}

} // namespace

QList<SectionWrite> SaveCameraPage(TableString& device, const CameraValues& v, int channel) {
    // A rejected text throws here, before the copy is made or any section changes.
    CheckTyped(v);
    // Written into a copy first: a value that cannot be written changes nothing.
    TableString d = device;
    QList<SectionWrite> writes;
    // Reads the section's text after the edits above, so each Set carries the edited section;
    // sections with empty kept text send nothing.
    auto send = [&writes, &d](SectionId id, int channel) {
        if (!Kept(d, id).isEmpty())
            writes.append({SectionWrite::Kind::Set, SectionName(id, d, channel), Kept(d, id)});
    };

    if (v.snapSize)
        SetKeyValue(d.AVEnc_Encode, "Resolution", *v.snapSize, "SnapFormat");
    send(SectionId::AVEncEncode, channel);

    if (v.profile) {
        SetKeyValue(d.AVEnc_EncodeStaticParam, "Level",
                    QString::number(LevelForProfile(*v.profile)));
        // The page's profile index starts at 0 and the device's at 1: index 0 writes Profile 1,
        // with the level LevelForProfile gives for it.
        SetKeyValue(d.AVEnc_EncodeStaticParam, "Profile", QString::number(*v.profile + 1));
    }
    send(SectionId::AVEncEncodeStaticParam, channel);

    WriteVideoWidget(d.AVEnc_VideoWidget, v);
    send(SectionId::AVEncVideoWidget, channel);

    WriteSmart(d, v);
    // Both smart sections are sent when kept, since WriteSmart may have edited either.
    send(SectionId::SmartH264, channel);
    send(SectionId::SmartH264V2, channel);

    WriteEncoding(d.Simplify_Encode, v);
    send(SectionId::SimplifyEncode, channel);

    WriteCameraParam(d.Camera_Param, v);
    send(SectionId::CameraParam, channel);

    QString& ex = d.Camera_ParamEx;
    WriteFlags(ex, ParamExFlags, v);
    WriteBars(ex, ParamExBars, v);
    if (v.style)
        SetKeyValue(ex, "Style", *v.style);
    send(SectionId::CameraParamEx, 0); // cameras only, which have the one channel

    if (v.clearFog)
        SetKeyValue(d.Camera_ClearFog, "enable", BoolText(*v.clearFog));
    WriteBars(d.Camera_ClearFog, ClearFogBars, v);
    send(SectionId::CameraClearFog, channel);

    // Reached only when no write threw, so the caller's texts then match what is sent.
    device = d;
    return writes;
}
