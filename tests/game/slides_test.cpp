// The game's authored moves, one row each: which object moves, how (easing), for how long and
// after what delay, once the message that starts it has run. A wrong easing or duration fails
// here with the object's name, not only as a changed replay digest.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/scenes.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/tween/ease.h"
#include "platform/tween/runner.h"
#include "support/headless_game.h"

namespace {

using tween::Op;

struct Slide {
    int scene;
    const char* controller;  ///< the object whose component sends the message
    const char* message;     ///< nullptr: the scene's start
    int times;               ///< how many times the message is sent (a countdown runs out)
    const char* object;
    Op op;
    const char* ease;
    float seconds;
    float delay;
};

constexpr int kMenu = game::scenes::kMenu, kCleaning = game::scenes::kCleaning, kRepair = game::scenes::kRepair;

constexpr Slide kSlides[] = {
    // The menu: the title grows and spins, then the buttons fly in one after another.
    {kMenu, "MainMenu", nullptr, 0, "name", Op::ScaleTo, "linear", 3, 1},
    {kMenu, "MainMenu", nullptr, 0, "name", Op::RotateTo, "linear", 2, 1},
    {kMenu, "MainMenu", "NameFunction", 1, "button1", Op::MoveTo, "easeOutBounce", 1, 1},
    {kMenu, "MainMenu", "NameFunction", 1, "button2", Op::MoveTo, "linear", 1, 2},
    {kMenu, "MainMenu", "NameFunction", 1, "privacy", Op::MoveTo, "linear", 1, 3},
    {kMenu, "MainMenu", "NameFunction", 1, "button3", Op::MoveTo, "linear", 1, 4},
    // The cleaning scene: each stage's panel slides in when its button is pressed, the sponge
    // bounces in after the first panel, and each countdown that runs out slides its panel away.
    {kCleaning, "1st_Scene", "LeftButton", 1, "Left1_Part", Op::MoveTo, "linear", 1, 0},
    {kCleaning, "1st_Scene", "LeftButton", 1, "dust", Op::MoveTo, "easeOutBounce", 1, 2},
    {kCleaning, "1st_Scene", "CenterButton", 1, "Center1_Part", Op::MoveTo, "linear", 1, 0},
    {kCleaning, "1st_Scene", "RightButton", 1, "Right_Part", Op::MoveTo, "linear", 1, 0},
    {kCleaning, "1st_Scene", "TimerFunction", 50, "Left1_Part", Op::MoveTo, "linear", 1, 1},
    {kCleaning, "1st_Scene", "TimerFunction", 50, "dust", Op::MoveTo, "easeOutBounce", 1, 0},
    {kCleaning, "1st_Scene", "TimerFunction1", 30, "Center1_Part", Op::MoveTo, "linear", 1, 0},
    {kCleaning, "1st_Scene", "TimerFunction2", 10, "Right_Part", Op::MoveTo, "linear", 1, 0},
    // The repair scene: the dialog bounces in and out, then each spare part bounces to the
    // pick-up place when the one before it is fitted.
    {kRepair, "2nd_Scene", nullptr, 0, "Dialog", Op::MoveTo, "easeOutBounce", 1, 0},
    {kRepair, "2nd_Scene", "DialogTest", 1, "Dialog", Op::MoveTo, "easeOutBounce", 1, 1},
    {kRepair, "2nd_Scene", "DialogTest", 1, "part5", Op::MoveTo, "easeOutBounce", 1, 2},
    {kRepair, "2nd_Scene", "Function1", 1, "part13", Op::MoveTo, "easeOutBounce", 1, 2},
    {kRepair, "2nd_Scene", "Function2", 1, "part21", Op::MoveTo, "easeOutBounce", 1, 2},
};

const char* opName(Op op) {
    switch (op) {
        case Op::MoveTo: return "moves";
        case Op::ScaleTo: return "scales";
        case Op::RotateTo: return "turns to";
        case Op::RotateBy: return "turns by";
    }
    return "?";
}

std::string describe(const Slide& s) {
    return "scene " + std::to_string(s.scene) + ", " +
           (s.message ? std::string("after ") + s.message : "at its start") + ": \"" + s.object + "\" " + opName(s.op);
}

std::string how(std::string_view ease, float seconds, float delay) {
    char text[96];
    std::snprintf(text, sizeof text, "%s over %.3g s after %.3g s", std::string(ease).c_str(), seconds, delay);
    return text;
}

}  // namespace

TEST(Slides, EachAuthoredMoveHasItsObjectEasingAndDuration) {
    for (const Slide& s : kSlides) {
        HeadlessGame g(s.scene);
        g.stepFrames(1);  // the scene's Start runs; what it starts has had one frame
        float elapsed = static_cast<float>(engine::kFrameSeconds);
        if (s.message) {
            for (int i = 0; i < s.times; ++i) g.world().sendMessage(g.object(s.controller), s.message);
            elapsed = 0;
        }
        const auto tweens = tween::Runner::of(g.world()).inFlight(g.object(s.object));
        const tween::Runner::InFlight* found = nullptr;
        for (const auto& t : tweens)
            if (t.op == s.op) found = &t;  // the newest: the one the message just started
        const std::string expected = describe(s) + " with " + how(s.ease, s.seconds, s.delay);
        if (!found) {
            ADD_FAILURE() << expected << "; the game starts no such tween";
            continue;
        }
        const std::string_view ease = tween::easeName(found->ease);
        const float delay = found->delayLeft + elapsed;
        const bool same = ease == s.ease && std::abs(found->seconds - s.seconds) < 1e-4f &&
                          (std::abs(delay - s.delay) < 1e-4f || (elapsed > 0 && s.delay == 0 && found->delayLeft == 0));
        if (!same) ADD_FAILURE() << expected << "; the game has " << how(ease, found->seconds, delay);
    }
}
