#include "platform/sdl/turn_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sdl {

namespace {

// The round, in frames: waits upright, turns, hops as it lands, rests sideways, turns back.
constexpr double kWait = 36, kTurn = 42, kHop = 18, kRest = 54, kBack = 30;
static_assert(kWait + kTurn + kHop + kRest + kBack == kTurnCycleFrames);
// The pictures' own shapes (turn_phone.svg, turn_arrow.svg).
constexpr float kPhoneAspect = 1000.0f / 560.0f, kArrowAspect = 280.0f / 210.0f;

double smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

}  // namespace

TurnPose turnPose(std::int64_t tick, const engine::Vector2& screen) {
    const double t = static_cast<double>(((tick % kTurnCycleFrames) + kTurnCycleFrames) % kTurnCycleFrames);
    double angle = 90, hop = 0, arrow = 0;
    if (t < kWait) {
        arrow = smooth(t / 12);
    } else if (t < kWait + kTurn) {
        const double k = (t - kWait) / kTurn;
        angle = 90 * (1 - smooth(k));
        arrow = 1 - smooth((k - 0.5) * 2);
    } else if (t < kWait + kTurn + kHop) {
        angle = 0;
        hop = std::sin((t - kWait - kTurn) / kHop * std::numbers::pi);
    } else if (t < kWait + kTurn + kHop + kRest) {
        angle = 0;
    } else {
        angle = 90 * smooth((t - kWait - kTurn - kHop - kRest) / kBack);
    }
    TurnPose p;
    // The phone's long side fits the view's width when it lies sideways and most of its
    // height when it stands, with room above for the arrow.
    const float longSide = std::min(screen.x * 0.78f, screen.y * 0.5f);
    p.phoneWidth = longSide;
    p.phoneHeight = longSide / kPhoneAspect;
    p.angle = static_cast<float>(angle);
    const float centreY = screen.y * 0.56f;
    p.phoneCentre = {screen.x / 2, centreY - static_cast<float>(hop) * longSide * 0.08f};
    p.arrowWidth = std::min(screen.x * 0.36f, longSide * 0.45f);
    p.arrowHeight = p.arrowWidth / kArrowAspect;
    p.arrowCentre = {screen.x / 2, centreY - longSide / 2 - p.arrowHeight * 0.7f};
    p.arrowAlpha = static_cast<float>(arrow);
    return p;
}

}  // namespace sdl
