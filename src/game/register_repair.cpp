#include "game/register_components.h"
#include "platform/engine/registry.h"

namespace game {

void registerRepairComponents(engine::ComponentRegistry& /*registry*/) {}

}  // namespace game
