/*
 * Runs the menu by tweens and by messages sent by name. Start sets the title moving; the end of
 * its spin sends NameFunction, which launches the button flights, so the menu assembles only after
 * the spin. Whether the privacy notice is open has no flag of its own: policy and PlayGame write
 * the scale of "notice", and BackKey reads it. Links and quitting pass through ParentalGate, while
 * NextScene loads the cleaning scene directly.
 */
#include "game/main_manue.h"

#include "ads/exhibit_ads.h"
#include "effects/decorations.h"
#include "game/parental_gate.h"
#include "game/scenes.h"
#include "platform/engine/components.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/services/analytics.h"
#include "platform/services/config.h"
#include "platform/services/links.h"
#include "platform/services/services.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"
#include "state/game_manager.h"

namespace game {

// Messages arrive as strings, so a renamed method needs its row and each sender's string changed
// together. "NameFunctionnot", which several tweens here send on completion, has no row, so no
// method of this class answers it.
const engine::MessageTable<Main_Manue> Main_Manue::kMessages{
    {"NameFunction", &Main_Manue::NameFunction},
    {"NameFunction1", &Main_Manue::NameFunction1},
    {"policy", &Main_Manue::policy},
    {"PlayGame", &Main_Manue::PlayGame},
    {"BackKey", &Main_Manue::BackKey},
    {"Go", &Main_Manue::Go},
    {"moreGameAction", &Main_Manue::moreGameAction},
    {"rateUseButtonAction", &Main_Manue::rateUseButtonAction},
    {"NextScene", &Main_Manue::NextScene},
};

void Main_Manue::registerType(engine::ComponentRegistry& registry) {
    registry.add<Main_Manue>();  // no authored fields
}

namespace {

constexpr const char* kMenuButtons[] = {"button1", "button2", "button3"};

// One tween of the intro: the object's name, its goal, and the delay in seconds counted from
// NameFunction.
struct Flight {
    const char* object;
    float x, y, delay;
    const char* ease;
};
// Each flight lasts one second and the delays step by one, so each starts as the one before lands:
// "button1" moves from 1 s to 2 s, "button2" from 2 s to 3 s, and "button3" lands at 5 s.
constexpr Flight kFlights[] = {
    {"button1", -0.3328894f, -0.3685124f, 1, "easeOutBounce"},
    {"button2", 1.070726f, -1.159994f, 2, "linear"},
    {"privacy", 2.6f, -2, 3, "linear"},
    {"button3", 3.79f, -2.62f, 4, "linear"},
};

/// Opens the page once a grown-up has passed the parental gate; a refused address (logged by
/// buildUrl) asks nothing.
void openLink(engine::World& world, const services::LinkTarget& where, std::string_view path,
              const services::QueryParams& query = {}) {
    ParentalGate::openLink(world, services::buildUrl(where.scheme, where.host, path, query));
}

}  // namespace

void Main_Manue::Start() {
    GameManager& record = GameManager::Instance();
    services::Analytics& analytics = *services::current().analytics;
    // The flag sits in the GameManager record, not in this component, so a later visit to the menu
    // finds it set. Initialisation comes before the progression event, which is sent on every
    // visit.
    if (!record.GA_isInitialized) {
        record.GA_isInitialized = true;
        analytics.initialize();
    }
    analytics.progression(services::ProgressionStatus::Start, "game");

    startRoutine(eyes_Animation());

    engine::GameObject& name = findObject("name");
    // Both title tweens wait 1 s and then overlap: the spin ends at 3 s, this shrink at 4 s. Only
    // the spin's completion leads on, and the first flight's own 1 s delay makes it start just as
    // the shrink ends.
    tween::scaleTo(name, {{"x", 0.7},
                          {"y", 0.7},
                          {"time", 3},
                          {"delay", 1},
                          {"easetype", "linear"},
                          {"oncomplete", "NameFunctionnot"},
                          {"oncompletetarget", gameObject()}});
    // 1440 degrees is four whole turns, so the title comes to rest at the same angle as 0.
    tween::rotateTo(name, {{"z", 1440},
                           {"time", 2},
                           {"delay", 1},
                           {"easetype", "linear"},
                           {"oncomplete", "NameFunction"},
                           {"oncompletetarget", gameObject()}});

    ExhibitAds::Instance().ShowQuorrelAd();
}

void Main_Manue::NameFunction() {
    for (const Flight& f : kFlights)
        tween::moveTo(findObject(f.object), {{"x", f.x},
                                             {"y", f.y},
                                             {"time", 1},
                                             {"delay", f.delay},
                                             {"easetype", f.ease},
                                             {"oncomplete", "NameFunctionnot"},
                                             {"oncompletetarget", gameObject()}});
}

engine::Routine Main_Manue::eyes_Animation() {
    // Passes a lookup instead of a reference, so blinkEyes can find "eyes" afresh whenever it
    // needs it.
    return blinkEyes([this]() -> engine::GameObject& { return findObject("eyes"); });
}

// Hides by alpha and disables the buttons, but leaves the objects active: findObject sees active
// objects only, so PlayGame could not find a deactivated button again. "privacy" is handled apart
// because it is drawn by a SpriteRenderer, not a toolkit Sprite.
void Main_Manue::setMenuControls(float alpha, bool enabled) {
    for (const char* name : kMenuButtons) {
        engine::GameObject& button = findObject(name);
        button.component<toolkit::Sprite>().color = {1, 1, 1, alpha};
        button.component<toolkit::Button>().enabled = enabled;
    }
    engine::GameObject& privacy = findObject("privacy");
    privacy.component<engine::SpriteRenderer>().color = {1, 1, 1, alpha};
    privacy.component<toolkit::Button>().enabled = enabled;
}

void Main_Manue::policy() {
    // The x scale is what BackKey tests, so it must be nonzero here and zero in PlayGame.
    findObject("notice").setLocalScale({1, 1, 0});
    setMenuControls(0, false);
}

void Main_Manue::PlayGame() {
    findObject("notice").setLocalScale({0, 0, 0});
    setMenuControls(1, true);
}

void Main_Manue::BackKey() {
    // The notice is open while it has a size; closing it is all back does then.
    if (findObject("notice").localScale().x != 0) {
        PlayGame();
        return;
    }
    // Leaving the game is for grown-ups too: a child's stray press never quits at once.
    engine::World& w = world();
    // The callback may run many frames later, so it captures the world and not this component.
    ParentalGate::ask(w, [&w] { w.requestQuit(); });
}

void Main_Manue::Go() {
    const services::GameConfig& c = *services::current().config;
    openLink(world(), c.privacy, "/privacy-policy.html");
}

void Main_Manue::moreGameAction() {
    engine::log::info("More Button press");
    const services::GameConfig& c = *services::current().config;
    openLink(world(), c.store, "/store/apps/developer", {{"id", "Quillomar"}});
}

void Main_Manue::rateUseButtonAction() {
    engine::log::info("rateUs Button press");
    // storePageUrl gives a complete address, so this goes straight to the gate without the local
    // helper that joins host, path and query.
    ParentalGate::openLink(world(), services::storePageUrl(*services::current().config));
}

void Main_Manue::NextScene() { world().loadScene(scenes::kCleaning); }

}  // namespace game
