// The center stage: caps seated in the slot "Rect1", their completions and the stage end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaning_support.h"
#include "interaction/drag.h"
#include "platform/tween/tween.h"

using namespace cleaning_test;

namespace {

constexpr engine::Vector3 kSeat{2.520993f, -1.326827f, 0};

struct Cap {
    const char* cap;
    const char* handler;
    const char* burst;  // nullptr: none
    std::vector<const char*> hidden;
    bool sharedBurst;
    bool logsTest;
};
const Cap kCaps[] = {
    {"cthing10", "CFunction1", "particle11", {"cthing10"}, false, false},
    {"cthing9", "CFunction2", "particle22", {"cthing9", "thing9"}, true, true},
    {"cthing8", "CFunction3", "particle33", {"cthing8", "thing8"}, true, false},
    {"cthing7", "CFunction4", "particle44", {"cthing7", "thing7"}, true, false},
    {"cthing16", "CFunction5", "particle55", {"cthing16", "thing16"}, true, false},
    {"cthing15", "CFunction6", nullptr, {"cthing15", "thing15"}, true, false},
    {"cthing14", "CFunction7", "particle77", {"cthing14", "thing14"}, true, false},
    {"cthing13", "CFunction8", "particle88", {"cthing13", "thing13"}, true, false},
    {"cthing12", "CFunction9", "particle99", {"cthing12", "thing12"}, true, false},
    {"cthing11", "CFunction10", "particle1010", {"cthing11", "thing11", "thing10"}, false, false},
};
const char* const kPartners[] = {"thing7",  "thing8",  "thing9",  "thing10", "thing11",
                                 "thing12", "thing13", "thing14", "thing15", "thing16"};

bool hidden(HeadlessGame& g, const char* name) { return g.object(name).localScale() == engine::Vector3{0, 0, 0}; }

void openCenterStage(HeadlessGame& g) {
    g.stepFrames(1);
    g.call("1st_Scene", "Left_PartGo");
    g.call("1st_Scene", "CenterButton");
    g.stepSeconds(1.0);
    ASSERT_FLOAT_EQ(g.object("Center1_Part").position().x, 0);
}

}  // namespace

