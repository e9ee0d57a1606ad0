/*
 * Moves the Camera page's picture and overlay settings between a loaded camera section and the
 * page's controls. Three tables pair window controls with CameraValues fields through member
 * pointers: check boxes with flags, sliders with numbers, and index lists with both a value field
 * and an item field. With these, ShowImageValues and ImageShown run one loop per kind of control.
 * Style, the channel title name and the colour swatch are handled one by one.
 */
#include "ui/Unit1.h"

#include "pages/CameraPage.h"
#include "ui/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSlider>

namespace {

using F = TForm1;
using V = CameraValues;

// The picture's and the overlays' controls and the fields they show.
// clang-format off
const std::pair<QCheckBox* F::*, std::optional<bool> V::*> Checks[] = {
    {&F::AGC, &V::autoGain},          {&F::IrcutSwap, &V::ircutSwap},
    {&F::BLC, &V::blc},               {&F::PictureFlip, &V::flip},
    {&F::PictureMirror, &V::mirror},  {&F::RejectFlicker, &V::rejectFlicker},
    {&F::ApertureMode, &V::aperture}, {&F::DWDR, &V::dwdr},
    {&F::ClearFog, &V::clearFog},     {&F::ChannelTitle, &V::channelTitle},
    {&F::TimeTitle, &V::timeTitle}};
const std::pair<QSlider* F::*, std::optional<int> V::*> Bars[] = {
    {&F::ElecLevelTrackBar, &V::elecLevel},
    {&F::AGCTrackBar, &V::gain},
    {&F::DWDRTrackBar, &V::dwdrLevel},
    {&F::ClearFogTrackBar, &V::clearFogLevel},
    {&F::DNRDayTrackBar, &V::dnrDay},
    {&F::DNRNightTrackBar, &V::dnrNight},
    {&F::AeSensitivityTrackBar, &V::aeSensitivity},
    {&F::AutomaticAdjustmentTrackBar, &V::automaticAdjustment},
    {&F::DncThrTrackBar, &V::dncThr}};
// A list shown by index, with the CameraItems field that holds the items it offers.
struct Choice {
    QComboBox* F::*list;
    std::optional<int> V::*value;
    std::optional<QStringList> CameraItems::*items;
};
const Choice Choices[] = {
    {&F::ExposureParam, &V::exposure, &CameraItems::exposure},
    {&F::WhiteBalance, &V::whiteBalance, &CameraItems::whiteBalance},
    {&F::EsShutter, &V::shutter, &CameraItems::shutter},
    {&F::IRCUTMode, &V::ircutMode, &CameraItems::ircutModes},
    {&F::DayNightColor, &V::dayNight, &CameraItems::dayNight},
    {&F::ChannelTitlePosition, &V::channelTitlePosition, &CameraItems::channelTitlePositions},
    {&F::TimeTitlePosition, &V::timeTitlePosition, &CameraItems::timeTitlePositions}};
// clang-format on

} // namespace

void TForm1::ShowImageValues(const CameraSection& s) {
    const CameraValues& v = s.values;
    for (const Choice& c : Choices) {
        // Items go in first, so the index that follows has an item to select.
        ShowItems(this->*c.list, s.items.*c.items);
        ShowIndex(this->*c.list, v.*c.value);
    }
    // Style is shown by text rather than by index, which is why it is not among Choices.
    ShowItems(Style, s.items.styles);
    Show(Style, v.style);
    for (const auto& [box, field] : Checks)
        Show(this->*box, v.*field);
    for (const auto& [bar, field] : Bars)
        Show(this->*bar, v.*field);
    Show(ChannelTitleName, v.channelTitleName);
    // The swatch is enabled only when a colour was loaded; ImageShown reads it back only while it
    // is enabled.
    if (v.color) {
        SetSwatchColor(ColorPanel, QColor::fromRgb(*v.color));
        ColorPanel->setEnabled(true);
    }
}

void TForm1::ImageShown(CameraValues& v) const {
    for (const Choice& c : Choices)
        v.*c.value = IndexShown(this->*c.list);
    v.style = Shown(Style);
    for (const auto& [box, field] : Checks)
        v.*field = Shown(this->*box);
    for (const auto& [bar, field] : Bars)
        v.*field = Shown(this->*bar);
    v.channelTitleName = Shown(ChannelTitleName);
    if (ColorPanel->isEnabled())
        v.color = SwatchColor(ColorPanel).rgb() & 0xFFFFFFu;
}
