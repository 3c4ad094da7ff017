#include "effects/decorations.h"

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"

namespace game {

void ButtonEffect::Start() {
    gameObject().rotate({0, 0, 5});
    tween::rotateTo(gameObject(), {{"z", -5}, {"loopType", "pingPong"}, {"speed", 45}, {"easeType", "linear"}});
}

void Rotation::Start() {
    gameObject().rotate({0, 0, 5});
    tween::rotateTo(gameObject(), {{"z", -15000}, {"speed", 20}, {"easeType", "linear"}});
}

void ScaleBtnEffect::Start() {
    tween::scaleTo(gameObject(),
                   {{"x", 1.1}, {"y", 1.1}, {"time", 0.5}, {"easetype", "easeOutElastic"}, {"loopType", "pingPong"}});
}

void PlayButtonTween::Start() {
    tween::scaleTo(
        gameObject(),
        {{"scale", engine::Vector3{1.06f, 1.06f, 0}}, {"time", 0.5}, {"easetype", "linear"}, {"looptype", "pingPong"}});
}

void BlinkEffect::Start() { startRoutine(blinkEffect()); }

engine::Routine BlinkEffect::blinkEffect() {
    // Each pass is one hidden and one shown phase; looping here is the same as starting a
    // fresh run at the end of each pass, without a new coroutine frame every time.
    for (;;) {
        gameObject().component<engine::SpriteRenderer>().color = {1, 1, 1, 0};
        time = world().randomRange(0, 1);
        co_await engine::wait(time);
        gameObject().component<engine::SpriteRenderer>().color = {1, 1, 1, 1};
        time = world().randomRange(0, 1);
        co_await engine::wait(time);
    }
}

engine::Routine blinkEyes(std::function<engine::GameObject&()> eyes) {
    // One pass per blink cycle; looping is the same as starting a fresh run after each pass.
    for (;;) {
        co_await engine::wait(0.4f);
        eyes().setLocalScale({0, 0, 0});
        co_await engine::wait(1.4f);
        eyes().setLocalScale({1, 1, 1});
    }
}

void TruckEyes::Start() {
    startRoutine(blinkEyes([this]() -> engine::GameObject& { return gameObject(); }));
}

}  // namespace game
