#pragma once

#include <string_view>

namespace engine {
class Component;
}
namespace toolkit {
class Button;
}

namespace game {

// What the scene controllers do to objects they find by name (active objects only; a missing
// object or component throws the engine's LookupError, which aborts the calling callback).

/// Plays the particle system of `name`, drawn at `sortingOrder`.
void playParticles(const engine::Component& from, std::string_view name, int sortingOrder);
/// Starts the sound of `name` from its beginning.
void playSound(const engine::Component& from, std::string_view name);
/// The button of `name`.
toolkit::Button& button(const engine::Component& from, std::string_view name);

}  // namespace game
