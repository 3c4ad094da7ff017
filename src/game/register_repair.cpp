/*
 * Adds ScondScene and RateMenu to the registry, binding two members of each to the names scene
 * data uses to fill them.
 */
#include "game/rate_menu.h"
#include "game/register_components.h"
#include "game/scond_scene.h"
#include "platform/engine/registry.h"

namespace game {

void registerRepairComponents(engine::ComponentRegistry& registry) {
    registry.add<ScondScene>()
        .field("ratingMenu", &ScondScene::ratingMenu)
        .field("timerCounter", &ScondScene::timerCounter);
    registry.add<RateMenu>().field("menu", &RateMenu::menu).field("Stars", &RateMenu::Stars);
}

}  // namespace game
