#pragma once

#include "media/FocusAssistant.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QPushButton;

// The last half minute of focus values as a line, the peak as a dotted one.
class FocusTrendStrip : public QWidget {
    Q_OBJECT
public:
    FocusTrendStrip(const FocusAssistant& assistant, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const FocusAssistant& m_assistant;
};

// The focus assistant beside the focus label: the current value, the peak (a click on it
// starts the peak anew), the value as a share of the peak, the trend of the last 30 s and a
// sign once the lens has been turned past its sharpest point.
class FocusAssistantBar : public QWidget {
    Q_OBJECT
public:
    explicit FocusAssistantBar(QWidget* parent = nullptr);

    // A measured value, now or at `ms` on the bar's clock.
    void Take(int value);
    void TakeAt(qint64 ms, int value);
    void ResetPeak();
    // Another stream, region or focus session: nothing of the last one stays.
    void Clear();
    const FocusAssistant& Assistant() const { return m_assistant; }

    QLabel* ValueLabel;
    QPushButton* PeakButton;
    QLabel* ShareLabel;
    FocusTrendStrip* Trend;
    QLabel* TooFarSign;

private:
    void Show();

    FocusAssistant m_assistant;
    QElapsedTimer m_clock;
};

// "пик 140" for the peak button; a dash before any value.
QString FocusPeakText(const FocusAssistant& a);
// "88%"; a dash before any peak.
QString FocusShareText(const FocusAssistant& a);
