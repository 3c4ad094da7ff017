/*
 * Shows a star choice and sends the player to the store page, recording under kRatedKey that they
 * rated. SelectStars() only changes which images are shown; Rate() does not read the number
 * chosen. When the record is written depends on whether the parental gate is on.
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
engine::UiImage& chosenImage(const engine::GameObject& star) { return star.child(0).component<engine::UiImage>(); }
}  // namespace

void RateMenu::SelectStars(int i) {
    engine::GameObject& row = Stars.get();
    // Clears the whole row first so that a lower choice also turns stars off. With i = 3, children
    // 0, 1 and 2 are lit; i must not exceed the row's child count.
    for (std::size_t k = 0; k < row.childCount(); ++k) chosenImage(row.child(k)).enabled = false;
    for (int k = 0; k < i; ++k) chosenImage(row.child(static_cast<std::size_t>(k))).enabled = true;
}

void RateMenu::closeRateMenu() { menu.get().setActive(false); }

void RateMenu::Rate() {
    const services::Services& s = services::current();
    std::string page = services::storePageUrl(*s.config);
    // With the gate off, openLink() goes on at once, and the record is written before it whatever
    // the link call returns.
    if (!s.config->parentalGate) {
        s.prefs->setInt(kRatedKey, 1);
        ParentalGate::openLink(world(), std::move(page));
        return;
    }
    if (page.empty()) return;  // buildUrl refused the store's address and said why
    // A failed gate opened no page: the player has not rated, and the prompt must come back.
    ParentalGate::ask(
        world(),
        [page = std::move(page)] {
            // Here the record waits for open() to report success.
            if (services::current().links->open(page)) services::current().prefs->setInt(kRatedKey, 1);
        },
        [this] { closeRateMenu(); });
}

}  // namespace game
