/*
 * Shows a star choice, closes the menu and sends the player to the store page. The number of stars
 * is only displayed: it is not stored, and Rate does not read it.
 */
#include "game/rate_menu.h"

#include "game/parental_gate.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/services/config.h"
#include "platform/services/links.h"
#include "platform/services/services.h"
#include "platform/services/store.h"

namespace game {

const engine::MessageTable<RateMenu> RateMenu::kMessages{
    {"SelectStars", &RateMenu::SelectStars},
    {"closeRateMenu", &RateMenu::closeRateMenu},
    {"Rate", &RateMenu::Rate},
};

void RateMenu::registerType(engine::ComponentRegistry& registry) {
    registry.add<RateMenu>().field("menu", &RateMenu::menu).field("Stars", &RateMenu::Stars);
}

namespace {
// The first child of each star must carry the UiImage that marks it as chosen.
engine::UiImage& chosenImage(const engine::GameObject& star) { return star.child(0).component<engine::UiImage>(); }
}  // namespace

void RateMenu::SelectStars(int i) {
    engine::GameObject& row = Stars.get();
    // Clears the whole row first, so a lower choice also puts out stars lit before. With i = 3
    // children 0, 1 and 2 light up; with 0 none does.
    for (std::size_t k = 0; k < row.childCount(); ++k) chosenImage(row.child(k)).enabled = false;
    for (int k = 0; k < i; ++k) chosenImage(row.child(static_cast<std::size_t>(k))).enabled = true;
}

void RateMenu::closeRateMenu() { menu.get().setActive(false); }

void RateMenu::Rate() {
    services::current().prefs->setInt(kRatedKey, 1);
    // The flag is stored whatever the gate's answer; only the page waits for a grown-up.
    ParentalGate::openLink(world(), services::storePageUrl(*services::current().config));
}

}  // namespace game
