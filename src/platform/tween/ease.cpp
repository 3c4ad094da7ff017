/*
 * Turns a progress value t, nominally 0 to 1, into an eased one, with one stateless function per
 * curve. A table pairs each curve with its name: findEase searches it by name, and ease and
 * isKnownEase build on that, while easeName searches it by function. The in-out curves put an
 * accelerating half before t = 0.5 and a decelerating one after it, and both halves must give 0.5
 * where they meet or the motion would jump.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

#include "platform/tween/tween.h"

namespace tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Overshoot of the Back curves (about 10 %), as in Penner's equations.
constexpr float kBack = 1.70158f;

float inQuad(float t) { return t * t; }
float outQuad(float t) { return -t * (t - 2); }
// The second half at t = 0.75 gives -0.5 * (0.5 * -1.5 - 1) = 0.875, mirroring the first half's
// 0.125 at 0.25.
float inOutQuad(float t) { return t < 0.5f ? 2 * t * t : -0.5f * ((2 * t - 1) * (2 * t - 3) - 1); }

float inCubic(float t) { return t * t * t; }
float outCubic(float t) {
    // u runs from -1 to 0, so its cube is negative and adding 1 lifts the curve to 0..1. Even
    // powers, as in outQuart, are positive and are subtracted from 1 instead.
    const float u = t - 1;
    return u * u * u + 1;
}
float inOutCubic(float t) {
    if (t < 0.5f) return 4 * t * t * t;
    const float u = 2 * t - 2;
    return 0.5f * (u * u * u + 2);
}

float inQuart(float t) { return t * t * t * t; }
float outQuart(float t) {
    const float u = t - 1;
    return 1 - u * u * u * u;
}
float inOutQuart(float t) {
    if (t < 0.5f) return 8 * t * t * t * t;
    const float u = 2 * t - 2;
    return 1 - 0.5f * u * u * u * u;
}

float inQuint(float t) { return t * t * t * t * t; }
float outQuint(float t) {
    const float u = t - 1;
    return u * u * u * u * u + 1;
}
float inOutQuint(float t) {
    if (t < 0.5f) return 16 * t * t * t * t * t;
    const float u = 2 * t - 2;
    return 0.5f * (u * u * u * u * u + 2);
}

float inSine(float t) { return 1 - std::cos(t * kPi / 2); }
float outSine(float t) { return std::sin(t * kPi / 2); }
float inOutSine(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

// The exponential curves never reach their ends by themselves: pin them.
float inExpo(float t) { return t <= 0 ? 0 : std::exp2(10 * (t - 1)); }
// Only the far end needs pinning: at t = 0 the formula is exactly 0, but at t = 1 it stops at 1 -
// 1/1024.
float outExpo(float t) { return t >= 1 ? 1 : 1 - std::exp2(-10 * t); }
float inOutExpo(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (t < 0.5f) return 0.5f * std::exp2(20 * t - 10);
    return 1 - 0.5f * std::exp2(-20 * t + 10);
}

// max(0, ..) keeps rounding just past the ends from producing NaN.
float inCirc(float t) { return 1 - std::sqrt(std::fmax(0.0f, 1 - t * t)); }
float outCirc(float t) {
    const float u = t - 1;
    return std::sqrt(std::fmax(0.0f, 1 - u * u));
}
float inOutCirc(float t) {
    const float u = 2 * t;
    if (u < 1) return -0.5f * (std::sqrt(std::fmax(0.0f, 1 - u * u)) - 1);
    const float v = u - 2;
    return 0.5f * (std::sqrt(std::fmax(0.0f, 1 - v * v)) + 1);
}

// Dips below 0 until t passes kBack / (kBack + 1), about 0.63; at t = 0.5 it gives about -0.088.
// Callers must accept values outside 0..1.
float inBack(float t) { return t * t * ((kBack + 1) * t - kBack); }
float outBack(float t) {
    const float u = t - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}
float inOutBack(float t) {
    // Each half is scaled by 0.5, which would halve the overshoot; the larger s brings it back to
    // about 10 %.
    constexpr float s = kBack * 1.525f;
    const float u = 2 * t;
    if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
    const float v = u - 2;
    return 0.5f * (v * v * ((s + 1) * v + s) + 2);
}

// Four parabolas of equal steepness, each shifted to its own lowest point. k is 2.75 squared, so
// the first reaches 1 at t = 1 / 2.75. The offsets make the arcs meet at 1: the second is 0.5 /
// 2.75 from its centre at either end, giving 0.25 + 0.75. Changing one constant alone breaks a
// join.
float outBounce(float t) {
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}
float inBounce(float t) { return 1 - outBounce(1 - t); }
float inOutBounce(float t) { return t < 0.5f ? 0.5f * inBounce(2 * t) : 0.5f * outBounce(2 * t - 1) + 0.5f; }

// Period 0.3 (0.45 for in-out) and amplitude 1, so the phase shift is a quarter period.
float inElastic(float t) {
    // Without this the formula would start at about -0.0005 rather than 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float p = 0.3f, s = p / 4;
    const float u = t - 1;
    return -std::exp2(10 * u) * std::sin((u - s) * 2 * kPi / p);
}
float outElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float p = 0.3f, s = p / 4;
    // Passes 1 before settling: at t = 0.15 the sine is at its peak and the result is about 1.35.
    return std::exp2(-10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}
float inOutElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float p = 0.45f, s = p / 4;
    const float u = 2 * t - 1;
    // At u = 0 the sine is -1, so both branches give 0.5.
    if (u < 0) return -0.5f * std::exp2(10 * u) * std::sin((u - s) * 2 * kPi / p);
    return 0.5f * std::exp2(-10 * u) * std::sin((u - s) * 2 * kPi / p) + 1;
}

struct Named {
    std::string_view name;
    EaseFn fn;
};

// A curve can be found by name, or named from its function, only if it is listed here.
constexpr Named kCurves[] = {
    {"linear", easeLinear},
    {"easeInQuad", inQuad},
    {"easeOutQuad", outQuad},
    {"easeInOutQuad", inOutQuad},
    {"easeInCubic", inCubic},
    {"easeOutCubic", outCubic},
    {"easeInOutCubic", inOutCubic},
    {"easeInQuart", inQuart},
    {"easeOutQuart", outQuart},
    {"easeInOutQuart", inOutQuart},
    {"easeInQuint", inQuint},
    {"easeOutQuint", outQuint},
    {"easeInOutQuint", inOutQuint},
    {"easeInSine", inSine},
    {"easeOutSine", outSine},
    {"easeInOutSine", inOutSine},
    {"easeInExpo", inExpo},
    {"easeOutExpo", outExpo},
    {"easeInOutExpo", inOutExpo},
    {"easeInCirc", inCirc},
    {"easeOutCirc", outCirc},
    {"easeInOutCirc", inOutCirc},
    {"easeInBack", inBack},
    {"easeOutBack", outBack},
    {"easeInOutBack", inOutBack},
    {"easeInBounce", inBounce},
    {"easeOutBounce", outBounce},
    {"easeInOutBounce", inOutBounce},
    {"easeInElastic", inElastic},
    {"easeOutElastic", outElastic},
    {"easeInOutElastic", inOutElastic},
};

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Folds ASCII letters only, so the result does not depend on the locale; other bytes must
    // match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Does not clamp: 1.2 comes back as 1.2.
float easeLinear(float t) { return t; }

EaseFn findEase(std::string_view name) {
    for (const Named& c : kCurves)
        if (equalsIgnoreCase(c.name, name)) return c.fn;
    return nullptr;
}

// Returns the table's own spelling, whatever case the name was looked up in. A null or unlisted
// function gives an empty view.
std::string_view easeName(EaseFn fn) {
    for (const Named& c : kCurves)
        if (c.fn == fn) return c.name;
    return "";
}

// An unknown name falls back to linear without an error; isKnownEase tells the two apart. The
// table is searched on each call, so code that eases repeatedly can keep the pointer from
// findEase.
float ease(std::string_view name, float t) {
    const EaseFn fn = findEase(name);
    return fn ? fn(t) : t;
}

bool isKnownEase(std::string_view name) { return findEase(name) != nullptr; }

}  // namespace tween
