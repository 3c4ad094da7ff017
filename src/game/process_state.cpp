/*
 * Clears each holder of process-wide state through its own reset, including the parental gate's
 * memory of its last question.
 */
#include "game/process_state.h"

#include "ads/exhibit_ads.h"
#include "game/parental_gate.h"
#include "state/bg_sound_controller.h"
#include "state/game_manager.h"

namespace game {

void startFreshRun() {
    ExhibitAds::resetForTests();
    GameManager::resetForTests();
    BgSoundController::resetForTests();
    ParentalGate::resetForTests();
}

}  // namespace game
