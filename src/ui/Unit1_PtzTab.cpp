/*
 * Builds the PTZ page and turns presses of its buttons into start and stop requests on the open
 * session. The icons are painted in code and stored under the buttons' object names; each button
 * gets the same name, a place on the direction pad or the lens grid, and PTZDown on press and
 * PTZUp on release. The hold in progress lives in m_ptzHold, and with the press counter
 * m_ptzPresses and the PTZReleased flag it handles a release that arrives while the start request
 * is still being exchanged. Every stop goes through SendPtzStop, while EndPtzHold drops the hold
 * without sending.
 */
#include "ui/Unit1.h"

#include "events/Ptz.h"
#include "session/DeviceSession.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include <utility>

namespace {

// Icon side in pixels; each button is 8 pixels larger, 56 by 56.
constexpr int PictureSize = 48;

// An arrow pointing at `degrees` (0 is up, clockwise).
QPixmap ArrowPicture(qreal degrees) {
    QPixmap pm(PictureSize, PictureSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The arrow is drawn pointing up around the origin, so moving the origin to the centre makes
    // the rotation turn it in place: 90 points right, 225 down and to the left.
    p.translate(PictureSize / 2.0, PictureSize / 2.0);
    p.rotate(degrees);
    QPainterPath arrow;
    arrow.moveTo(0, -18);
    arrow.lineTo(14, -2);
    arrow.lineTo(5, -2);
    arrow.lineTo(5, 16);
    arrow.lineTo(-5, 16);
    arrow.lineTo(-5, -2);
    arrow.lineTo(-14, -2);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(40, 90, 160));
    return pm;
}

// A round badge with a short sign: the lens and menu buttons.
QPixmap SignPicture(const QString& sign) {
    QPixmap pm(PictureSize, PictureSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 40, 40));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    // The size follows the character count: a one-character sign such as + is drawn at 24 pixels,
    // and a translated OK, ON or OFF of two or more characters at 13.
    f.setPixelSize(sign.size() > 1 ? 13 : 24);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, sign);
    return pm;
}

} // namespace

