#include "game/process_state.h"

#include "ads/exhibit_ads.h"
#include "state/bg_sound_controller.h"
#include "state/game_manager.h"

namespace game {

void startFreshRun() {
    ExhibitAds::resetForTests();
    GameManager::resetForTests();
    BgSoundController::resetForTests();
}

}  // namespace game
