#include "Unit1.h"

#include "CameraValues.h"
#include "DeviceSession.h"
#include "Unit1_CameraHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSlider>

using namespace camera;

namespace {

bool IsOne(const QString& value) {
    return ValueToInt(value) == 1;
}

// A key of "Camera.Param" and the control that shows it.
template <typename Control> struct Keyed {
    const char* key;
    Control* TForm1::*control;
};
// Check boxes: 1 is on.
const Keyed<QCheckBox> ParamFlags[] = {
    {"IrcutSwap", &TForm1::IrcutSwap},         {"BLCMode", &TForm1::BLC},
    {"PictureFlip", &TForm1::PictureFlip},     {"PictureMirror", &TForm1::PictureMirror},
    {"RejectFlicker", &TForm1::RejectFlicker}, {"ApertureMode", &TForm1::ApertureMode}};
// Track bars.
const Keyed<QSlider> ParamBars[] = {{"ElecLevel", &TForm1::ElecLevelTrackBar},
                                    {"Day_nfLevel", &TForm1::DNRDayTrackBar},
                                    {"Night_nfLevel", &TForm1::DNRNightTrackBar},
                                    {"AeSensitivity", &TForm1::AeSensitivityTrackBar},
                                    {"DncThr", &TForm1::DncThrTrackBar}};
// Lists whose item index is the value.
const Keyed<QComboBox> ParamChoices[] = {{"WhiteBalance", &TForm1::WhiteBalance},
                                         {"IRCUTMode", &TForm1::IRCUTMode},
                                         {"DayNightColor", &TForm1::DayNightColor}};

QColor SwatchColor(const QFrame* swatch) {
    return swatch->palette().color(QPalette::Window);
}

} // namespace

// ---- Filling from the loaded sections --------------------------------------------------

void TForm1::FillCameraParam() {
    const TableString& d = SessionDevice();
    const QString& t = d.Camera_Param;

    // The day/night modes depend on what the camera (or the recorder's channel) can do.
    const bool soft = d.Channel < 2
                          ? Flag(d, QStringLiteral("SupportSoftPhotosensitive"))
                          : ChannelAbility(*Session, QStringLiteral("SoftPhotoSensitiveMask"),
                                           ChannelIndex()) == QLatin1String("1");
    ReplaceItems(DayNightColor, DayNightItems(soft, Flag(d, QStringLiteral("VideoAnalyze"))));
    ReplaceItems(ExposureParam, ExposureItems());
    ReplaceItems(WhiteBalance, WhiteBalanceItems());
    ReplaceItems(EsShutter, ShutterItems());
    ReplaceItems(IRCUTMode, IrcutItems());

    auto present = [&t](const char* key, const char* object = nullptr) {
        return Key(t, key, object);
    };
    if (const QString v = present("Level", "ExposureParam"); !v.isEmpty())
        ShowIndex(ExposureParam, ValueToInt(v));
    for (const auto& b : ParamBars)
        if (const QString v = present(b.key); !v.isEmpty())
            ShowPosition(this->*b.control, v);
    if (const QString v = present("AutoGain", "GainParam"); !v.isEmpty())
        ShowCheck(AGC, IsOne(v));
    if (const QString v = present("Gain", "GainParam"); !v.isEmpty())
        ShowPosition(AGCTrackBar, v);
    for (const auto& f : ParamFlags)
        if (const QString v = present(f.key); !v.isEmpty())
            ShowCheck(this->*f.control, IsOne(v));
    for (const auto& c : ParamChoices)
        if (const QString v = present(c.key); !v.isEmpty())
            ShowIndex(this->*c.control, ValueToInt(v));
    if (const QString v = present("EsShutter"); !v.isEmpty())
        ShowIndex(EsShutter, ShutterIndex(v));
}

void TForm1::FillCameraParamEx() {
    const TableString& d = SessionDevice();
    const QString& t = d.Camera_ParamEx;
    if (const QString v = Key(t, "AutoGain", "BroadTrends"); !v.isEmpty())
        ShowCheck(DWDR, IsOne(v));
    if (const QString v = Key(t, "Gain", "BroadTrends"); !v.isEmpty())
        ShowPosition(DWDRTrackBar, v);
    if (Flag(d, QStringLiteral("SupportCamareStyle"))) {
        ReplaceItems(Style, StyleItems());
        ShowText(Style, Key(t, "Style"));
    }
    if (const QString v = Key(t, "AutomaticAdjustment"); !v.isEmpty())
        ShowPosition(AutomaticAdjustmentTrackBar, v);
}

void TForm1::FillClearFog() {
    const QString& t = SessionDevice().Camera_ClearFog;
    if (const QString v = Key(t, "enable"); !v.isEmpty())
        ShowCheck(ClearFog, v == QLatin1String("true"));
    if (const QString v = Key(t, "level"); !v.isEmpty())
        ShowPosition(ClearFogTrackBar, v);
}

