#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Registers the advertising components of the scenes.
void registerAdsComponents(engine::ComponentRegistry& registry);

}  // namespace game
