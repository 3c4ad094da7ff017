#include "state/bg_sound_controller.h"

#include "platform/engine/object.h"

namespace game {

namespace {
BgSoundController* s_instance = nullptr;
}  // namespace

BgSoundController* BgSoundController::Instance() { return s_instance; }

void BgSoundController::resetForTests() { s_instance = nullptr; }

BgSoundController::~BgSoundController() {
    if (s_instance == this) s_instance = nullptr;
}

void BgSoundController::Awake() {
    // A kept object that has been destroyed (but not yet freed) counts as gone.
    const bool keptAlive = s_instance && !s_instance->removed() && !s_instance->gameObject().destroyed();
    if (keptAlive && s_instance != this) {
        gameObject().destroy();
        return;
    }
    s_instance = this;
    gameObject().setKeepAlive(true);
}

}  // namespace game
