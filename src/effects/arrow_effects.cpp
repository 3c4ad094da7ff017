#include "effects/arrow_effects.h"

#include "platform/engine/object.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"

namespace game {

void DownArrowEffect::Start() {
    const engine::Vector3 p = gameObject().position();
    tween::moveTo(gameObject(), {{"position", engine::Vector3{p.x, p.y - 0.2f, 0}},
                                 {"easeType", "easeOutSine"},
                                 {"time", 0.5f},
                                 {"loopType", "pingPong"}});
}

void LeftArrowEffect::Start() {
    const engine::Vector3 p = gameObject().position();
    tween::moveTo(gameObject(), {{"position", engine::Vector3{p.x + 0.2f, p.y, 0}},
                                 {"easeType", "easeOutSine"},
                                 {"time", 0.5f},
                                 {"loopType", "pingPong"}});
}

void ArrowEffect::Start() {
    tween::scaleTo(gameObject(), {{"x", 0.98f}, {"loopType", "pingPong"}, {"speed", 0.1f}, {"easeType", "linear"}});
}

void placeHintArrow(const engine::Component& from, float x, float y) {
    engine::GameObject& arrow = from.findObject("Arrow");
    auto& sprite = arrow.component<toolkit::Sprite>();
    sprite.color = {1, 1, 1, 0};
    // Stop first: the old bob would otherwise keep pulling the arrow to its old place.
    tween::stop(arrow);
    if (auto* down = arrow.findComponent<DownArrowEffect>()) arrow.removeComponent(*down);
    if (auto* left = arrow.findComponent<LeftArrowEffect>()) arrow.removeComponent(*left);
    // Move before adding: the new effect bobs from where it finds the arrow when it starts.
    arrow.setPosition({x, y, 0});
    arrow.addComponent<DownArrowEffect>();
    sprite.color = {1, 1, 1, 1};
}

}  // namespace game
