#pragma once

#include <QtGlobal>

#include <deque>

// What the installer needs beside the bare focus value while turning the lens: the best
// value so far, how close the current one comes to it, how it went over the last half
// minute, and a warning once the lens has been turned past its sharpest point. Fed with
// the measured values and their times; no window in here.
class FocusAssistant {
public:
    struct Sample {
        qint64 ms = 0; // when it was measured, on any steady clock
        int value = 0;
    };

    static constexpr qint64 TrendMs = 30000;
    // The last values the smoothed value is the median of.
    static constexpr int SmoothCount = 3;

    // Takes the value of the picture measured at `ms` (never earlier than the last one's).
    void Take(qint64 ms, int value);
    // The peak starts again from the next value (a click on it); the trend stays.
    void ResetPeak();
    // Everything starts again (another stream, another region).
    void Clear();

    bool HasValue() const { return m_hasValue; }
    int Value() const { return m_value; }
    // The highest smoothed value since the start or the last reset.
    int Peak() const { return m_peak; }
    // The current value as a whole percentage of the peak (100 at the peak; above 100
    // while a value beats a peak the smoothing has not taken up yet); 0 without a peak.
    int SharePercent() const;
    // The values of the last TrendMs, oldest first.
    const std::deque<Sample>& Trend() const { return m_trend; }
    // The value has passed its peak and is falling: turn back.
    bool TurnedTooFar() const { return m_tooFar; }

    // How far below the peak the smoothed value must be to raise the warning, and how
    // close it must come back to clear it.
    static int RaiseMargin(int peak);
    static int ClearMargin(int peak);

private:
    int Smoothed() const;

    std::deque<Sample> m_trend;
    std::deque<int> m_recent; // the last SmoothCount values since the peak's reset
    bool m_hasValue = false;
    int m_value = 0;
    int m_peak = 0;
    bool m_tooFar = false;
    int m_below = 0; // values in a row with the smoothed value past the raise margin
};
