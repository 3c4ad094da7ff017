#include "game/register_components.h"
#include "platform/engine/registry.h"

namespace game {

void registerInteractionComponents(engine::ComponentRegistry& /*registry*/) {}

}  // namespace game
