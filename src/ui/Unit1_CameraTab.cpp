/*
 * Builds the Camera page and wires up its controls' reactions. The page is a scrolling grid of
 * four groups: stream encoding, shared format, overlays and picture. Signal connections and event
 * hooks then tie each slider to its caption and make the colour swatch clickable. ResetCameraPage
 * empties and disables the controls, ShowCameraValues and CameraShown pass the section through the
 * encoding half and then the image half, and the change handlers keep captions, bit-rate control
 * and stream choice in step with the user's edits.
 */
#include "ui/Unit1.h"

#include "discovery/DeviceListModel.h"
#include "pages/CameraPage.h"
#include "ui/KeyFilters.h"
#include "ui/PageControls.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <functional>

namespace {

// Hands the watched widget's events to a function first; it returns true for an event
// it has dealt with.
class EventHook : public QObject {
public:
    // The hook object is a child of the watched widget, so it is deleted with that widget.
    EventHook(QWidget* watched, std::function<bool(QEvent*)> hook)
        : QObject(watched), m_hook(std::move(hook)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An event the hook leaves goes to the base filter, which lets it through.
        return m_hook(event) || QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> m_hook;
};

// A list the loader fills; `chars` is the width it needs in characters.
QComboBox* CameraList(const char* name, int chars) {
    QComboBox* c = PickList(name);
    // The list's width follows `chars` characters plus icon room, not its longest item, so long
    // loaded items do not widen the page.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(chars);
    return c;
}

// A bit-rate list: chosen from its items or typed in digits.
QComboBox* BitRateList(const char* name) {
    auto* c = Named<QComboBox>(name);
    // Editable so that a rate not among the items can be typed; NoInsert keeps typed rates out of
    // the item list.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr); // a typed 1024 must not become 10240
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(4);
    // The box and the line edit it holds once editable both get the filter.
    InstallDigitKeyFilter(c);
    InstallDigitKeyFilter(c->lineEdit());
    return c;
}

// A grid with the page's tight spacing, inside `parent` when given.
QGridLayout* TightGrid(QWidget* parent = nullptr) {
    auto* grid = new QGridLayout(parent);
    // Only a grid that is a widget's own layout gets these margins; a nested grid does not.
    if (parent)
        grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    return grid;
}

QLabel* Heading(const QString& text) {
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QVBoxLayout* Above(QWidget* control, const QString& caption) {
    // Stacks a caption over its control, 1 pixel apart.
    auto* box = new QVBoxLayout;
    box->setSpacing(1);
    box->addWidget(CaptionFor(control, caption));
    box->addWidget(control);
    return box;
}

} // namespace

void TForm1::BuildCameraTab() {
    auto* outer = new QVBoxLayout(TabSheet2);
    outer->setContentsMargins(0, 0, 0, 0);
    // Small screens scroll; at the window's normal size everything shows.
    auto* scroll = Named<QScrollArea>("CameraScrollArea");
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable content follows the view's width; with horizontal scrolling off, the page only
    // scrolls up and down.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("CameraPage"));
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // The streams on the left; their common format and the overlays on the right; the
    // picture below.
    auto* page = new QGridLayout(content);
    page->setContentsMargins(6, 4, 6, 4);
    page->setSpacing(4);
    // Encoding spans rows 0 and 1 of column 0, format and overlay stack in column 1, the picture
    // spans both columns in row 2, and the empty row 3 takes the spare height.
    page->addWidget(BuildEncodingGroup(), 0, 0, 2, 1);
    page->addWidget(BuildFormatGroup(), 0, 1);
    page->addWidget(BuildOverlayGroup(), 1, 1);
    page->addWidget(BuildImageGroup(), 2, 0, 1, 2);
    page->setRowStretch(3, 1);
    page->setColumnStretch(1, 1);

    // Both smart lists share one handler, which looks at both lists itself. activated fires only
    // on a user's choice, not when the loader sets an index.
    connect(SmartH264_1, &QComboBox::activated, this, &TForm1::SmartH264_1Change);
    connect(SmartH264_2, &QComboBox::activated, this, &TForm1::SmartH264_1Change);
    // Bars are found by the names CameraTrackBars lists, so those names must match the object
    // names given in BuildImageGroup.
    for (const TrackBarDef& t : CameraTrackBars()) {
        auto* bar = findChild<QSlider*>(QString::fromLatin1(t.name));
        // valueChanged also fires when code sets a value, so captions follow loaded and reset
        // positions too.
        connect(bar, &QSlider::valueChanged, this, &TForm1::TrackBarChange);
        // A label that shows a bar's position looks as loaded as the bar; the check boxes
        // among the captions are loaded values of their own.
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(t.caption)))
            new EventHook(bar, [bar, label](QEvent* e) {
                // EnabledChange also arrives when a parent's state changes the bar's, so the label
                // tracks that as well. Returning false lets the bar handle the event as usual.
                if (e->type() == QEvent::EnabledChange)
                    label->setEnabled(bar->isEnabled());
                return false;
            });
    }
    // A left-button release opens the colour choice and stops there; every other event passes
    // through untouched.
    new EventHook(ColorPanel, [this](QEvent* e) {
        if (e->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
            return false;
        ColorPanelClick();
        return true;
    });
}

QWidget* TForm1::BuildEncodingGroup() {
    auto* group = Named<QGroupBox>("EncodingGroupBox", CameraPageText::tr(" Encoding "));
    auto* grid = TightGrid(group);

    MainResolution = CameraList("MainResolution", 4);
    ExtraResolution = CameraList("ExtraResolution", 4);
    MainFPS = CameraList("MainFPS", 4);
    ExtraFPS = CameraList("ExtraFPS", 4);
    MainGOP = CameraList("MainGOP", 4);
    ExtraGOP = CameraList("ExtraGOP", 4);
    MainBitRate = BitRateList("MainBitRate");
    ExtraBitRate = BitRateList("ExtraBitRate");
    MainBitRateControl = CameraList("MainBitRateControl", 4);
    ExtraBitRateControl = CameraList("ExtraBitRateControl", 4);
    MainQuality = CameraList("MainQuality", 4);
    ExtraQuality = CameraList("ExtraQuality", 4);
    SmartH264_1 = CameraList("SmartH264_1", 4);
    SmartH264_2 = CameraList("SmartH264_2", 4);
    MainVideo = Named<QCheckBox>("MainVideo", CameraPageText::tr("Video"));
    MainAudio = Named<QCheckBox>("MainAudio", CameraPageText::tr("Audio"));
    ExtraVideo = Named<QCheckBox>("ExtraVideo", CameraPageText::tr("Video"));
    ExtraAudio = Named<QCheckBox>("ExtraAudio", CameraPageText::tr("Audio"));

    // Row 0 heads the two value columns; column 0 is left for the captions.
    grid->addWidget(Heading(CameraPageText::tr("Main")), 0, 1);
    grid->addWidget(Heading(CameraPageText::tr("Sub")), 0, 2);
    struct Row {
        QComboBox* main;
        QComboBox* sub;
        const char* caption;
    };
    const Row rows[] = {
        {MainResolution, ExtraResolution, QT_TRANSLATE_NOOP("CameraPage", "Size")},
        {MainFPS, ExtraFPS, QT_TRANSLATE_NOOP("CameraPage", "Frames/sec")},
        {MainGOP, ExtraGOP, QT_TRANSLATE_NOOP("CameraPage", "Interval")},
        {MainBitRate, ExtraBitRate, QT_TRANSLATE_NOOP("CameraPage", "Bitrate")},
        {MainBitRateControl, ExtraBitRateControl, QT_TRANSLATE_NOOP("CameraPage", "Bitrate type")},
        {MainQuality, ExtraQuality, QT_TRANSLATE_NOOP("CameraPage", "Quality")},
        {SmartH264_1, SmartH264_2, QT_TRANSLATE_NOOP("CameraPage", "Smart")}};
    // Seven list rows start at row 1, so r ends at 8. Video takes row 8, audio row 9, and the
    // stretch row 10.
    int r = 1;
    for (const Row& row : rows) {
        // AddLabelled places the caption and the main list starting at column 0; the sub list goes
        // in column 2, under the Sub heading.
        AddLabelled(grid, r, 0, row.main, CameraPageText::tr(row.caption));
        grid->addWidget(row.sub, r, 2);
        ++r;
    }
    grid->addWidget(MainVideo, r, 1);
    grid->addWidget(ExtraVideo, r, 2);
    grid->addWidget(MainAudio, r + 1, 1);
    grid->addWidget(ExtraAudio, r + 1, 2);
    // Both stream columns share the spare width equally.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(r + 2, 1);
    return group;
}

QWidget* TForm1::BuildFormatGroup() {
    // One compression for both streams, the H.264 profile and the snapshot size.
    auto* group = Named<QGroupBox>("FormatGroupBox", CameraPageText::tr(" Format "));
    auto* grid = TightGrid(group);
    MainCompression = CameraList("MainCompression", 4);
    ProfileEncode = CameraList("ProfileEncode", 4);
    SnapSize = CameraList("SnapSize", 4);
    AddLabelled(grid, 0, 0, MainCompression, CameraPageText::tr("Compression"));
    AddLabelled(grid, 1, 0, ProfileEncode, CameraPageText::tr("Profile"));
    AddLabelled(grid, 2, 0, SnapSize, CameraPageText::tr("SNAP size"));
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget* TForm1::BuildOverlayGroup() {
    auto* group = Named<QGroupBox>("OverlayGroupBox", CameraPageText::tr(" Overlay "));
    auto* grid = TightGrid(group);

    ChannelTitle = Named<QCheckBox>("ChannelTitle", CameraPageText::tr("Channel name"));
    ChannelTitleName = Named<QLineEdit>("ChannelTitleName");
    // The name goes into the device's text between quotes, which it cannot escape.
    RefuseQuoteBreakers(ChannelTitleName);
    TimeTitle = Named<QCheckBox>("TimeTitle", CameraPageText::tr("Time"));
    // The position lists need 7 characters, against 4 for the encoding lists.
    ChannelTitlePosition = CameraList("ChannelTitlePosition", 7);
    TimeTitlePosition = CameraList("TimeTitlePosition", 7);
    // A plain framed box whose filled background shows the colour; clicks reach ColorPanelClick
    // through the hook set in BuildCameraTab.
    ColorPanel = Named<QFrame>("ColorPanel");
    ColorPanel->setFrameShape(QFrame::Box);
    ColorPanel->setAutoFillBackground(true);
    ColorPanel->setFixedSize(40, 18);
    ColorPanel->setCursor(Qt::PointingHandCursor);

    grid->addWidget(ChannelTitle, 0, 0, 1, 2);
    grid->addWidget(ChannelTitleName, 1, 0, 1, 2);
    AddLabelled(grid, 2, 0, ChannelTitlePosition, CameraPageText::tr("Position"));
    auto* time = new QHBoxLayout;
    time->setSpacing(6);
    time->addWidget(TimeTitle);
    time->addStretch(1);
    time->addWidget(CaptionFor(ColorPanel, CameraPageText::tr("Text color")));
    time->addWidget(ColorPanel);
    grid->addLayout(time, 3, 0, 1, 2);
    AddLabelled(grid, 4, 0, TimeTitlePosition, CameraPageText::tr("Position"));
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget* TForm1::BuildImageGroup() {
    auto* group = Named<QGroupBox>("ImageGroupBox", CameraPageText::tr(" Image "));
    auto* col = new QVBoxLayout(group);
    col->setContentsMargins(6, 4, 6, 4);
    col->setSpacing(4);

    // Track bars, each with the control that shows its position on the left.
    QGridLayout* bars = TightGrid();
    // All track bars are horizontal and at least 70 pixels wide, so a narrow page does not squeeze
    // them away.
    auto slider = [](const char* name) {
        auto* s = Named<QSlider>(name, Qt::Horizontal);
        s->setMinimumWidth(70);
        return s;
    };
    ElecLevelTrackBar = slider("ElecLevelTrackBar");
    AGCTrackBar = slider("AGCTrackBar");
    DWDRTrackBar = slider("DWDRTrackBar");
    ClearFogTrackBar = slider("ClearFogTrackBar");
    DNRDayTrackBar = slider("DNRDayTrackBar");
    DNRNightTrackBar = slider("DNRNightTrackBar");
    AeSensitivityTrackBar = slider("AeSensitivityTrackBar");
    AutomaticAdjustmentTrackBar = slider("AutomaticAdjustmentTrackBar");
    DncThrTrackBar = slider("DncThrTrackBar");
    // These texts stand only until TrackBarChange rewrites a caption as its prefix followed by the
    // bar's position.
    ElecLevel = Named<QLabel>("ElecLevel", CameraPageText::tr("Brightness :0"));
    AGC = Named<QCheckBox>("AGC", CameraPageText::tr("AGC :0"));
    DWDR = Named<QCheckBox>("DWDR", CameraPageText::tr("DWDR :0"));
    ClearFog = Named<QCheckBox>("ClearFog", CameraPageText::tr("Fog :0"));
    DNRDay = Named<QLabel>("DNRDay", CameraPageText::tr("Noise day :0"));
    DNRNight = Named<QLabel>("DNRNight", CameraPageText::tr("Noise night :0"));
    AeSensitivity = Named<QLabel>("AeSensitivity", CameraPageText::tr("Sensetive:0"));
    AutomaticAdjustment = Named<QLabel>("AutomaticAdjustment", CameraPageText::tr("Smart:0"));
    DncThr = Named<QLabel>("DncThr", CameraPageText::tr("Switch:0"));
    // QWidget as the first member lets labels and check boxes mix as captions.
    const std::pair<QWidget*, QSlider*> pairs[] = {
        {ElecLevel, ElecLevelTrackBar},
        {AGC, AGCTrackBar},
        {DWDR, DWDRTrackBar},
        {ClearFog, ClearFogTrackBar},
        {DNRDay, DNRDayTrackBar},
        {DNRNight, DNRNightTrackBar},
        {AeSensitivity, AeSensitivityTrackBar},
        {AutomaticAdjustment, AutomaticAdjustmentTrackBar},
        {DncThr, DncThrTrackBar}};
    // Pair i goes to row i/2, in columns (i%2)*2 and the next one. For example, pair 8, DncThr,
    // sits alone in row 4, columns 0 and 1. The bound 9 must match the size of `pairs`.
    for (int i = 0; i < 9; ++i) {
        const int row = i / 2;
        const int column = (i % 2) * 2;
        pairs[i].first->setMinimumWidth(105);
        bars->addWidget(pairs[i].first, row, column);
        bars->addWidget(pairs[i].second, row, column + 1);
    }
    // Rows of labels as tall as rows of check boxes, so the bars line up evenly.
    for (int row = 0; row < 5; ++row)
        bars->setRowMinimumHeight(row, 22);
    // Only the slider columns 1 and 3 stretch; the captions keep their 105-pixel minimum.
    bars->setColumnStretch(1, 1);
    bars->setColumnStretch(3, 1);
    col->addLayout(bars);

    // Lists, each with its label above.
    ExposureParam = CameraList("ExposureParam", 7);
    WhiteBalance = CameraList("WhiteBalance", 7);
    EsShutter = CameraList("EsShutter", 7);
    IRCUTMode = CameraList("IRCUTMode", 7);
    DayNightColor = CameraList("DayNightColor", 7);
    Style = CameraList("Style", 7);
    QGridLayout* lists = TightGrid();
    lists->addLayout(Above(ExposureParam, CameraPageText::tr("Exposure")), 0, 0);
    lists->addLayout(Above(WhiteBalance, CameraPageText::tr("Template")), 0, 1);
    lists->addLayout(Above(EsShutter, CameraPageText::tr("Shutter")), 0, 2);
    lists->addLayout(Above(IRCUTMode, CameraPageText::tr("IRcut")), 1, 0);
    lists->addLayout(Above(DayNightColor, CameraPageText::tr("Day/Night")), 1, 1);
    lists->addLayout(Above(Style, CameraPageText::tr("Style")), 1, 2);
    for (int c = 0; c < 3; ++c)
        lists->setColumnStretch(c, 1);
    col->addLayout(lists);

    auto* checks = new QHBoxLayout;
    checks->setSpacing(6);
    ApertureMode = Named<QCheckBox>("ApertureMode", CameraPageText::tr("Aperture"));
    PictureFlip = Named<QCheckBox>("PictureFlip", CameraPageText::tr("Flip"));
    PictureMirror = Named<QCheckBox>("PictureMirror", CameraPageText::tr("Mirror"));
    RejectFlicker = Named<QCheckBox>("RejectFlicker", CameraPageText::tr("Flicker"));
    IrcutSwap = Named<QCheckBox>("IrcutSwap", CameraPageText::tr("IRcut swap"));
    BLC = Named<QCheckBox>("BLC", CameraPageText::tr("BLC"));
    for (QCheckBox* c : {ApertureMode, PictureFlip, PictureMirror, RejectFlicker, IrcutSwap, BLC})
        checks->addWidget(c);
    checks->addStretch(1);
    col->addLayout(checks);
    return group;
}

// Puts the Camera controls back to empty and disabled: lists unselected with blank text, the name
// cleared, check boxes unticked and sliders at their minimum. The Show helpers enable each control
// again as a load brings its value.
void TForm1::ResetCameraPage() {
    // The swatch reverts to white and stays disabled until ShowImageValues receives a colour.
    SetSwatchColor(ColorPanel, Qt::white);
    ColorPanel->setEnabled(false);
    for (QComboBox* c : {SnapSize,
                         MainCompression,
                         MainResolution,
                         MainFPS,
                         MainGOP,
                         MainBitRate,
                         MainBitRateControl,
                         MainQuality,
                         ExtraResolution,
                         ExtraFPS,
                         ExtraGOP,
                         ExtraBitRate,
                         ExtraBitRateControl,
                         ExtraQuality,
                         ProfileEncode,
                         SmartH264_1,
                         SmartH264_2,
                         ChannelTitlePosition,
                         TimeTitlePosition,
                         Style,
                         WhiteBalance,
                         ExposureParam,
                         EsShutter,
                         IRCUTMode,
                         DayNightColor}) {
        Unselect(c);
        c->setEnabled(false);
    }
    ChannelTitleName->clear();
    ChannelTitleName->setEnabled(false);
    for (QCheckBox* c :
         {MainVideo, ExtraVideo, MainAudio, ExtraAudio, ChannelTitle, TimeTitle, DWDR, ClearFog,
          AGC, ApertureMode, PictureFlip, PictureMirror, RejectFlicker, IrcutSwap, BLC}) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    for (const TrackBarDef& t : CameraTrackBars()) {
        auto* s = findChild<QSlider*>(QString::fromLatin1(t.name));
        // The range goes in before the value so that t.min lies within it. The value change can
        // fire valueChanged and rewrite the caption through TrackBarChange.
        s->setRange(t.min, t.max);
        s->setEnabled(false);
        s->setValue(t.min);
    }
}

void TForm1::ShowCameraValues(const CameraSection& section) {
    // Encoding goes first, then image; each half touches only its own controls.
    ShowEncodingValues(section);
    ShowImageValues(section);
}

CameraValues TForm1::CameraShown() const {
    CameraValues v;
    // The encoding half fills its fields, then the image half fills the rest of the same object.
    EncodingShown(v);
    ImageShown(v);
    return v;
}

void TForm1::TrackBarChange(int position) {
    // Serves the PTZ step bar as well as the camera bars; sender() tells them apart, so a direct
    // call with no sending slider does nothing.
    const auto* slider = qobject_cast<const QSlider*>(sender());
    if (slider && slider == PTZStepTrackBar) {
        StepLabel->setText(PtzPageText::tr("Step: %1").arg(position));
        return;
    }
    // A slider that CameraTrackBars does not name is ignored.
    const TrackBarDef* t = slider ? CameraTrackBar(slider->objectName()) : nullptr;
    if (!t)
        return;
    QWidget* caption = findChild<QWidget*>(QString::fromLatin1(t->caption));
    const QString text = CameraPageText::tr(t->prefix) + QString::number(position);
    // The caption may be a label or a check box; any other widget, or none found, keeps its text.
    if (auto* label = qobject_cast<QLabel*>(caption))
        label->setText(text);
    else if (auto* box = qobject_cast<QCheckBox*>(caption))
        box->setText(text);
}

void TForm1::SmartH264_1Change(int) {
    const int vbr = 1; // "VBR"
    // Any smart item past the first switches bit-rate control to index 1. The extra stream follows
    // the main choice while its own smart list is disabled; otherwise its own list decides.
    // Example: main at index 2 with the extra list disabled sets both controls to 1. Choosing the
    // first item changes nothing.
    if (SmartH264_1->currentIndex() > 0) {
        MainBitRateControl->setCurrentIndex(vbr);
        if (!SmartH264_2->isEnabled())
            ExtraBitRateControl->setCurrentIndex(vbr);
    }
    if (SmartH264_2->isEnabled() && SmartH264_2->currentIndex() > 0)
        ExtraBitRateControl->setCurrentIndex(vbr);
}

void TForm1::ColorPanelClick() {
    // Does nothing while the swatch is disabled, that is, before a colour is loaded. An empty
    // result from the choice keeps the current colour.
    if (!ColorPanel->isEnabled())
        return;
    if (const std::optional<QColor> chosen = prompts().Color(this, SwatchColor(ColorPanel)))
        SetSwatchColor(ColorPanel, *chosen);
}

void TForm1::ChannelChange(int) {
    // Acts only for an open session, on a row the list still holds, on a device with more than one
    // channel. It drops the channel sections, resets the Camera page and then runs
    // TCP_UpdatePages. VideoStreamChanged runs in every case.
    if (SessionOpen() && ActiveIndex < TableStrings->Count() && SessionDevice().Channel > 1) {
        ForgetChannelSections(SessionDevice());
        SetDefault(PageReset::Camera);
        TCP_UpdatePages();
    }
    VideoStreamChanged();
}

void TForm1::StreamTypeChange(int) {
    // The stream type needs no section reload, only the same stream handling as a channel change.
    VideoStreamChanged();
}
