#include "game/register_components.h"
#include "platform/engine/registry.h"

namespace game {

void registerMenuComponents(engine::ComponentRegistry& /*registry*/) {}

}  // namespace game
