/*
 * Fills the component registry from one fixed list: the engine's and toolkit's types first, then
 * the game's, through an area's register function or a type's own static registerType.
 */
#include "game/register_components.h"

#include "ads/register.h"
#include "effects/register.h"
#include "game/about_page.h"
#include "game/first_script.h"
#include "game/main_manue.h"
#include "game/rate_menu.h"
#include "game/scond_scene.h"
#include "interaction/register.h"
#include "platform/engine/registry.h"
#include "platform/toolkit/toolkit.h"
#include "state/register.h"

namespace game {

void registerComponents(engine::ComponentRegistry& registry) {
    engine::registerEngineComponents(registry);
    toolkit::registerToolkitComponents(registry);
    registerInteractionComponents(registry);
    // Nothing registers itself, so a new scene controller needs its own call in this list.
    First_Script::registerType(registry);
    ScondScene::registerType(registry);
    RateMenu::registerType(registry);
    Main_Manue::registerType(registry);
    AboutButton::registerType(registry);
    registerArrowEffects(registry);
    registerDecorationEffects(registry);
    registerStateComponents(registry);
    registerAdsComponents(registry);
}

}  // namespace game
