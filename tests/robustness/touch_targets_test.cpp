// The size on screen of every control a child presses, in density-independent pixels, on a
// 5-inch phone, the smallest phone held sideways and a large tablet, measured frame by frame
// through the shipped playthrough. A box with `minDp` is grown to it on each screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "app/script.h"
#include "app/session.h"
#include "game/scenes.h"
#include "interaction/drag.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"
#include "support/headless_game.h"

namespace {

struct Device {
    const char* name;
    float width, height, dpi;
};

constexpr Device kPhone{"5-inch 16:9 phone, 1920x1080 at 440 dpi", 1920, 1080, 440};
constexpr Device kSmallPhone{"360x740 dp phone held sideways, 2220x1080 at 480 dpi", 2220, 1080, 480};
constexpr Device kTablet{"10-inch 4:3 tablet, 2048x1536 at 264 dpi", 2048, 1536, 264};
constexpr float kMinDp = 48;

// Controls allowed to be smaller than 48 dp on the phone (none: keep it that way). Each is
// still measured and listed.
const std::set<std::pair<int, std::string>> kKnownSmall = {};

/// Density-independent pixels per world unit on `d` for the scene's camera.
float dpPerUnit(const engine::World& w, const Device& d) {
    const engine::Vector2 half = w.mainCamera().halfExtents({d.width, d.height});
    return d.height / (2 * half.y) * 160 / d.dpi;
}

/// The shorter side of `o`'s collider in world units, through its whole transform.
float shorterSide(const engine::GameObject& o) {
    const auto& c = o.component<engine::BoxCollider2D>();
    const engine::Matrix3& m = o.worldTransform().linear;
    const engine::Vector3 x = m * engine::Vector3{c.size.x, 0, 0};
    const engine::Vector3 y = m * engine::Vector3{0, c.size.y, 0};
    return std::min(std::hypot(x.x, x.y), std::hypot(y.x, y.y));
}

bool parentAnimating(const engine::GameObject& o) {
    for (const engine::GameObject* p = o.parent(); p; p = p->parent())
        if (tween::count(*p) > 0) return true;
    return false;
}

/// Whether a child meets `o` as a control now: an enabled button not being held (a held
/// button shrinks under the finger) or a draggable object, with an area to press, and not
/// carried by a panel still flying or scaling in. The control's own effects (a pulse, a
/// tilt) count.
bool offered(const engine::GameObject& o) {
    if (o.destroyed() || !o.activeInHierarchy() || !o.findComponent<engine::BoxCollider2D>()) return false;
    if (const auto* b = o.findComponent<toolkit::Button>()) {
        if (!b->enabled || b->held()) return false;
    } else if (const auto* d = o.findComponent<game::Drag>()) {
        if (d->removed()) return false;
    } else {
        return false;
    }
    return shorterSide(o) > 0 && !parentAnimating(o);
}

struct Control {
    float smallest = 1e9f;  // world units
    float minDp = 0;        // the collider's own least size on any screen
    float phoneDpPerUnit = 0, smallPhoneDpPerUnit = 0, tabletDpPerUnit = 0;
    float on(float dpPerUnit) const { return std::max(smallest * dpPerUnit, minDp); }
    float phone() const { return on(phoneDpPerUnit); }
    float smallPhone() const { return on(smallPhoneDpPerUnit); }
    float tablet() const { return on(tabletDpPerUnit); }
};

}  // namespace

TEST(TouchTargetsTest, EveryControlOfThePlaythroughIsAtLeast48DpOnPhoneAndTablet) {
    HeadlessGame g(game::scenes::kMenu);
    std::map<std::pair<int, std::string>, Control> seen;
    app::ScriptPlayer player(app::parseScript(HeadlessGame::shippedScript("playthrough.txt"), "playthrough"));
    while (player.beforeFrame(g.session())) {
        g.session().step();
        engine::World& w = g.world();
        w.forEachObject([&](engine::GameObject& o) {
            if (!offered(o)) return;
            Control& c = seen[{w.sceneIndex(), o.name()}];
            c.smallest = std::min(c.smallest, shorterSide(o));
            c.minDp = o.component<engine::BoxCollider2D>().minDp;
            c.phoneDpPerUnit = dpPerUnit(w, kPhone);
            c.smallPhoneDpPerUnit = dpPerUnit(w, kSmallPhone);
            c.tabletDpPerUnit = dpPerUnit(w, kTablet);
        });
    }
    ASSERT_EQ(g.world().sceneIndex(), 0) << "the playthrough did not end at the menu";

    // The figures for the record, smallest first per scene.
    std::map<int, std::pair<std::string, Control>> smallest;
    for (const auto& [key, c] : seen) {
        auto it = smallest.find(key.first);
        if (it == smallest.end() || c.smallest < it->second.second.smallest) smallest[key.first] = {key.second, c};
    }
    for (const auto& [scene, s] : smallest)
        std::printf(
            "scene %d: smallest control %s, %.2f world units: %.1f dp on the phone, %.1f on the small phone, "
            "%.1f on the tablet\n",
            scene, s.first.c_str(), s.second.smallest, s.second.phone(), s.second.smallPhone(), s.second.tablet());

    for (const auto& [key, c] : seen) {
        const std::string what = "scene " + std::to_string(key.first) + " " + key.second;
        EXPECT_GE(c.tablet(), kMinDp) << what << " on the " << kTablet.name;
        if (kKnownSmall.count(key)) {
            std::printf("  known small: %s %.1f dp on the phone\n", what.c_str(), c.phone());
            continue;
        }
        EXPECT_GE(c.phone(), kMinDp) << what << " on the " << kPhone.name;
        EXPECT_GE(c.smallPhone(), kMinDp) << what << " on the " << kSmallPhone.name;
    }
    // Every control of each scene is met in the playthrough, so none escapes the measure.
    for (const char* name : {"button1", "button2", "button3", "privacy", "noticeRead", "noticePlay"})
        EXPECT_TRUE(seen.count({0, name})) << name;
    for (const char* name : {"leftMask", "centerMask", "rightMask", "nextButton", "backButton", "dust", "cthing7"})
        EXPECT_TRUE(seen.count({1, name})) << name;
    for (const char* name : {"DialogButton", "part5", "part24", "part1", "part17", "part26", "star1", "rateButton",
                             "closeRateButton", "backButton"})
        EXPECT_TRUE(seen.count({2, name})) << name;
    for (const auto& known : kKnownSmall) EXPECT_TRUE(seen.count(known)) << known.second << " is gone: unlist it";
}
