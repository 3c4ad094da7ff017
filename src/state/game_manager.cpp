#include "state/game_manager.h"

#include <memory>

namespace game {

namespace {
// The single record; a test reset replaces it, nothing else ever does.
std::unique_ptr<GameManager>& slot() {
    static std::unique_ptr<GameManager> instance;
    return instance;
}
}  // namespace

GameManager& GameManager::Instance() {
    auto& s = slot();
    if (!s) s.reset(new GameManager());
    return *s;
}

void GameManager::resetForTests() { slot().reset(); }

}  // namespace game
