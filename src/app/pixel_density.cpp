#include "app/pixel_density.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

/// Densities are kept to tenths: each new value means a new canvas size and new rasterisations.
double tenths(double v) { return std::round(v * 10) / 10; }

}  // namespace

PixelDensity::PixelDensity(double device, double cap) {
    if (!(device > 0)) device = 1;
    if (!(cap >= 1)) cap = 1;
    m_max = std::min(device, cap);
    m_min = std::min(1.0, m_max);
    m_value = m_max;
}

void PixelDensity::interrupted() {
    m_lastMs = -1;
    m_count = 0;
    m_settle = kSettleFrames;
}

bool PixelDensity::presented(double nowMs) {
    const double before = m_value;
    if (m_lastMs >= 0) {
        const double interval = nowMs - m_lastMs;
        if (m_settle > 0) {
            --m_settle;
        } else if (interval > 0) {
            m_intervals[m_count++] = interval;
            if (m_count == kWindow) {
                judge(nowMs);
                m_count = 0;
            }
        }
    }
    m_lastMs = nowMs;
    return m_value != before;
}

void PixelDensity::judge(double nowMs) {
    constexpr int kKept = kWindow - kOutliers;
    std::nth_element(m_intervals, m_intervals + kKept, m_intervals + kWindow);
    double sum = 0;
    for (int i = 0; i < kKept; ++i) sum += m_intervals[i];
    const double mean = sum / kKept;
    if (m_ceiling > 0 && nowMs >= m_ceilingUntilMs) m_ceiling = 0;

    if (mean > kIntervalMs * kLate) {
        m_onTime = 0;
        if (m_value <= m_min) return;
        // A frame's cost grows with its pixels, the square of the density: aim at the density
        // whose frames would fit the interval, by at least one step.
        const double aim = m_value * std::sqrt(kIntervalMs / mean);
        m_ceiling = m_value;
        m_ceilingUntilMs = nowMs + kCeilingMs;
        change(std::max(m_min, tenths(std::min(aim, m_value - kStep))));
        return;
    }
    if (mean > kIntervalMs * kOnTime) {
        m_onTime = 0;
        return;
    }
    if (++m_onTime < kOnTimeWindows || m_value >= m_max) return;
    double to = std::min(m_max, tenths(m_value + 2 * kStep));
    if (m_ceiling > 0) to = std::min(to, m_ceiling - kStep);
    if (to > m_value) change(to);
}

void PixelDensity::change(double to) {
    m_value = std::clamp(to, m_min, m_max);
    m_onTime = 0;
    m_settle = kSettleFrames;
    m_count = 0;
}

}  // namespace app
