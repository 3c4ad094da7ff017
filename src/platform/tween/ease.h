#pragma once

#include <string_view>

namespace tween {

/// An easing curve over normalised time: 0 at t = 0, 1 at t = 1 (Back and Elastic overshoot between).
using EaseFn = float (*)(float t);

/// The curve named `name` (case-insensitive, "easeOutBounce" form), or nullptr when unknown.
EaseFn findEase(std::string_view name);

float easeLinear(float t);

/// The name of `fn` as findEase spells it ("easeOutBounce"), or "" for a curve of no name.
std::string_view easeName(EaseFn fn);

/// ASCII comparison that ignores case: argument keys and curve names are matched this way.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace tween
