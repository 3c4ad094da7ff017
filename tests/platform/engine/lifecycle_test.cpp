/*
 * Runs a small scene frame by frame and checks when things happen in it: the order of callbacks,
 * when removal takes effect, how messages and routines behave, and what look-ups return after a
 * change. Each test builds its own ProbeWorld, loads the scene, acts on it and moves time on with
 * steps. Probe components write their callbacks into one static journal, so several tests clear it
 * before the part they measure; Sleeper notes the frames its routine wakes on.
 */
#include <gtest/gtest.h>

#include "platform/engine/components.h"
#include "probe.h"

using engine::GameObject;

namespace {

std::vector<std::string> without(const std::vector<std::string>& v, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& s : v)
        if (!s.starts_with(prefix)) out.push_back(s);
    return out;
}

}  // namespace

TEST(Lifecycle, AwakeInSceneOrderThenStartBeforeTheFirstFrame) {
    ProbeWorld w;
    w.load("lifecycle.json");
    // The inactive "sleeper" does not wake; references to it resolve all the same.
    EXPECT_EQ(Probe::journal(), (std::vector<std::string>{"Awake:a", "Awake:b", "Awake:d"}));
    ASSERT_NE(w.world.findAnyObject("last")->component<Probe>().friendRef.object, nullptr);
    EXPECT_EQ(w.world.findAnyObject("last")->component<Probe>().friendRef.object->name(), "sleeper");
    w.steps(1);
    EXPECT_EQ(without(Probe::journal(), "Awake"), (std::vector<std::string>{"Start:a", "Start:b", "Start:d"}));
    w.steps(3);
    EXPECT_EQ(Probe::journal().size(), 6u) << "Start runs once";

    Probe::journal().clear();
    // Awake comes inside setActive itself, while Start waits for the next step, just as for
    // objects that were active from loading.
    w.world.findAnyObject("sleeper")->setActive(true);
    EXPECT_EQ(Probe::journal(), (std::vector<std::string>{"Awake:c"}));
    w.steps(1);
    EXPECT_EQ(Probe::journal(), (std::vector<std::string>{"Awake:c", "Start:c"}));
}

TEST(Lifecycle, RemovalAndDestructionTakeEffectAtTheEndOfTheFrame) {
    ProbeWorld w;
    w.load("lifecycle.json");
    w.steps(1);
    GameObject& first = w.world.findObject("first");
    Probe& p = first.component<Probe>();
    // Look-ups and storage change at different times: findComponent misses the Probe from here on,
    // while components() lists it until the next step.
    first.removeComponent(p);
    EXPECT_EQ(first.components().size(), 1u) << "still held until the frame ends";
    EXPECT_EQ(first.findComponent<Probe>(), nullptr) << "but no longer found";
    w.world.findObject("last").destroy();
    EXPECT_NE(w.world.tryFindObject("last"), nullptr) << "a destroyed object stays until the frame ends";
    w.steps(1);
    EXPECT_TRUE(first.components().empty());
    EXPECT_EQ(w.world.tryFindObject("last"), nullptr);
}

TEST(Lifecycle, LookupsFindOnlyActiveObjectsAndFailLoudly) {
    ProbeWorld w;
    w.load("lifecycle.json");
    EXPECT_EQ(w.world.tryFindObject("sleeper"), nullptr);
    EXPECT_NE(w.world.findAnyObject("sleeper"), nullptr);
    EXPECT_THROW(w.world.findObject("sleeper"), engine::LookupError);
    w.world.findObject("first").setActive(false);
    EXPECT_EQ(w.world.tryFindObject("child"), nullptr) << "a child of an inactive parent is inactive";
    // With "first" inactive, findObject itself throws and child is not reached. Turning the object
    // back on therefore goes through findAnyObject.
    EXPECT_THROW(w.world.findObject("first").child(0), engine::LookupError);
    w.world.findAnyObject("first")->setActive(true);
    EXPECT_EQ(w.world.findObject("first").child(0).name(), "child");
    EXPECT_THROW(w.world.findObject("first").child(1), engine::LookupError);
}

