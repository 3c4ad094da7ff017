/*
 * Parses the lists that turn drawing switches off and combines two sets of switches. One table
 * ties each name to its member, and parsing, the error text and the combining all loop over it, so
 * they cover the same switches. The environment's choice starts from the defaults and goes through
 * the same parser.
 */
#include "platform/draw/optimisations.h"

#include <cstdlib>

#include "platform/engine/log.h"
#include "platform/engine/text.h"

namespace draw {

namespace {

struct Switch {
    std::string_view name;
    bool Optimisations::*on;
};

// A switch missing from this table can't be named in a list, and `both` would copy it from `this`
// without looking at `other`.
constexpr Switch kSwitches[] = {
    {"covers", &Optimisations::covers},
    {"hidden-layers", &Optimisations::hiddenLayers},
    {"tiles", &Optimisations::tiles},
    {"whole-or-tiles", &Optimisations::wholeOrTiles},
    {"covered-first", &Optimisations::coveredFirst},
    {"turned-triangles", &Optimisations::turnedTriangles},
    {"nearest-turns", &Optimisations::nearestTurns},
    {"reused-blocks", &Optimisations::reusedBlocks},
    {"left-scenes", &Optimisations::leftScenes},
    {"partial-redraw", &Optimisations::partialRedraw},
    {"unchanged-frames", &Optimisations::unchangedFrames},
    {"saved-frames-only", &Optimisations::savedFramesOnly},
};

}  // namespace

std::optional<Optimisations> Optimisations::withOff(std::string_view off, std::string& why) {
    Optimisations o;
    while (!off.empty()) {
        const std::size_t comma = off.find(',');
        std::string_view name = off.substr(0, comma);
        // Without a comma the rest becomes empty, which ends the loop after this name.
        off = comma == std::string_view::npos ? std::string_view{} : off.substr(comma + 1);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // Blank entries are skipped, so "tiles, ,covers," turns off just tiles and covers.
        if (name.empty()) continue;
        bool known = false;
        for (const Switch& s : kSwitches)
            if (name == s.name || name == "all") {
                o.*s.on = false;
                known = true;
            }
        // One unknown name rejects the whole list, including the names already handled.
        if (!known) {
            why = "no optimisation is called " + engine::quoted(name) + " (";
            for (const Switch& s : kSwitches) why += std::string(s.name) + ", ";
            why += "all)";
            return std::nullopt;
        }
    }
    return o;
}

Optimisations Optimisations::both(const Optimisations& other) const {
    Optimisations o = *this;
    for (const Switch& s : kSwitches) o.*s.on = o.*s.on && other.*s.on;
    return o;
}

Optimisations Optimisations::fromEnvironment() {
    Optimisations o;
    if (const char* off = std::getenv("TT_DRAW_OFF")) {
        std::string why;
        if (const std::optional<Optimisations> chosen = withOff(off, why))
            o = *chosen;
        else
            engine::log::warning("VIDEO: [TT_DRAW_OFF] " + why + ": every optimisation stays on");
    }
    // Applied after the list, so it holds even when that was rejected.
    if (const char* full = std::getenv("TT_FULL_REDRAW"); full && std::string_view(full) == "1")
        o.partialRedraw = false;
    return o;
}

}  // namespace draw