void TForm1::FillVideoWidget() {
    const QString& t = SessionDevice().AVEnc_VideoWidget;
    ShowCheck(ChannelTitle,
              Key(t, "EncodeBlend", "ChannelTitleAttribute") == QLatin1String("true"));
    ChannelTitleName->setText(Key(t, "Name", "ChannelTitle"));
    ChannelTitleName->setEnabled(true);
    ShowCheck(TimeTitle, Key(t, "EncodeBlend", "TimeTitleAttribute") == QLatin1String("true"));

    const QString color = Key(t, "FrontColor", "ChannelTitleAttribute");
    if (!color.isEmpty()) {
        QPalette p = ColorPanel->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(OverlayRgb(color)));
        ColorPanel->setPalette(p);
    }
    ColorPanel->setEnabled(true);

    const std::pair<QComboBox*, const char*> positions[] = {
        {ChannelTitlePosition, "ChannelTitleAttribute"}, {TimeTitlePosition, "TimeTitleAttribute"}};
    for (const auto& [list, object] : positions) {
        const Overlay overlay = list == TimeTitlePosition ? Overlay::Time : Overlay::ChannelName;
        const int index = PositionIndex(Key(t, "RelativePos", object), overlay);
        if (index < 0)
            continue; // not the four numbers the positions are made of: left alone
        ReplaceItems(list, PositionItems());
        ShowIndex(list, index);
    }
}

// ---- Saving ----------------------------------------------------------------------------

void TForm1::SaveVideoWidget(QList<SectionWrite>& writes) {
    QString& t = SessionDevice().AVEnc_VideoWidget;
    if (t.isEmpty())
        return;
    auto position = [](const QComboBox* list, Overlay overlay) {
        return list->isEnabled() ? PositionText(list->currentIndex(), overlay) : QString();
    };
    Set(t, "Name", ChannelTitleName->text(), "ChannelTitle");
    Set(t, "EncodeBlend", BoolText(ChannelTitle->isChecked()), "ChannelTitleAttribute");
    Set(t, "RelativePos", position(ChannelTitlePosition, Overlay::ChannelName),
        "ChannelTitleAttribute");
    Set(t, "FrontColor", FrontColorText(SwatchColor(ColorPanel).rgb()), "ChannelTitleAttribute");
    Set(t, "EncodeBlend", BoolText(TimeTitle->isChecked()), "TimeTitleAttribute");
    Set(t, "RelativePos", position(TimeTitlePosition, Overlay::Time), "TimeTitleAttribute");
    writes.append({SectionWrite::Kind::Set, QStringLiteral("AVEnc.VideoWidget"), t});
}

void TForm1::SaveCameraParam(QList<SectionWrite>& writes) {
    TableString& d = SessionDevice();
    QString& t = d.Camera_Param;
    if (t.isEmpty())
        return;
    // A list that shows no item (the device sent a value it has no item for) leaves its
    // key as the device sent it.
    auto index = [](const QComboBox* c, int (*value)(int) = nullptr) {
        if (!c->isEnabled() || c->currentIndex() < 0)
            return QString();
        return QString::number(value ? value(c->currentIndex()) : c->currentIndex());
    };
    auto position = [](const QSlider* s) {
        return s->isEnabled() ? QString::number(s->value()) : QString();
    };
    auto digit = [](const QCheckBox* c) {
        return c->isEnabled() ? BoolDigit(c->isChecked()) : QString();
    };

    Set(t, "Level", index(ExposureParam), "ExposureParam");
    for (const auto& b : ParamBars)
        Set(t, b.key, position(this->*b.control));
    Set(t, "AutoGain", digit(AGC), "GainParam");
    Set(t, "Gain", position(AGCTrackBar), "GainParam");
    for (const auto& f : ParamFlags)
        Set(t, f.key, digit(this->*f.control));
    for (const auto& c : ParamChoices)
        Set(t, c.key, index(this->*c.control));
    Set(t, "EsShutter", index(EsShutter, ShutterValue));
    writes.append(
        {SectionWrite::Kind::Set, SectionName(SectionId::CameraParam, d, ChannelIndex()), t});
}

void TForm1::SaveCameraParamEx(QList<SectionWrite>& writes) {
    QString& t = SessionDevice().Camera_ParamEx;
    if (t.isEmpty())
        return;
    if (DWDR->isEnabled())
        Set(t, "AutoGain", BoolDigit(DWDR->isChecked()), "BroadTrends");
    if (DWDRTrackBar->isEnabled())
        Set(t, "Gain", QString::number(DWDRTrackBar->value()), "BroadTrends");
    if (Style->isEnabled())
        Set(t, "Style", Style->currentText());
    if (AutomaticAdjustmentTrackBar->isEnabled())
        Set(t, "AutomaticAdjustment", QString::number(AutomaticAdjustmentTrackBar->value()));
    // The section exists on cameras only, which have the one channel.
    writes.append({SectionWrite::Kind::Set, QStringLiteral("Camera.ParamEx.[0]"), t});
}

void TForm1::SaveClearFog(QList<SectionWrite>& writes) {
    QString& t = SessionDevice().Camera_ClearFog;
    if (t.isEmpty())
        return;
    if (ClearFog->isEnabled())
        Set(t, "enable", BoolText(ClearFog->isChecked()));
    if (ClearFogTrackBar->isEnabled())
        Set(t, "level", QString::number(ClearFogTrackBar->value()));
    writes.append({SectionWrite::Kind::Set, QStringLiteral("Camera.ClearFog"), t});
}