TEST(Messages, ReachEveryComponentThatDeclaresTheName) {
    ProbeWorld w;
    w.load("lifecycle.json");
    GameObject& first = w.world.findObject("first");
    first.addComponent<Probe>().tag = "extra";
    Probe::journal().clear();
    // Each message visits both Probes, in the order they were added, before the next one is sent;
    // the journal expected below depends on that.
    w.world.sendMessage(first, "Hello");
    w.world.sendMessage(first, "Count", 7);
    w.world.sendMessage(first, "NoSuchMethodnot");  // ignored silently
    EXPECT_EQ(Probe::journal(), (std::vector<std::string>{"Hello:a", "Hello:extra", "Count=7:a", "Count=7:extra"}));
    EXPECT_TRUE(w.errors().empty());
}

TEST(Messages, AFailedLookupAbortsOneCallbackAndNotTheNext) {
    ProbeWorld w;
    w.load("lifecycle.json");
    GameObject& first = w.world.findObject("first");
    first.addComponent<Probe>().tag = "second";
    Probe::journal().clear();
    // Each Probe writes its entry before its look-up fails. The failure ends that callback and
    // lands in errors(), and sendMessage goes on to the second Probe.
    w.world.sendMessage(first, "Explode");
    EXPECT_EQ(Probe::journal(), (std::vector<std::string>{"Explode:a", "Explode:second"}));
    ASSERT_EQ(w.errors().size(), 2u);
    EXPECT_EQ(w.errors()[0], "ENGINE: [Probe.Explode] no active object named \"nowhere\"");
}

namespace {

/// Sleeps in a routine and notes the frame it wakes on.
class Sleeper final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Sleeper";
    std::vector<long long> wakes;
    float seconds = 2.0f;
    std::string_view typeName() const override { return kTypeName; }
    // Never returns by itself; it runs until the world stops it, as when its object is
    // deactivated.
    engine::Routine sleep() {
        for (;;) {
            co_await engine::wait(seconds);
            wakes.push_back(world().frame());
        }
    }
};

}  // namespace

TEST(Routines, WaitTurnsSecondsIntoWholeFramesOnce) {
    ProbeWorld w;
    w.load("lifecycle.json");
    auto& s = w.world.findObject("first").addComponent<Sleeper>();
    s.startRoutine(s.sleep());
    // At 60 frames a second, 2 s is 120 frames. Frames 0 to 240 take 241 steps; one fewer would
    // end just short of the second wake.
    w.steps(241);
    // Started on frame 0: a 2 s wait wakes exactly on frames 120 and 240, never a frame late.
    EXPECT_EQ(s.wakes, (std::vector<long long>{120, 240}));
}

TEST(Routines, StopWhenTheObjectIsDeactivatedAndRepeatedCallsCanBeCancelled) {
    ProbeWorld w;
    w.load("lifecycle.json");
    GameObject& first = w.world.findObject("first");
    auto& s = first.addComponent<Sleeper>();
    s.seconds = 0.5f;
    s.startRoutine(s.sleep());
    Probe& p = first.component<Probe>();
    // The first call is due after 1 s, on frame 60, then every 0.5 s or 30 frames, so 60 and 90
    // fall within the 91 steps.
    p.invokeRepeating("Tick", 1.0f, 0.5f);
    w.steps(91);  // frames 0..90
    EXPECT_EQ(s.wakes, (std::vector<long long>{30, 60, 90}));
    auto ticks = [] {
        std::vector<std::string> t;
        for (const auto& j : Probe::journal())
            if (j.starts_with("Tick")) t.push_back(j);
        return t;
    };
    EXPECT_EQ(ticks(), (std::vector<std::string>{"Tick@60:a", "Tick@90:a"}));
    p.cancelInvoke("Tick");
    // Runs to frame 130, past 120, where both a tick and a wake were due: only the Sleeper's
    // fourth wake happens. The 60 frames after deactivation would have held two more, at 150 and
    // 180.
    w.steps(40);
    EXPECT_EQ(ticks().size(), 2u);

    first.setActive(false);
    w.steps(60);
    EXPECT_EQ(s.wakes.size(), 4u) << "the routine stopped with its object";
    EXPECT_EQ(w.world.routineCount(), 0u);
}

