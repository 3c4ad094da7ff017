#include "effects/arrow_effects.h"
#include "effects/register.h"
#include "platform/engine/registry.h"

namespace game {

void registerArrowEffects(engine::ComponentRegistry& registry) {
    registry.add<DownArrowEffect>();
    registry.add<LeftArrowEffect>();
    registry.add<ArrowEffect>();
}

}  // namespace game
