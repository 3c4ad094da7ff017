#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Registers the drag tool.
void registerInteractionComponents(engine::ComponentRegistry& registry);

}  // namespace game
