/*
 * Finds an object by name through the calling component and acts on one of its components, so
 * callers need to keep no references between calls.
 */
#include "game/named_objects.h"

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/toolkit/toolkit.h"

namespace game {

void playParticles(const engine::Component& from, std::string_view name, int sortingOrder) {
    auto& particles = from.findObject(name).component<engine::ParticleSystem>();
    // Set before play; the order stays on the system afterwards.
    particles.sortingOrder = sortingOrder;
    particles.play();
}

void playSound(const engine::Component& from, std::string_view name) {
    from.findObject(name).component<engine::AudioSource>().play();
}

toolkit::Button& button(const engine::Component& from, std::string_view name) {
    return from.findObject(name).component<toolkit::Button>();
}

}  // namespace game
