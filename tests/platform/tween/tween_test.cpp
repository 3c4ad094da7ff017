/*
 * Plays tweens on objects in small worlds and checks where the objects stand, on which frame a
 * tween ends and who is told. A request such as moveTo() takes names with values and only
 * registers the tween; the motion happens in World::step(), one frame at a time. Sixty frames make
 * a second, so 0.5 s is 30 steps. Completion is a message sent by name to the tweened object or to
 * its oncompletetarget, where a Receiver records it. Complaints about arguments go to the log
 * shared by the process, which TweenTest empties first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/tween/runner.h"
#include "platform/tween/tween.h"

namespace engine {
// GoogleTest finds this through the argument's namespace, so it has to live in engine. Failures
// then show the three numbers instead of raw bytes.
void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace engine

namespace {

using engine::GameObject;
using engine::Vector3;

/// Receives completion messages and notes when they came and where its object stood.
class Receiver final : public engine::Component {
public:
    struct Call {
        std::string name;
        std::int64_t frames;  // frames elapsed at the end of the frame that sent it
        Vector3 position;
    };
    std::vector<Call> calls;
    std::function<void()> onDone;

    void Done() {
        // frame() does not yet count the step that is running, hence the + 1: a message sent
        // during the first step is recorded as frame 1.
        calls.push_back({"Done", world().frame() + 1, gameObject().position()});
        // Runs after the call is recorded and while the world is still in its step, so a handler
        // can start and stop tweens in the middle of a frame.
        if (onDone) onDone();
    }
    void Other() { calls.push_back({"Other", world().frame() + 1, gameObject().position()}); }

    std::string_view typeName() const override { return "Receiver"; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }
    static const engine::MessageTable<Receiver> kMessages;
};
// These strings are what oncomplete is matched against. A name without a row here, such as
// "AddDragnot" below, reaches no method.
const engine::MessageTable<Receiver> Receiver::kMessages{{"Done", &Receiver::Done}, {"Other", &Receiver::Other}};

class TweenTest : public ::testing::Test {
protected:
    // The body runs after the members below are set up, so anything logged while creating them is
    // cleared as well.
    TweenTest() { engine::Log::instance().clear(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    std::vector<engine::LogEntry> log() const { return engine::Log::instance().entries(); }

    // The order of these four matters, because each is initialised from the one before it.
    engine::DirectoryAssets assets{"tests/fixtures"};
    engine::World world{assets};
    GameObject& obj = world.createObject("a");
    Receiver& receiver = obj.addComponent<Receiver>();
};

// These three give the getters one plain signature, so that a Case can point to the channel it
// checks.
Vector3 position(const GameObject& o) { return o.position(); }
Vector3 scale(const GameObject& o) { return o.localScale(); }
Vector3 euler(const GameObject& o) { return o.localEulerAngles(); }

// Each request is made before the first frame and sends "Done" to the tweened object; it
// must end on exactly the given frame with exactly the given value, and only once.
TEST(TweenTimingTest, EndsOnItsFrameWithTheExactValue) {
    struct Case {
        const char* what;
        Vector3 startPosition, startScale, startEuler;
        std::function<void(GameObject&)> request;
        int frames;
        Vector3 (*channel)(const GameObject&);
        Vector3 end;
    };
    const Case cases[] = {
        {"a 2 s delay then a 1 s bounce arrives at 3 s",
         {8, -5, 0.5f},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             // 2 s and 1 s at 60 frames each make 180 frames. z is not named and keeps its 0.5.
             tween::moveTo(o, {{"x", 4.064997},
                               {"y", -2.211686},
                               {"time", 1},
                               {"delay", 2},
                               {"easetype", "easeOutBounce"},
                               {"oncomplete", "Done"}});
         },
         180,
         position,
         {4.064997f, -2.211686f, 0.5f}},
        {"rotate-to 1440 from 0 turns three times in 2 s",
         {},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             // A difference of more than half a turn is shortened by one whole turn, and just
             // once: 1440 - 360 = 1080.
             tween::rotateTo(o, {{"z", 1440}, {"time", 2}, {"oncomplete", "Done"}});
         },
         120,
         euler,
         {0, 0, 1080}},
        {"half a turn at 1000 deg/s takes 0.18 s, rounded to 11 frames",
         {},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             // 180 / 1000 = 0.18 s, or 10.8 frames, which rounds up to 11. Exactly half a turn is
             // not shortened.
             tween::rotateTo(o, {{"z", 180}, {"speed", 1000}, {"oncomplete", "Done"}});
         },
         11,
         euler,
         {0, 0, 180}},
        {"from +5 to -5 at 45 deg/s is 10 degrees, 13 frames",
         {},
         {1, 1, 1},
         {0, 0, 5},
         [](GameObject& o) {
             // The distance is 10 degrees through zero, not 350 the other way round. 10 / 45 s is
             // 13.3 frames, which rounds down to 13.
             tween::rotateTo(o, {{"z", -5}, {"speed", 45}, {"oncomplete", "Done"}});
         },
         13,
         euler,
         {0, 0, -5}},
        {"-15000 from 5 is corrected once to -14645 degrees, 732.25 s at 20 deg/s",
         {},
         {1, 1, 1},
         {0, 0, 5},
         [](GameObject& o) {
             // The difference is -15005, which one turn brings to -14645. The end is therefore 5 -
             // 14645 = -14640, and 14645 / 20 = 732.25 s is 43935 frames.
             tween::rotateTo(o, {{"z", -15000}, {"speed", 20}, {"oncomplete", "Done"}});
         },
         43935,
         euler,
         {0, 0, -14640}},
        {"rotate-by counts whole turns",
         {},
         {1, 1, 1},
         {0, 0, 10},
         [](GameObject& o) {
             // The unit is turns, not degrees: 0.5 is 180, added to the starting 10.
             tween::rotateBy(o, {{"z", 0.5}, {"time", 1}, {"oncomplete", "Done"}});
         },
         60,
         euler,
         {0, 0, 190}},
        {"scale-to 0.98 at 0.1/s from 1 takes 0.2 s",
         {},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             // 0.02 / 0.1 = 0.2 s is 12 frames. The axes not named stay at 1.
             tween::scaleTo(o, {{"x", 0.98}, {"speed", 0.1}, {"oncomplete", "Done"}});
         },
         12,
         scale,
         {0.98f, 1, 1}},
        {"speed wins over time",
         {},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             // 3 units at 6 per second take 0.5 s, or 30 frames; the 5 s given would have made
             // 300.
             tween::moveTo(o, {{"x", 3}, {"time", 5}, {"speed", 6}, {"oncomplete", "Done"}});
         },
         30,
         position,
         {3, 0, 0}},
        {"zero distance ends on the frame the delay ends",
         {1, 2, 3},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             // x is already 1, so the speed gives no duration and the 60 frames of delay are all
             // there is. The message is sent even so.
             tween::moveTo(o, {{"x", 1}, {"speed", 5}, {"delay", 1}, {"oncomplete", "Done"}});
         },
         60,
         position,
         {1, 2, 3}},
        {"zero distance and no delay ends in the request's frame",
         {1, 2, 3},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             // The shortest tween still takes one step: nothing is sent from inside the request
             // itself, as the check before the last step confirms.
             tween::moveTo(o, {{"position", Vector3{1, 2, 3}}, {"speed", 5}, {"oncomplete", "Done"}});
         },
         1,
         position,
         {1, 2, 3}},
        {"time 0 ends in the request's frame",
         {},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             // The jump happens in the first step too, and not when moveTo() is called.
             tween::moveTo(o, {{"y", -4}, {"time", 0}, {"oncomplete", "Done"}});
         },
         1,
         position,
         {0, -4, 0}},
        {"keys in any case, integer and double values",
         {0, 0, 9},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             tween::moveTo(o,
                           {{"X", 2}, {"Y", 1.5}, {"TIME", 0.5f}, {"EaseType", "EASEINQUAD"}, {"OnComplete", "Done"}});
         },
         30,
         position,
         {2, 1.5f, 9}},
        {"a whole scale vector, z included",
         {},
         {1, 1, 1},
         {},
         [](GameObject& o) {
             tween::scaleTo(o, {{"scale", Vector3{1.06f, 1.06f, 0}}, {"time", 0.5}, {"oncomplete", "Done"}});
         },
         30,
         scale,
         {1.06f, 1.06f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::DirectoryAssets assets("tests/fixtures");
        // A world of its own for each case, so the frame count starts at 0 and can be compared
        // with c.frames directly.
        engine::World world(assets);
        GameObject& o = world.createObject("a");
        auto& r = o.addComponent<Receiver>();
        o.setPosition(c.startPosition);
        o.setLocalScale(c.startScale);
        o.setLocalEulerAngles(c.startEuler);
        c.request(o);
        // Stops one frame short, to catch a message that comes early. With frames = 1 the loop
        // does not run at all.
        for (int i = 1; i < c.frames; ++i) world.step();
        EXPECT_TRUE(r.calls.empty());
        EXPECT_EQ(tween::count(o), 1u);
        world.step();
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0].frames, c.frames);
        // An exact comparison: on its last frame a tween must land on the end value, with no
        // rounding left over from the curve.
        EXPECT_EQ(c.channel(o), c.end);
        // Half a second more shows that the message is not repeated and the value does not drift.
        for (int i = 0; i < 30; ++i) world.step();
        EXPECT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(tween::count(o), 0u);
        EXPECT_EQ(c.channel(o), c.end);
    }
}

TEST_F(TweenTest, EasesBetweenStartAndEnd) {
    GameObject& b = world.createObject("b");
    tween::moveTo(obj, {{"x", 6}, {"time", 1}, {"easetype", "linear"}});
    tween::moveTo(b, {{"x", 6}, {"time", 1}, {"easetype", "easeOutBounce"}});
    steps(1);
    // One of 60 frames: 6 / 60 = 0.1.
    EXPECT_FLOAT_EQ(obj.position().x, 0.1f);
    steps(29);
    EXPECT_FLOAT_EQ(obj.position().x, 3);
    // The bounce stands at 0.765625 half way, so x is 4.59375.
    EXPECT_FLOAT_EQ(b.position().x, 6 * 0.765625f);
}

TEST_F(TweenTest, StartValuesAndSpeedDurationAreTakenWhenTheDelayEnds) {
    GameObject& b = world.createObject("b");
    tween::moveTo(obj, {{"x", 10}, {"time", 1}, {"delay", 1}});
    tween::moveTo(b, {{"x", 10}, {"speed", 10}, {"delay", 1}, {"oncomplete", "Done"}, {"oncompletetarget", obj}});
    steps(30);
    EXPECT_EQ(obj.position(), (Vector3{0, 0, 0}));
    // Moved while both delays are still running, so a start value taken at the request would show
    // up below as a wrong position.
    obj.setPosition({4, 7, 0});
    b.setPosition({4, 0, 0});
    steps(60);  // half way: 30 of 60 frames for obj, 30 of 36 (6 units at 10/s) for b
    // From 4 to 10, half way is 7. A start taken at the request, 0, would have given 5.
    EXPECT_FLOAT_EQ(obj.position().x, 7);
    // moveTo() named only x, so the y set during the delay is left alone.
    EXPECT_FLOAT_EQ(obj.position().y, 7);
    // 6 units at 10 per second are 0.6 s, or 36 frames, and 4 + 6 * 30 / 36 = 9. The old distance
    // of 10 would have taken 60 frames.
    EXPECT_FLOAT_EQ(b.position().x, 9);
    steps(6);
    ASSERT_EQ(receiver.calls.size(), 1u);
    // 60 frames of delay and 36 of motion.
    EXPECT_EQ(receiver.calls[0].frames, 96);
    EXPECT_EQ(b.position().x, 10);
}

TEST_F(TweenTest, PingPongRunsEachLegThenPlaysItBackwardsForEver) {
    obj.setPosition({2, 3, 0.7f});
    tween::moveTo(obj, {{"position", Vector3{2, 2.8f, 0}},
                        {"easeType", "easeOutSine"},
                        {"time", 0.5},
                        {"loopType", "pingPong"},
                        {"oncomplete", "Done"}});
    steps(30);
    EXPECT_EQ(obj.position(), (Vector3{2, 2.8f, 0}));
    steps(15);  // the return leg is the outgoing leg played backwards: slow away from the end
    // Half way through either leg the curve stands at 0.7071, so y is about 2.8586 on the way back
    // just as on the way out.
    EXPECT_NEAR(obj.position().y, 3 - 0.2f * 0.70710678f, 1e-5f);
    steps(15);
    EXPECT_EQ(obj.position(), (Vector3{2, 3, 0.7f}));
    steps(30);
    EXPECT_EQ(obj.position(), (Vector3{2, 2.8f, 0}));
    // 600 frames are ten round trips of 60, which end where they began, at the far end.
    steps(600);
    EXPECT_EQ(obj.position(), (Vector3{2, 2.8f, 0}));
    // A pingPong tween does not finish, so its oncomplete is not sent at either end.
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_EQ(tween::count(obj), 1u);
}

TEST_F(TweenTest, PingPongBySpeedSwingsOnlyTheNamedScaleAxisAtAConstantRate) {
    // 0.02 at 0.1 per second is 0.2 s: 12 frames for a leg and 24 for a round trip.
    tween::scaleTo(obj, {{"x", 0.98}, {"loopType", "pingPong"}, {"speed", 0.1}, {"easeType", "linear"}});
    const struct {
        int frame;
        float x;
    } expected[] = {{6, 0.99f}, {12, 0.98f}, {18, 0.99f}, {24, 1}, {30, 0.99f}, {36, 0.98f}, {48, 1}};
    int at = 0;
    for (const auto& e : expected) {
        // Runs just the frames still missing since the last check, so the list above must be in
        // rising order.
        steps(e.frame - at);
        at = e.frame;
        EXPECT_NEAR(obj.localScale().x, e.x, 1e-6f) << "frame " << e.frame;
        EXPECT_EQ(obj.localScale().y, 1);
        EXPECT_EQ(obj.localScale().z, 1);
    }
}

TEST_F(TweenTest, LoopRestartsFromTheStartAndNeverCompletes) {
    // -360 whole turns at 300 degrees per second: 432 s per loop.
    tween::rotateBy(
        obj, {{"z", -360}, {"loopType", "loop"}, {"speed", 300}, {"easeType", "linear"}, {"oncomplete", "Done"}});
    // Half of the 25920 frames in one loop, and so half of -129600 degrees.
    steps(432 * 60 / 2);
    EXPECT_NEAR(obj.localEulerAngles().z, -64800, 0.05f);
    steps(432 * 60 / 2);
    // The last frame of a loop shows the exact end value before the restart.
    EXPECT_EQ(obj.localEulerAngles().z, -129600);
    steps(1);
    // The next frame is already the first of the new loop: 300 / 60 = 5 degrees from the start,
    // with no frame spent at 0.
    EXPECT_NEAR(obj.localEulerAngles().z, -5, 0.01f);
    // Together with the step above this is one full loop, so the second one must not have slipped
    // by a frame.
    steps(432 * 60 - 1);
    EXPECT_EQ(obj.localEulerAngles().z, -129600);
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_EQ(tween::count(obj), 1u);
}

TEST_F(TweenTest, CompletionGoesToItsTargetAfterTheFinalValue) {
    GameObject& controller = world.createObject("controller");
    auto& other = controller.addComponent<Receiver>();
    tween::moveTo(obj, {{"x", 5}, {"time", 1}, {"oncomplete", "Other"}, {"oncompletetarget", controller}});
    // The controller notes where the tweened object stood when the message came.
    tween::moveTo(controller, {{"x", -1}, {"time", 0.5}, {"oncomplete", "Done"}});
    // Runs on the same object as the 1 s move but names another axis, so the two do not disturb
    // each other.
    tween::moveTo(obj, {{"y", 1}, {"time", 0.5}, {"oncomplete", "AddDragnot"}});
    steps(30);
    ASSERT_EQ(other.calls.size(), 1u);
    // The controller already stood at its end value when its own message arrived: the value is set
    // first and the message sent after.
    EXPECT_EQ(other.calls[0].position, (Vector3{-1, 0, 0}));
    steps(30);
    ASSERT_EQ(other.calls.size(), 2u);
    EXPECT_EQ(other.calls[1].name, "Other");
    // x came from the long tween and y from the short one; neither put the other's axis back.
    EXPECT_EQ(obj.position(), (Vector3{5, 1, 0}));
    EXPECT_TRUE(receiver.calls.empty());  // "AddDragnot" matches nothing and is ignored
    EXPECT_TRUE(log().empty());
}

TEST_F(TweenTest, TweensStartedByACompletionBeginWhereItEnded) {
    GameObject& arrow = world.createObject("Arrow");
    tween::moveTo(arrow, {{"y", -0.2}, {"time", 0.5}, {"loopType", "pingPong"}});
    receiver.onDone = [&] {
        // Without this the old pingPong would keep writing y alongside the new one, as it does not
        // end by itself.
        tween::stop(arrow);
        arrow.setPosition({4, 4, 0});
        tween::moveTo(arrow, {{"y", 3.8}, {"time", 0.5}, {"loopType", "pingPong"}});
        tween::moveTo(obj, {{"x", 0}, {"time", 1}, {"oncomplete", "Other"}});
    };
    tween::moveTo(obj, {{"x", 1}, {"time", 1}, {"oncomplete", "Done"}});
    steps(60);
    ASSERT_EQ(receiver.calls.size(), 1u);
    // One tween, so the old one is gone and the new one was accepted during the step.
    EXPECT_EQ(tween::count(arrow), 1u);
    // Tweens started by the handler begin where the sender ended, at the end of frame 59.
    EXPECT_EQ(arrow.position(), (Vector3{4, 4, 0}));
    // A full leg of the new tween, from 4 to 3.8. The frame in which the handler started it did
    // not count towards its time.
    steps(30);
    EXPECT_EQ(arrow.position(), (Vector3{4, 3.8f, 0}));
    // One frame short of the second tween's 60, so the count must still be 1.
    steps(29);
    ASSERT_EQ(receiver.calls.size(), 1u);
    steps(1);
    ASSERT_EQ(receiver.calls.size(), 2u);
    EXPECT_EQ(receiver.calls[1].name, "Other");
    // 60 frames for the first tween and 60 for the one its handler started.
    EXPECT_EQ(receiver.calls[1].frames, 120);
}

TEST_F(TweenTest, StopEndsAnObjectsTweensWithoutCompletion) {
    GameObject& b = world.createObject("b");
    tween::moveTo(obj, {{"x", 6}, {"time", 1}, {"oncomplete", "Done"}});
    tween::rotateBy(obj, {{"z", 1}, {"time", 1}, {"delay", 1}, {"oncomplete", "Done"}});
    tween::moveTo(b, {{"x", 6}, {"time", 1}, {"oncomplete", "Other"}, {"oncompletetarget", obj}});
    steps(30);
    tween::stop(obj);
    EXPECT_EQ(tween::count(obj), 0u);
    EXPECT_EQ(tween::count(b), 1u);
    steps(120);
    EXPECT_FLOAT_EQ(obj.position().x, 3);
    EXPECT_EQ(obj.localEulerAngles().z, 0);  // stopped while it waited out its delay
    // stop(obj) ends the tweens that move obj. The tween on b only reports to obj, so it plays on
    // and its message still arrives.
    ASSERT_EQ(receiver.calls.size(), 1u);
    EXPECT_EQ(receiver.calls[0].name, "Other");
    EXPECT_EQ(b.position().x, 6);
}

TEST_F(TweenTest, DestroyedObjectsEndTheirTweensQuietly) {
    GameObject& b = world.createObject("b");
    GameObject& watcher = world.createObject("watcher");
    GameObject& c = watcher.createChild("c");
    // Both of these report to obj, which stays alive, so an empty list of calls at the end means
    // that nothing was sent.
    tween::moveTo(b, {{"x", 6}, {"time", 0.5}, {"oncomplete", "Done"}, {"oncompletetarget", obj}});
    tween::moveTo(c, {{"x", 6}, {"time", 0.5}, {"oncomplete", "Done"}, {"oncompletetarget", obj}});
    // The completion target goes first: this tween still ends, with no one to tell.
    GameObject& d = world.createObject("d");
    d.addComponent<Receiver>();
    tween::moveTo(obj, {{"x", 2}, {"time", 1}, {"oncomplete", "Done"}, {"oncompletetarget", d}});
    steps(10);
    d.destroy();
    watcher.destroy();  // c goes with its parent
    // 29 frames in all, one before b's 30-frame tween is due.
    steps(19);
    b.destroy();  // in the frame b's tween ends: it must not send its message
    steps(1);
    // Of the three tweens only the one on obj is left.
    EXPECT_EQ(tween::Runner::of(world).size(), 1u);
    steps(30);
    // The loss of the completion target did not cut this tween short: it still reached its end
    // value.
    EXPECT_EQ(obj.position().x, 2);
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_EQ(tween::Runner::of(world).size(), 0u);
    EXPECT_TRUE(log().empty());
}

TEST_F(TweenTest, SeveralTweensRunAtOnceOnOneObject) {
    tween::moveTo(obj, {{"x", 6}, {"time", 1}});
    tween::rotateBy(obj, {{"z", 1}, {"time", 2}});
    tween::scaleTo(obj, {{"x", 2}, {"time", 0.5}});
    tween::scaleTo(obj, {{"y", 3}, {"time", 1}});
    // All four count at once: a second scaleTo() does not replace the first one.
    EXPECT_EQ(tween::count(obj), 4u);
    steps(30);
    // x has finished at 2, while y is half way from 1 to 3, which also happens to be 2.
    EXPECT_EQ(obj.localScale(), (Vector3{2, 2, 1}));
    EXPECT_FLOAT_EQ(obj.position().x, 3);
    // One turn in 120 frames is a quarter done after 30, hence 90 degrees.
    EXPECT_FLOAT_EQ(obj.localEulerAngles().z, 90);
    steps(30);
    EXPECT_EQ(obj.localScale(), (Vector3{2, 3, 1}));
    EXPECT_EQ(obj.position().x, 6);
    // Only the 2 s rotation is still running.
    EXPECT_EQ(tween::count(obj), 1u);
    steps(60);
    EXPECT_EQ(obj.localEulerAngles().z, 360);
    EXPECT_EQ(tween::count(obj), 0u);
}

TEST_F(TweenTest, MovesInWorldSpaceUnlessLocal) {
    GameObject& parent = world.createObject("parent");
    // An offset of 10 makes world and local x differ, so a mix-up of the two shows in the numbers.
    parent.setPosition({10, 0, 0});
    GameObject& local = parent.createChild("local");
    GameObject& global = parent.createChild("global");
    tween::moveTo(local, {{"x", 1}, {"time", 0.5}, {"islocal", true}});
    tween::moveTo(global, {{"x", 1}, {"time", 0.5}});
    steps(30);
    EXPECT_EQ(local.localPosition().x, 1);
    // Local 1 under a parent at 10 is 11 in the world.
    EXPECT_EQ(local.position().x, 11);
    EXPECT_EQ(global.position().x, 1);
    // To stand at 1 in the world, the child has to sit at 1 - 10 = -9 below its parent.
    EXPECT_EQ(global.localPosition().x, -9);
}

TEST_F(TweenTest, BadArgumentsAreLoggedAndLeftOut) {
    tween::moveTo(obj, {{"x", 6},
                        {"time", 1},
                        {"easetype", "easeOutWobble"},
                        {"looptype", "sometimes"},
                        {"delay", "soon"},
                        {"colour", 3}});
    // One entry each for the curve, the loop type, the delay that is text and the unknown name
    // "colour".
    ASSERT_EQ(log().size(), 4u);
    for (const auto& e : log()) EXPECT_EQ(e.level, engine::LogLevel::Warning);
    EXPECT_NE(log()[0].text.find("easeOutWobble"), std::string::npos);
    // The message names the object and the call, so the faulty request can be traced.
    EXPECT_NE(log()[0].text.find("TWEEN: [a.moveTo]"), std::string::npos);
    steps(30);
    // The good arguments still hold: x goes to 6 in 1 s, and half way is 3.
    EXPECT_FLOAT_EQ(obj.position().x, 3);  // linear, no delay
    steps(30);
    EXPECT_EQ(tween::count(obj), 0u);  // played once

    engine::Log::instance().clear();
    tween::moveTo(obj, {{"x", 9}, {"speed", 0}});  // would never arrive: it jumps instead
    steps(1);
    // After a single step the object is at its target, so a speed of 0 leaves no tween waiting for
    // ever.
    EXPECT_EQ(obj.position().x, 9);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].level, engine::LogLevel::Warning);
}

}  // namespace
