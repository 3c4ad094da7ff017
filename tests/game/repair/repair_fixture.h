#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/exhibit_ads.h"
#include "game/scenes.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/toolkit/toolkit.h"
#include "state/game_manager.h"
#include "support/headless_game.h"

/// The seven spare parts in the order they arrive, with the slot each is fitted on.
struct PartRow {
    const char* part;
    const char* marker;
    const char* particle;
    engine::Vector3 placed;
};
inline constexpr PartRow kPartRows[] = {
    {"part5", "part5R", "particle11", {-3.996366f, 1.075972f, 0}},
    {"part13", "part13R", "particle22", {3.756501f, 0.623953f, 0}},
    {"part21", "part21R", "particle33", {0.01495426f, -0.3016301f, 0}},
    {"part23", "part23R", "particle44", {-2.048729f, -0.8591042f, 0}},
    {"part10", "part10R", "particle55", {0.3847329f, 1.408615f, 0}},
    {"part2", "part6R", "particle66", {-3.042332f, 0.640856f, 0}},
    {"part24", "part24R", "particle77", {-2.271598f, -2.001308f, 0}},
};
inline constexpr engine::Vector3 kPickUp{0.9020594f, -2.001696f, 0};

/// The repair scene of the shipped assets, headless.
class RepairTest : public ::testing::Test {
protected:
    HeadlessGame g{game::scenes::kRepair};

    toolkit::Button& button(std::string_view name) { return g.object(name).component<toolkit::Button>(); }
    float alpha(std::string_view name) { return g.object(name).component<engine::Renderer>().color.a; }

    void expectNear(const engine::Vector3& got, const engine::Vector3& want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-4) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    }

    /// Drags `part` onto `marker` and lets go: press, one move (the handler runs in that
    /// frame), release; the handler ran one frame before this returns.
    void fit(const char* part, const char* marker) {
        const engine::Vector3 from = g.object(part).position();
        const engine::Vector3 to = g.object(marker).component<engine::Renderer>().bounds().center();
        g.press(from.x, from.y);
        g.move(to.x, to.y);
        g.release();
    }

    /// The hint arrow re-aimed at world (x, y): it stands there and bobs 0.2 below.
    void expectArrowAt(float x, float y, const char* what) {
        const engine::Vector3 p = g.object("Arrow").position();
        EXPECT_NEAR(p.x, x, 1e-4) << what;
        EXPECT_GE(p.y, y - 0.2f - 1e-4f) << what;
        EXPECT_LE(p.y, y + 1e-4f) << what;
        EXPECT_EQ(p.z, 0) << what;
    }

    /// From the scene's start to the repaired stage: the dialog dismissed, all seven parts fitted.
    void repairAll() {
        g.stepFrames(1);
        g.tap("DialogButton");
        g.stepSeconds(3);
        for (const PartRow& r : kPartRows) {
            fit(r.part, r.marker);
            g.stepSeconds(3);
        }
    }
};