void TForm1::BuildPtzTab() {
    // Keyed by object name: the loop below fetches each icon under the name it gives the button,
    // and value() yields an empty pixmap for a name not listed here.
    ImageList1 = {
        {QStringLiteral("PTZ_DirectionUp"), ArrowPicture(0)},
        {QStringLiteral("PTZ_DirectionRightUp"), ArrowPicture(45)},
        {QStringLiteral("PTZ_DirectionRight"), ArrowPicture(90)},
        {QStringLiteral("PTZ_DirectionRightDown"), ArrowPicture(135)},
        {QStringLiteral("PTZ_DirectionDown"), ArrowPicture(180)},
        {QStringLiteral("PTZ_DirectionLeftDown"), ArrowPicture(225)},
        {QStringLiteral("PTZ_DirectionLeft"), ArrowPicture(270)},
        {QStringLiteral("PTZ_DirectionLeftUp"), ArrowPicture(315)},
        {QStringLiteral("PTZ_Menu"), SignPicture(PtzPageText::tr("OK"))},
        {QStringLiteral("PTZ_ZoomTile"), SignPicture(QStringLiteral("+"))},
        {QStringLiteral("PTZ_ZoomWide"), SignPicture(QStringLiteral("−"))},
        {QStringLiteral("PTZ_FocusFar"), SignPicture(QStringLiteral("+"))},
        {QStringLiteral("PTZ_FocusNear"), SignPicture(QStringLiteral("−"))},
        {QStringLiteral("PTZ_IrisLarge"), SignPicture(QStringLiteral("+"))},
        {QStringLiteral("PTZ_IrisSmall"), SignPicture(QStringLiteral("−"))},
        {QStringLiteral("PTZ_AutoPanOn"), SignPicture(PtzPageText::tr("ON"))},
        {QStringLiteral("PTZ_AutoPanOff"), SignPicture(PtzPageText::tr("OFF"))},
    };
    // Filled in the order of PtzButtonNames, so names[i] and buttons[i] must name the same button.
    QPushButton** const buttons[] = {
        &PTZ_DirectionUp,       &PTZ_DirectionDown,      &PTZ_DirectionLeft,
        &PTZ_DirectionRight,    &PTZ_DirectionLeftUp,    &PTZ_DirectionRightUp,
        &PTZ_DirectionLeftDown, &PTZ_DirectionRightDown, &PTZ_Menu,
        &PTZ_ZoomTile,          &PTZ_ZoomWide,           &PTZ_FocusFar,
        &PTZ_FocusNear,         &PTZ_IrisLarge,          &PTZ_IrisSmall,
        &PTZ_AutoPanOn,         &PTZ_AutoPanOff};
    const QStringList names = PtzButtonNames();
    for (int i = 0; i < names.size(); ++i) {
        // The object name is what PTZDown later turns into a command.
        auto* b = PushButton(qPrintable(names[i]), QString());
        b->setIcon(ImageList1.value(names[i]));
        b->setIconSize(QSize(PictureSize, PictureSize));
        b->setFixedSize(PictureSize + 8, PictureSize + 8);
        *buttons[i] = b;
    }
    PTZ_Spare = PushButton("PTZ_Spare", QString());

    auto* page = new QVBoxLayout(TabSheet5);
    page->setContentsMargins(12, 12, 12, 12);
    auto* pad = new QGridLayout;
    pad->setSpacing(2);
    pad->addWidget(PTZ_DirectionLeftUp, 0, 0);
    pad->addWidget(PTZ_DirectionUp, 0, 1);
    pad->addWidget(PTZ_DirectionRightUp, 0, 2);
    pad->addWidget(PTZ_DirectionLeft, 1, 0);
    pad->addWidget(PTZ_Menu, 1, 1);
    pad->addWidget(PTZ_DirectionRight, 1, 2);
    pad->addWidget(PTZ_DirectionLeftDown, 2, 0);
    pad->addWidget(PTZ_DirectionDown, 2, 1);
    pad->addWidget(PTZ_DirectionRightDown, 2, 2);
    auto* top = new QHBoxLayout;
    top->addLayout(pad);
    top->addSpacing(24);

    auto* lens = new QGridLayout;
    lens->setSpacing(4);
    const std::pair<const char*, std::pair<QPushButton*, QPushButton*>> rows[] = {
        {QT_TRANSLATE_NOOP("PtzPage", "Zoom"), {PTZ_ZoomTile, PTZ_ZoomWide}},
        {QT_TRANSLATE_NOOP("PtzPage", "Focusing"), {PTZ_FocusFar, PTZ_FocusNear}},
        {QT_TRANSLATE_NOOP("PtzPage", "Aperture"), {PTZ_IrisLarge, PTZ_IrisSmall}},
        {QT_TRANSLATE_NOOP("PtzPage", "Panorama"), {PTZ_AutoPanOn, PTZ_AutoPanOff}}};
    int r = 0;
    // Here buttons is each row's pair, which shadows the array of the same name above.
    for (const auto& [caption, buttons] : rows) {
        // The captions are only marked for translation above and are translated here, when each
        // label is made.
        auto* label = new QLabel(PtzPageText::tr(caption));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(70);
        lens->addWidget(buttons.first, r, 0);
        lens->addWidget(label, r, 1);
        lens->addWidget(buttons.second, r, 2);
        ++r;
    }
    top->addLayout(lens);
    top->addStretch(1);
    page->addLayout(top);
    page->addSpacing(12);

    ReversPTZ = Named<QCheckBox>("ReversPTZ", PtzPageText::tr("Reverse directions"));
    page->addWidget(ReversPTZ);
    StepLabel = Named<QLabel>("StepLabel", PtzPageText::tr("Step: %1").arg(5));
    PTZStepTrackBar = Named<QSlider>("PTZStepTrackBar", Qt::Horizontal);
    PTZStepTrackBar->setRange(1, 10);
    PTZStepTrackBar->setValue(5);
    PTZStepTrackBar->setTickPosition(QSlider::TicksBelow);
    PTZStepTrackBar->setTickInterval(1);
    PTZStepTrackBar->setFixedWidth(200);
    page->addWidget(StepLabel);
    page->addWidget(PTZStepTrackBar);
    page->addStretch(1);

    // Has the press and release handlers but no command; kept off the page.
    PTZ_Spare->setParent(TabSheet5);
    // It stays a child of the page, so the search below still finds it and connects its handlers.
    PTZ_Spare->setGeometry(-100, -100, 10, 10);
    PTZ_Spare->hide();

    // Every push button on the page, the spare included, is wired the same way; the press handler
    // receives the button so it can find its command.
    for (QPushButton* b : TabSheet5->findChildren<QPushButton*>()) {
        connect(b, &QPushButton::pressed, this, [this, b] { PTZDown(b); });
        connect(b, &QPushButton::released, this, &TForm1::PTZUp);
    }
    connect(PTZStepTrackBar, &QSlider::valueChanged, this, &TForm1::TrackBarChange);
    // While the thumb is dragged its position shows in a tip below it.
    connect(PTZStepTrackBar, &QSlider::sliderMoved, this, [this](int position) {
        QSlider* const s = PTZStepTrackBar;
        // Converts the dragged value to a pixel offset along the slider: with the range 1 to 10
        // and the width of 200, position 5 maps to about 89.
        const int x =
            QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), position, s->width());
        QToolTip::showText(s->mapToGlobal(QPoint(x, s->height())), QString::number(position), s);
    });
}

