/*
 * Shows a focus assistant's readings in a row of widgets: current sharpness, the peak on a button,
 * the current value as a share of the peak, a trend graph, and a sign when the peak has been
 * passed. Each new value, peak reset or clear goes to the FocusAssistant first, and Show then
 * refreshes every widget from it. Take stamps values with an elapsed timer started in the
 * constructor, while TakeAt uses a given time. FocusTrendStrip repaints from a reference to the
 * bar's assistant.
 */
#include "ui/FocusAssistantBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

FocusTrendStrip::FocusTrendStrip(const FocusAssistant& assistant, QWidget* parent)
    : QWidget(parent), m_assistant(assistant) {
    setObjectName(QStringLiteral("FocusTrendStrip"));
    setFixedWidth(120);
}

void FocusTrendStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(32, 32, 32));
    const auto& trend = m_assistant.Trend();
    if (trend.empty())
        return;
    // The scale top is the larger of the peak and every sample, so no point rises above the strip.
    // A top of 0 or less draws only the background, which also avoids dividing by zero.
    int top = m_assistant.Peak();
    for (const FocusAssistant::Sample& s : trend)
        top = std::max(top, s.value);
    if (top <= 0)
        return;
    // Time runs from the right edge (now) back TrendMs to the left edge.
    const qint64 now = trend.back().ms;
    const double w = width() - 1;
    const double h = height() - 3;
    const auto x = [&](qint64 ms) {
        return w - double(now - ms) * w / double(FocusAssistant::TrendMs);
    };
    // The newest sample is at the right edge and one TrendMs older is at x = 0. A value equal to
    // top sits at y = 1 and 0 sits at 1 + h. For example, with a height of 33 and a top of 200,
    // the value 100 lands at y = 16.
    const auto y = [&](int v) { return 1 + h - double(v) * h / top; };
    if (m_assistant.Peak() > 0) {
        p.setPen(QPen(QColor(0, 200, 0), 1, Qt::DotLine));
        p.drawLine(QPointF(0, y(m_assistant.Peak())), QPointF(w, y(m_assistant.Peak())));
    }
    QPolygonF line;
    for (const FocusAssistant::Sample& s : trend)
        line << QPointF(x(s.ms), y(s.value));
    p.setRenderHint(QPainter::Antialiasing);
    // The line is red once the peak has been passed and yellow otherwise. A single sample is drawn
    // as a point, because a polyline needs two.
    p.setPen(QPen(m_assistant.TurnedTooFar() ? QColor(255, 80, 60) : QColor(255, 220, 0), 1.5));
    if (line.size() == 1)
        p.drawPoint(line.first());
    else
        p.drawPolyline(line);
}

QString FocusPeakText(const FocusAssistant& a) {
    // A dash stands in until the assistant has a value.
    return FocusAssistantBar::tr("пик %1").arg(a.HasValue() ? QString::number(a.Peak())
                                                            : QStringLiteral("—"));
}

QString FocusShareText(const FocusAssistant& a) {
    // The share is shown only when the peak is above 0, and a dash otherwise.
    return a.Peak() > 0 ? QString::number(a.SharePercent()) + u'%' : QStringLiteral("—");
}

FocusAssistantBar::FocusAssistantBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FocusAssistantBar"));
    m_clock.start();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 2, 1);
    row->setSpacing(6);
    QFont bold = font();
    bold.setBold(true);
    ValueLabel = new QLabel(this);
    ValueLabel->setObjectName(QStringLiteral("FocusValueLabel"));
    ValueLabel->setFont(bold);
    ValueLabel->setMinimumWidth(32);
    ValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ValueLabel->setToolTip(tr("Резкость сейчас"));
    PeakButton = new QPushButton(this);
    PeakButton->setObjectName(QStringLiteral("FocusPeakButton"));
    PeakButton->setFlat(true);
    PeakButton->setCursor(Qt::PointingHandCursor);
    PeakButton->setToolTip(tr("Лучшая резкость; щелчок начинает поиск заново"));
    ShareLabel = new QLabel(this);
    ShareLabel->setObjectName(QStringLiteral("FocusShareLabel"));
    ShareLabel->setMinimumWidth(36);
    ShareLabel->setToolTip(tr("Резкость сейчас в процентах от лучшей"));
    Trend = new FocusTrendStrip(m_assistant, this);
    Trend->setToolTip(tr("Резкость за последние 30 с"));
    TooFarSign = new QLabel(tr("◀ пик пройден"), this);
    TooFarSign->setObjectName(QStringLiteral("FocusTooFarSign"));
    TooFarSign->setFont(bold);
    TooFarSign->setStyleSheet(
        QStringLiteral("color: white; background: #d02010; padding: 0px 4px;"));
    TooFarSign->setToolTip(tr("Резкость прошла пик и падает: поверните объектив назад"));
    // Keeping the size while hidden stops the other widgets from shifting whenever the sign
    // appears or goes.
    QSizePolicy keep = TooFarSign->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    TooFarSign->setSizePolicy(keep);
    row->addWidget(ValueLabel);
    row->addWidget(PeakButton);
    row->addWidget(ShareLabel);
    row->addWidget(Trend);
    row->addWidget(TooFarSign);
    connect(PeakButton, &QPushButton::clicked, this, &FocusAssistantBar::ResetPeak);
    // Fills every widget from the assistant's starting state.
    Show();
}

void FocusAssistantBar::Take(int value) {
    TakeAt(m_clock.elapsed(), value);
}

void FocusAssistantBar::TakeAt(qint64 ms, int value) {
    m_assistant.Take(ms, value);
    Show();
}

void FocusAssistantBar::ResetPeak() {
    m_assistant.ResetPeak();
    Show();
}

void FocusAssistantBar::Clear() {
    m_assistant.Clear();
    Show();
}

void FocusAssistantBar::Show() {
    const QString value =
        m_assistant.HasValue() ? QString::number(m_assistant.Value()) : QStringLiteral("—");
    // Show runs on every value, so each text is set only when it changes.
    if (ValueLabel->text() != value)
        ValueLabel->setText(value);
    const QString peak = FocusPeakText(m_assistant);
    if (PeakButton->text() != peak)
        PeakButton->setText(peak);
    const QString share = FocusShareText(m_assistant);
    if (ShareLabel->text() != share)
        ShareLabel->setText(share);
    TooFarSign->setVisible(m_assistant.TurnedTooFar());
    Trend->update();
}
