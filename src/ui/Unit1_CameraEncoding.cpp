#include "Unit1.h"

#include "CameraValues.h"
#include "Unit1_CameraHelpers.h"

#include <QCheckBox>
#include <QComboBox>

#include <array>

using namespace camera;

namespace {

// The controls of one stream and the keys they show, under "Video" of the stream's object.
struct Stream {
    const char* format;
    std::pair<const char*, QComboBox*> video[6];
    QCheckBox* videoEnable;
    QCheckBox* audioEnable;
};

std::array<Stream, 2> Streams(const TForm1& f) {
    return {Stream{"MainFormat",
                   {{"Resolution", f.MainResolution},
                    {"FPS", f.MainFPS},
                    {"GOP", f.MainGOP},
                    {"BitRate", f.MainBitRate},
                    {"BitRateControl", f.MainBitRateControl},
                    {"Quality", f.MainQuality}},
                   f.MainVideo,
                   f.MainAudio},
            Stream{"ExtraFormat",
                   {{"Resolution", f.ExtraResolution},
                    {"FPS", f.ExtraFPS},
                    {"GOP", f.ExtraGOP},
                    {"BitRate", f.ExtraBitRate},
                    {"BitRateControl", f.ExtraBitRateControl},
                    {"Quality", f.ExtraQuality}},
                   f.ExtraVideo,
                   f.ExtraAudio}};
}

} // namespace

// ---- Filling from the loaded sections --------------------------------------------------

void TForm1::FillSnapFormat() {
    ShowText(SnapSize, Key(SessionDevice().AVEnc_Encode, "Resolution", "SnapFormat"));
}

void TForm1::FillProfile() {
    const int index = ProfileIndex(Key(SessionDevice().AVEnc_EncodeStaticParam, "Profile"));
    ReplaceItems(ProfileEncode, ProfileItems());
    ShowIndex(ProfileEncode, index);
}

void TForm1::FillEncoding() {
    const QString& t = SessionDevice().Simplify_Encode;
    for (QComboBox* c : {MainGOP, ExtraGOP})
        ReplaceItems(c, NumberItems(1, 12));
    for (QComboBox* c : {MainBitRateControl, ExtraBitRateControl})
        ReplaceItems(c, {QStringLiteral("CBR"), QStringLiteral("VBR")});
    for (QComboBox* c : {MainQuality, ExtraQuality})
        ReplaceItems(c, NumberItems(1, 6));

    // The sub-stream's compression is not shown: the main one serves both.
    ShowText(MainCompression, Key(t, "Compression", "MainFormat", "Video"));
    for (const Stream& s : Streams(*this)) {
        for (const auto& [key, list] : s.video)
            ShowText(list, Key(t, key, s.format, "Video"));
        ShowCheck(s.videoEnable, Key(t, "VideoEnable", s.format) == QLatin1String("true"));
        ShowCheck(s.audioEnable, Key(t, "AudioEnable", s.format) == QLatin1String("true"));
    }
}

void TForm1::FillCapability() {
    // The sub-stream sizes follow the main stream's size that the encoding section set.
    const CapabilityLists lists =
        CapabilityListsFrom(SessionDevice().Encode_Capability, MainResolution->currentText(),
                            ResolutionNames, CompressionNames);
    ReplaceItems(SnapSize, lists.snapSizes);
    ReplaceItems(ExtraResolution, lists.extraResolutions);
    ReplaceItems(MainResolution, lists.mainResolutions);
    ReplaceItems(MainCompression, lists.compressions);
    ReplaceItems(MainBitRate, MainBitRateItems());
    ReplaceItems(ExtraBitRate, ExtraBitRateItems());
    const QStringList rates = FrameRateItems(VideoFormat->currentText());
    ReplaceItems(MainFPS, rates);
    ReplaceItems(ExtraFPS, rates);
}

void TForm1::FillSmartV2() {
    const SmartChoice choice = SmartV2Choice(SessionDevice().AVEnc_SmartH264V2);
    for (QComboBox* c : {SmartH264_1, SmartH264_2}) {
        ReplaceItems(c, SmartItems(true));
        Unselect(c);
    }
    if (choice.main >= 0)
        ShowIndex(SmartH264_1, choice.main);
    if (choice.extra >= 0)
        ShowIndex(SmartH264_2, choice.extra);
}

void TForm1::FillSmartV1() {
    ReplaceItems(SmartH264_1, SmartItems(false));
    const bool smart = Key(SessionDevice().AVEnc_SmartH264, "SmartH264") == QLatin1String("true");
    ShowIndex(SmartH264_1, smart ? 1 : 0);
}

// ---- Saving ----------------------------------------------------------------------------

void TForm1::SaveSnapFormat(QList<SectionWrite>& writes) {
    QString& t = SessionDevice().AVEnc_Encode;
    if (t.isEmpty())
        return;
    Set(t, "Resolution", SnapSize->currentText(), "SnapFormat");
    writes.append({SectionWrite::Kind::Set, QStringLiteral("AVEnc.Encode"), t});
}

void TForm1::SaveProfile(QList<SectionWrite>& writes) {
    QString& t = SessionDevice().AVEnc_EncodeStaticParam;
    if (t.isEmpty())
        return;
    const int index = ProfileEncode->currentIndex();
    Set(t, "Level", QString::number(LevelForProfile(index)));
    Set(t, "Profile", QString::number(index + 1));
    writes.append({SectionWrite::Kind::Set, QStringLiteral("AVEnc.EncodeStaticParam"), t});
}

void TForm1::SaveSmart(QList<SectionWrite>& writes) {
    TableString& d = SessionDevice();
    if (!d.AVEnc_SmartH264.isEmpty()) {
        Set(d.AVEnc_SmartH264, "SmartH264", BoolText(SmartH264_1->currentIndex() == 1));
        writes.append({SectionWrite::Kind::Set,
                       SectionName(SectionId::SmartH264, d, ChannelIndex()), d.AVEnc_SmartH264});
    }
    if (!d.AVEnc_SmartH264V2.isEmpty()) {
        // Lists that did not get both streams' modes from the device would write modes
        // nobody chose: the device's own lists then go back as they came.
        if (SmartH264_1->isEnabled() && SmartH264_2->isEnabled()) {
            const int main = SmartH264_1->currentIndex();
            const int extra = SmartH264_2->currentIndex();
            Set(d.AVEnc_SmartH264V2, "Smart264PlusV2", SmartPlusV2Text(main, extra));
            Set(d.AVEnc_SmartH264V2, "Smart264V2", SmartV2Text(main, extra));
        }
        writes.append({SectionWrite::Kind::Set,
                       SectionName(SectionId::SmartH264V2, d, ChannelIndex()),
                       d.AVEnc_SmartH264V2});
    }
}

void TForm1::SaveEncoding(QList<SectionWrite>& writes) {
    TableString& d = SessionDevice();
    QString& t = d.Simplify_Encode;
    if (t.isEmpty())
        return;
    for (const Stream& s : Streams(*this)) {
        // Both streams always carry the one compression the page shows.
        Set(t, "Compression", MainCompression->currentText(), s.format, "Video");
        for (const auto& [key, list] : s.video)
            Set(t, key, list->currentText(), s.format, "Video");
        Set(t, "VideoEnable", BoolText(s.videoEnable->isChecked()), s.format);
        Set(t, "AudioEnable", BoolText(s.audioEnable->isChecked()), s.format);
    }
    writes.append(
        {SectionWrite::Kind::Set, SectionName(SectionId::SimplifyEncode, d, ChannelIndex()), t});
}
