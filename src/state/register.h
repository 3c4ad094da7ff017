#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Registers the background-music keeper and the test component.
void registerStateComponents(engine::ComponentRegistry& registry);

}  // namespace game
