#include "effects/arrow_effects.h"
#include "effects/register.h"
#include "platform/engine/registry.h"

namespace game {

void registerArrowEffects(engine::ComponentRegistry& registry) {
    // No shipped scene names these: the hint arrow gets its DownArrowEffect from code
    // (placeHintArrow). They are registered so that a scene file may.
    registry.add<DownArrowEffect>();
    registry.add<LeftArrowEffect>();
    registry.add<ArrowEffect>();
}

}  // namespace game