TEST(CapsTest, ACapIsSeatedOnlyInsideTheSlotAndSnapsBackOutside) {
    HeadlessGame g(kCleaningScene);
    openCenterStage(g);
    engine::GameObject& cap = g.object("cthing7");
    const engine::Vector3 home = cap.position();
    const engine::Bounds slot = renderer(g, "Rect1").bounds();

    // Just left of the slot: it follows the pointer, and goes home on release.
    g.drag("cthing7", slot.min.x - 0.05f, slot.center().y, 0.3);
    EXPECT_NEAR(cap.position().x, slot.min.x - 0.05f, 1e-3f);
    ASSERT_NE(cap.findComponent<game::Drag>(), nullptr);
    g.release();
    EXPECT_EQ(cap.position(), home);
    EXPECT_EQ(sounds(g, "fixSound"), 0);

    // Into the slot: seated the moment its position enters, before any release.
    g.dragTo("cthing7", "Rect1", 0.15);
    EXPECT_EQ(cap.localPosition(), kSeat);
    EXPECT_EQ(cap.findComponent<game::Drag>(), nullptr);
    EXPECT_EQ(sounds(g, "fixSound"), 1);
    EXPECT_EQ(plays(g, "particle44"), 1);
    EXPECT_EQ(order(g, "particle44"), 300);
    EXPECT_EQ(tween::count(cap), 3u);  // lift, settle, spin
    g.release();
    EXPECT_EQ(cap.localPosition(), kSeat);  // released, but no longer draggable

    g.stepSeconds(1.3);
    EXPECT_TRUE(hidden(g, "cthing7"));
    EXPECT_TRUE(hidden(g, "thing7"));
    EXPECT_EQ(controller(g).caps(), 1);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(CapsTest, EachCapPlaysItsBurstAndHidesItsOwnObjectsWhenItsMovesEnd) {
    HeadlessGame g(kCleaningScene);
    openCenterStage(g);
    int shared = 0;
    for (const Cap& c : kCaps) {
        SCOPED_TRACE(c.cap);
        std::vector<int> bursts;
        for (const Cap& other : kCaps)
            if (other.burst) bursts.push_back(plays(g, other.burst));
        const int tests = count(g.logTexts(), "test");
        const float spin = g.object(c.cap).localEulerAngles().z;
        g.call("1st_Scene", c.handler);
        // Its own burst plays, on top; no other cap's does ("cthing15" has none).
        std::size_t k = 0;
        for (const Cap& other : kCaps) {
            if (!other.burst) continue;
            EXPECT_EQ(plays(g, other.burst), bursts[k++] + (&other == &c ? 1 : 0)) << other.burst;
        }
        if (c.burst) {
            EXPECT_EQ(order(g, c.burst), 300);
        }
        g.stepFrames(71);  // the settling move ends at 1.2 s
        EXPECT_FALSE(hidden(g, c.cap));
        EXPECT_LT(g.object(c.cap).localEulerAngles().z, spin);  // turning the negative way
        g.stepFrames(1);
        for (const char* name : c.hidden) EXPECT_TRUE(hidden(g, name)) << name;
        shared += c.sharedBurst;
        EXPECT_EQ(plays(g, "particles"), shared);
        EXPECT_EQ(count(g.logTexts(), "test"), tests + (c.logsTest ? 1 : 0));
    }
    // "cthing10" hid no partner: "thing10" went with "cthing11".
    EXPECT_EQ(controller(g).caps(), 10);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(CapsTest, TenCapsInAnyOrderEndTheStageOnceWithTheLastCapsDelayAndSound) {
    struct Order {
        std::vector<int> caps;  // indices into kCaps
        int delayFrames;        // of the stage end, from the tenth completion
        int sounds;             // taskCompleteSound plays in all
    };
    const Order orders[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 60, 10},  // "cthing11" last: 1 s
        {{9, 8, 7, 6, 5, 4, 2, 1, 0, 3}, 0, 9},    // "cthing7" last: no repeated sound
        {{3, 5, 0, 9, 1, 7, 4, 2, 6, 8}, 60, 10},  // "cthing12" last: 1 s
        {{8, 6, 4, 2, 0, 9, 7, 5, 3, 1}, 0, 10},   // "cthing9" last
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(kCaps[o.caps.back()].cap);
        HeadlessGame g(kCleaningScene);
        openCenterStage(g);
        const float panelX = g.object("Center1_Part").position().x;
        for (int i : o.caps) {
            g.dragTo(kCaps[i].cap, "Rect1", 0.15);
            g.release();
        }
        ASSERT_EQ(sounds(g, "fixSound"), 10);
        // Completions come 1.2 s after each seat, in seating order; run to the tenth.
        for (int i = 0; i < 120 && controller(g).caps() < 10; ++i) g.stepFrames(1);
        ASSERT_EQ(controller(g).caps(), 10);
        EXPECT_EQ(plays(g, "actionCompleteParticle1"), 1);
        EXPECT_EQ(sounds(g, "taskCompleteSound"), o.sounds);
        EXPECT_EQ(tween::count(g.object("Center1_Part")), 1u);
        // Half-way through the 1 s slide, give or take a frame.
        g.stepFrames(o.delayFrames + 30);
        EXPECT_NEAR(g.object("Center1_Part").position().x, panelX + (-30.99f - panelX) / 2, 30.99f / 60 * 1.5f);
        EXPECT_FALSE(buttonEnabled(g, "rightMask"));
        g.stepFrames(32);
        EXPECT_FLOAT_EQ(g.object("Center1_Part").position().x, -30.99f);
        EXPECT_TRUE(buttonEnabled(g, "rightMask"));
        EXPECT_FALSE(buttonEnabled(g, "centerMask"));
        EXPECT_EQ(order(g, "rightMask"), 20);
        for (const char* name : kPartners) EXPECT_TRUE(hidden(g, name)) << name;
        g.stepSeconds(2);
        EXPECT_EQ(plays(g, "actionCompleteParticle1"), 1);
        EXPECT_TRUE(g.errors().empty()) << g.errors().front();
    }
}