void TForm1::PTZDown(QPushButton* button) {
    // A hold still there (its release came while its start request was under way) ends
    // before another begins.
    if (m_ptzHold)
        SendPtzStop();
    // Cleared before the session and command checks, so a release from an earlier press does not
    // count for this one.
    PTZReleased = false;
    if (!SessionOpen())
        return;
    const QString command = PtzCommand(button->objectName(), ReversPTZ->isChecked());
    // An empty command, as for the spare button, leaves no hold behind.
    if (command.isEmpty())
        return;
    // Each press gets its own number; after the blocking send a different number means a later
    // press has replaced this hold.
    const quint64 press = ++m_ptzPresses;
    // Stored before the request so that a release arriving during the exchange finds it.
    m_ptzHold = PtzHold{command, ChannelIndex(), PTZStepTrackBar->value()};
    try {
        // The exchange lets the window's events run at its end: the release may come in it.
        SendPtz(*Session, command, m_ptzHold->channel, m_ptzHold->step, true);
    } catch (const std::exception& e) {
        // The hold is cleared only if it is still this press's own.
        if (press == m_ptzPresses)
            m_ptzHold.reset();
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
        return;
    }
    // A later press, or the session's end, has taken the hold over meanwhile.
    if (press != m_ptzPresses || !m_ptzHold)
        return;
    // From here a release sends the stop itself through PTZUp.
    m_ptzHold->starting = false;
    // The release came during the start request, which PTZUp left alone, so the stop goes out now.
    if (PTZReleased)
        SendPtzStop();
}

void TForm1::PTZUp() {
    PTZReleased = true;
    // During the start request the press sends the stop itself once the start is done.
    if (m_ptzHold && !m_ptzHold->starting)
        SendPtzStop();
}

void TForm1::SendPtzStop() {
    // Taking the hold out first means a nested call, or a second release, finds nothing and sends
    // no second stop.
    const std::optional<PtzHold> hold = std::exchange(m_ptzHold, std::nullopt);
    if (!hold || !SessionOpen())
        return;
    try {
        // The stop repeats the command, channel and step stored at the press, not the current
        // state of the controls.
        const QString ret = SendPtz(*Session, hold->command, hold->channel, hold->step, false);
        LogStatusBar(PtzResultText(hold->command, ret));
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}

void TForm1::EndPtzHold() {
    // Drops the hold without sending anything, as the disconnect handler does.
    m_ptzHold.reset();
}
