/*
 * Gives the scene tests short accessors that look an object up by its scene name, fetch one
 * component and read or set a single value on it. The rest builds on renderer(): alpha() and
 * setAlpha() go through it, and order() falls back to it. The table at the end pairs each dirt
 * spot with the handler that rubs it, so a test can loop over the spots instead of repeating
 * itself.
 */
#pragma once

// Shortcuts for driving the shipped cleaning scene (build index 1) in tests.

#include <string_view>

#include "game/first_script.h"
#include "game/scenes.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/toolkit/toolkit.h"
#include "support/headless_game.h"

namespace cleaning_test {

constexpr int kCleaningScene = game::scenes::kCleaning;

inline engine::Renderer& renderer(HeadlessGame& g, std::string_view name) {
    return g.object(name).component<engine::Renderer>();
}
inline float alpha(HeadlessGame& g, std::string_view name) { return renderer(g, name).color.a; }
// Replaces the whole tint, so the colour becomes white along with the new alpha.
inline void setAlpha(HeadlessGame& g, std::string_view name, float a) { renderer(g, name).color = {1, 1, 1, a}; }
inline bool buttonEnabled(HeadlessGame& g, std::string_view name) {
    return g.object(name).component<toolkit::Button>().enabled;
}
/// The sorting order of a renderer, or of a particle system's renderer.
inline int order(HeadlessGame& g, std::string_view name) {
    // The particle system is tried first because it carries its own sorting order; an object
    // without one must have a renderer.
    if (auto* ps = g.object(name).findComponent<engine::ParticleSystem>()) return ps->sortingOrder;
    return renderer(g, name).sortingOrder;
}
inline int plays(HeadlessGame& g, std::string_view name) {
    return g.object(name).component<engine::ParticleSystem>().plays();
}
inline int sounds(HeadlessGame& g, std::string_view name) {
    return g.object(name).component<engine::AudioSource>().plays();
}
inline game::First_Script& controller(HeadlessGame& g) { return g.object("1st_Scene").component<game::First_Script>(); }
// Counts whole-line matches only: "tc: 1" does not count "tc: 10".
inline int count(const std::vector<std::string>& lines, std::string_view text) {
    int n = 0;
    for (const auto& l : lines) n += l == text;
    return n;
}

// The eleven dirt spots as the scene names them, with their handlers.
struct Spot {
    const char* spot;
    const char* companion;  // nullptr: none
    const char* particles;
    const char* handler;
    int exitDelayFrames;
};
// Row order matters: the spot tests take a row's index as the number of spots finished before it,
// and treat the last row as the one that completes the stage. Delays are in frames at 60 per
// second, so 120 is 2 s.
inline constexpr Spot kSpots[] = {
    {"thing66", "thing6", "particle1", "Function1", 60},    {"thing55", "thing5", "particle2", "Function2", 60},
    {"thing44", "thing4", "particle3", "Function3", 0},     {"thing33", "thing3", "particle4", "Function4", 0},
    {"thing22", "thing2", "particle5", "Function5", 0},     {"thing1100", "thing1", "particle6", "Function6", 0},
    {"thing77", "thing7", "particle7", "Function7", 0},     {"thing88", "thing8", "particle8", "Function8", 120},
    {"thing99", "thing9", "particle9", "Function9", 120},   {"thing101", "thing10", "particle10", "Function10", 120},
    {"thing111", nullptr, "particle11", "Function11", 120},
};

}  // namespace cleaning_test
