#include "effects/arrow_effects.h"

#include "platform/engine/object.h"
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

}  // namespace game