// The world's look-ups by type and by name come from indexes it rebuilds after a change: each
// kind of change (added, activated, deactivated, removed, destroyed, kept) must show at once.
TEST(Indexes, FollowEveryChangeOfTheSceneAndKeepSceneOrder) {
    ProbeWorld w;
    w.load("lifecycle.json");
    engine::World& world = w.world;
    EXPECT_EQ(world.topModal(), nullptr);
    GameObject& first = world.findObject("first");
    // This miss matters: it gives the object an answer that the addComponent below must overturn.
    EXPECT_EQ(first.findComponent<engine::ModalLayer>(), nullptr);
    auto& low = first.addComponent<engine::ModalLayer>();
    EXPECT_EQ(first.findComponent<engine::ModalLayer>(), &low) << "an object forgets a miss when a component comes";
    EXPECT_EQ(world.topModal(), &low) << "a layer added by code is found at once";
    auto& sleeperLayer = world.findAnyObject("sleeper")->addComponent<engine::ModalLayer>();
    EXPECT_EQ(world.topModal(), &low) << "a layer on an inactive object is not up";
    world.findAnyObject("sleeper")->setActive(true);
    EXPECT_EQ(world.topModal(), &sleeperLayer) << "same order: the later in scene order is on top";
    low.order = 1;
    EXPECT_EQ(world.topModal(), &low);
    first.setActive(false);
    EXPECT_EQ(world.topModal(), &sleeperLayer) << "deactivated";
    first.setActive(true);
    // The layer still has order 1 and would win if it counted, so getting the sleeper's layer
    // shows that it is out.
    first.removeComponent(low);
    EXPECT_EQ(world.topModal(), &sleeperLayer) << "removed, though held until the frame ends";
    EXPECT_EQ(first.findComponent<engine::ModalLayer>(), nullptr);
    w.steps(1);
    EXPECT_EQ(first.components().size(), 1u);
    EXPECT_EQ(world.topModal(), &sleeperLayer);

    // Kept objects move to the end of scene order: first's new layer now wins the tie.
    auto& kept = first.addComponent<engine::ModalLayer>();
    EXPECT_EQ(world.topModal(), &sleeperLayer);
    first.setKeepAlive(true);
    EXPECT_EQ(world.topModal(), &kept);
    // The layer stops counting at once, although a destroyed object can still be found by name
    // until the frame ends.
    first.destroy();
    EXPECT_EQ(world.topModal(), &sleeperLayer) << "destroyed";

    // By name: the first active object of the name in scene order, the kept ones last.
    GameObject& twin = world.createObject("twin");
    GameObject& later = world.createObject("twin");
    // Created last, yet first in the walk, because it hangs under the first root: creation order
    // alone does not decide.
    GameObject& nested = world.roots().front()->createChild("twin");
    EXPECT_EQ(&world.findObject("twin"), &nested) << "depth-first: the first root's child comes first";
    nested.setActive(false);
    EXPECT_EQ(&world.findObject("twin"), &twin);
    twin.setKeepAlive(true);
    EXPECT_EQ(&world.findObject("twin"), &later) << "kept now, so after the loaded scene";
    later.setActive(false);
    EXPECT_EQ(&world.findObject("twin"), &twin);
    // The other two twins are inactive by now, so once the step has removed this one findObject
    // has nothing left, while findAnyObject still returns an inactive one.
    twin.destroy();
    w.steps(1);
    EXPECT_THROW(world.findObject("twin"), engine::LookupError);
    EXPECT_EQ(world.findAnyObject("twin"), &nested);

    // The camera: the first live one on an active object.
    engine::Camera* cam = world.tryMainCamera();
    ASSERT_NE(cam, nullptr);
    auto& second = world.createObject("second camera").addComponent<engine::Camera>();
    EXPECT_EQ(world.tryMainCamera(), cam);
    cam->gameObject().setActive(false);
    EXPECT_EQ(world.tryMainCamera(), &second);
    // "first" was destroyed and has left with the frame, so the sleeper, active since the modal
    // checks, now holds the first active Probe.
    EXPECT_EQ(world.findActiveComponent<Probe>()->gameObject().name(), "sleeper");
}
