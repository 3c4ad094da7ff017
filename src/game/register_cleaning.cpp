/*
 * Adds First_Script to the registry and binds six of its members, three counters and three object
 * fields, to the names under which scene data can supply their values.
 */
#include "game/first_script.h"
#include "game/register_components.h"
#include "platform/engine/registry.h"

namespace game {

void registerCleaningComponents(engine::ComponentRegistry& registry) {
    registry.add<First_Script>()
        .field("timerCounter", &First_Script::timerCounter)
        .field("timerCounter1", &First_Script::timerCounter1)
        .field("timerCounter2", &First_Script::timerCounter2)
        .field("LeftObject", &First_Script::LeftObject)
        .field("rightObject", &First_Script::rightObject)
        .field("CenterObject", &First_Script::CenterObject);
}

}  // namespace game
