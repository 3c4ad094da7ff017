/*
 * Polls the watched objects on each update and, the first time all match, starts a routine that
 * plays the effects and then waits before the fanfare.
 */
#include "effects/celebration.h"

#include <cmath>

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace game {

namespace {

void playSound(engine::World& world, const std::string& name) {
    if (auto* o = world.tryFindObject(name))
        if (auto* a = o->findComponent<engine::AudioSource>()) a->play();
}

}  // namespace

bool Celebration::done() const {
    // Without this, an empty list would pass the loop and celebrate on the first update.
    if (watch.empty()) return false;
    for (const std::string& name : watch) {
        const engine::GameObject* o = world().tryFindObject(name);
        // A missing object counts as not done. The difference isn't wrapped: for 180, a reading of
        // 179.995 passes but -180 fails.
        if (!o || std::abs(o->localEulerAngles().z - angle) > 0.01f) return false;
    }
    return true;
}

void Celebration::Update() {
    if (m_celebrated || !done()) return;
    m_celebrated = true;
    startRoutine(celebrate());
}

engine::Routine Celebration::celebrate() {
    if (auto* face = world().findAnyObject(smile)) face->setActive(true);
    playSound(world(), honkSound);
    for (const std::string& name : confetti)
        if (auto* o = world().tryFindObject(name))
            if (auto* ps = o->findComponent<engine::ParticleSystem>()) ps->play();
    co_await engine::wait(fanfareDelay);
    playSound(world(), fanfareSound);
}

}  // namespace game
