#include "media/FocusAssistant.h"

#include <algorithm>
#include <vector>

// The "turned too far" rule. The value of single pictures is noisy (the scene moves, the
// encoder's quality swings from key frame to key frame), so no rule looks at one value:
//  - every value is smoothed as the median of the last three since the reset, which a
//    single outlier, up or down, does not move;
//  - the peak is the highest smoothed value, so one lucky picture cannot set a peak that
//    nothing afterwards reaches;
//  - the warning is raised when the smoothed value has stayed below the peak by more than
//    the raise margin (the larger of 3 and 8 % of the peak) for three values in a row, so
//    the value has fallen clearly and stays fallen (two bad pictures in a row give at most
//    two such values); on a falling lens it shows three or four pictures measured after
//    the fall began;
//  - it is cleared only when the smoothed value comes back within the clear margin (the
//    larger of 1 and 3 % of the peak), or when the peak is reset: between the two margins
//    the sign keeps its state, so a value hovering at one margin does not make it flicker.
// A new peak always clears it, since the smoothed value then equals the peak.

namespace {
constexpr int RaiseAfter = 3;
} // namespace

int FocusAssistant::RaiseMargin(int peak) {
    return std::max(3, peak * 8 / 100);
}

int FocusAssistant::ClearMargin(int peak) {
    return std::max(1, peak * 3 / 100);
}

int FocusAssistant::Smoothed() const {
    std::vector<int> v(m_recent.begin(), m_recent.end());
    const auto mid = v.begin() + qsizetype(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

void FocusAssistant::Take(qint64 ms, int value) {
    m_hasValue = true;
    m_value = value;
    m_trend.push_back({ms, value});
    while (!m_trend.empty() && m_trend.front().ms < ms - TrendMs)
        m_trend.pop_front();

    m_recent.push_back(value);
    if (m_recent.size() > size_t(SmoothCount))
        m_recent.pop_front();
    const int smooth = Smoothed();
    m_peak = std::max(m_peak, smooth);
    if (m_peak - smooth > RaiseMargin(m_peak))
        ++m_below;
    else
        m_below = 0;
    if (m_below >= RaiseAfter)
        m_tooFar = true;
    else if (m_peak - smooth <= ClearMargin(m_peak))
        m_tooFar = false;
}

void FocusAssistant::ResetPeak() {
    m_recent.clear();
    m_peak = 0;
    m_tooFar = false;
    m_below = 0;
}

void FocusAssistant::Clear() {
    ResetPeak();
    m_trend.clear();
    m_hasValue = false;
    m_value = 0;
}

int FocusAssistant::SharePercent() const {
    return m_peak > 0 ? int(qint64(m_value) * 100 / m_peak) : 0;
}
