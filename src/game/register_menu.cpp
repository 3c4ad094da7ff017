/*
 * Adds Main_Manue to the registry without binding any fields to it.
 */
#include "game/main_manue.h"
#include "game/register_components.h"
#include "platform/engine/registry.h"

namespace game {

void registerMenuComponents(engine::ComponentRegistry& registry) { registry.add<Main_Manue>(); }

}  // namespace game
