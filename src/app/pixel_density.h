#pragma once

namespace app {

/// How many canvas pixels the browser build draws per CSS pixel: a pixel budget. Every pixel
/// drawn costs frame time (a phone's 2.6 or 3 is 7 to 9 times the pixels of 1), so the
/// density starts at the device's, capped by the configuration, is lowered while presented
/// frames come at less than the game's rate of one a 1/60 s step, and raised again, step by
/// step, while they keep up. A density that was too slow is not tried again for a while, so it does not
/// swing up and down. Fed with the time of each presented frame; knows nothing of the browser.
class PixelDensity {
public:
    /// Frames in one judged window. The window's mean interval decides, its kOutliers longest
    /// left out: a display's frames come whole intervals apart, so a window missing one frame in
    /// four still has a median of one interval, while its rate is 0.8 of the step's. The
    /// longest are left out so that one pause (a garbage collection) lowers nothing.
    static constexpr int kWindow = 30;
    static constexpr int kOutliers = 2;
    /// Frames ignored after a change of density (every sprite is rasterised again) or a pause.
    static constexpr int kSettleFrames = 45;
    /// The interval frames should come at, milliseconds: the game's own step. A faster display
    /// gains nothing from faster presents; a frame that misses it is late on any display.
    static constexpr double kIntervalMs = 1000.0 / 60;
    /// A window is late when its mean interval is over this many intervals: under 0.91 of the
    /// step's rate.
    static constexpr double kLate = 1.1;
    /// Windows in a row on time (mean within kOnTime intervals) before a raise.
    static constexpr int kOnTimeWindows = 4;
    static constexpr double kOnTime = 1.04;
    /// How long a density found too slow stays out of reach, milliseconds.
    static constexpr double kCeilingMs = 30000;
    /// The smallest change of density, up or down.
    static constexpr double kStep = 0.1;

    /// `device` is the screen's own density (devicePixelRatio), `cap` the most allowed.
    PixelDensity(double device, double cap);

    /// The density to draw at now: between min(1, device) and min(device, cap).
    double value() const { return m_value; }
    double highest() const { return m_max; }
    /// A frame was presented at `nowMs` (a monotonic clock). True when value() changed.
    bool presented(double nowMs);
    /// The frames stopped (a hidden page, a pause): the gap to the next one is no interval.
    void interrupted();

private:
    void judge(double nowMs);
    void change(double to);

    double m_max, m_min, m_value;
    double m_lastMs = -1;
    int m_settle = kSettleFrames;
    int m_count = 0;
    double m_intervals[kWindow] = {};
    int m_onTime = 0;
    double m_ceiling = 0;  ///< a density found too slow (0: none)
    double m_ceilingUntilMs = 0;
};

}  // namespace app
