/*
 * Builds a modal page in code and opens it from a button that first passes the parental gate.
 * OpenAbout hands the gate a callback; once that runs, open() creates a named object, adds the
 * page to it, and build() hangs the shade, panel, texts and close control under it before the
 * first layout(). The object's name and m_closed together tell find() whether a page is open, so
 * closing sets the flag and then destroys the object.
 */
#include "game/about_page.h"

#include <string>

#include "game/overlay_layout.h"
#include "game/parental_gate.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/version.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"

namespace game {

const engine::MessageTable<AboutPage> AboutPage::kMessages{
    {"AboutClose", &AboutPage::AboutClose},
};

const engine::MessageTable<AboutButton> AboutButton::kMessages{
    {"OpenAbout", &AboutButton::OpenAbout},
};

namespace {

// Above every scene's drawing, below the parental gate (30000) and the test advertisements.
constexpr int kOrder = 29900;
constexpr engine::Color kInk{0.18f, 0.29f, 0.42f, 1};

#ifdef __EMSCRIPTEN__
// Chosen at compile time, so a build holds just one of the two keys and build() needs no platform
// check.
constexpr const char* kNoticesKey = "about.noticesWeb";
#else
constexpr const char* kNoticesKey = "about.noticesDesktop";
#endif

}  // namespace

void AboutButton::registerType(engine::ComponentRegistry& registry) { registry.add<AboutButton>(); }

void AboutButton::OpenAbout() {
    engine::World& w = world();
    // The callback may run long after this press, so it captures the world and not the button.
    // With the gate switched off it runs before ask() returns.
    ParentalGate::ask(w, [&w] { AboutPage::open(w); });
}

AboutPage* AboutPage::find(const engine::World& world) {
    engine::GameObject* o = world.tryFindObject("AboutPage");
    if (!o || o->destroyed()) return nullptr;
    AboutPage* page = o->findComponent<AboutPage>();
    // A closed page counts as absent even if its object can still be found by name, so open() can
    // build a new one straight after a close.
    return page && !page->m_closed ? page : nullptr;
}

void AboutPage::open(engine::World& world) {
    if (find(world)) return;
    engine::GameObject& root = world.createObject("AboutPage");
    root.addComponent<AboutPage>().build();
}

void AboutPage::layout() { layoutOverlay(gameObject(), world()); }

void AboutPage::build() {
    engine::GameObject& root = gameObject();
    const engine::Texts& texts = world().texts();
    auto& modal = root.addComponent<engine::ModalLayer>();
    modal.order = kOrder;
    modal.onBack = [this] { AboutClose(); };

    // The shade first (child 0): layout() spreads it over the view.
    engine::GameObject& shade =
        toolkit::addSpriteChild(root, "AboutShade", "sprites/gate/shade.svg", {20, 12}, {}, kOrder, {1, 1, 1, 0.55f});
    // Gets no size here: layoutOverlay() sets the collider and the sprite to the same size, and
    // needs both components on child 0.
    shade.addComponent<engine::BoxCollider2D>();
    toolkit::addSpriteChild(root, "AboutPanel", "sprites/gate/panel.svg", {11, 7.6f}, {}, kOrder + 1);
    toolkit::addTextChild(root, "AboutTitle", texts.get("about.title"), 0.5f, {0, 3.2f, 0}, {8, 0.95f}, kOrder + 3,
                          kInk);
    toolkit::addTextChild(root, "AboutVersion", texts.format("about.version", {std::string(engine::gameVersion())}),
                          0.28f, {0, 2.05f, 0}, {10, 0.55f}, kOrder + 3, kInk);
    toolkit::addTextChild(root, "AboutCredits", texts.get("about.credits"), 0.2f, {0, 0.6f, 0}, {10.2f, 2.2f},
                          kOrder + 3, kInk);
    toolkit::addTextChild(root, "AboutNotices", texts.get(kNoticesKey), 0.2f, {0, -1.25f, 0}, {10.2f, 0.95f},
                          kOrder + 3, kInk);
    toolkit::addTextChild(root, "AboutPrivacy", texts.get("about.privacy"), 0.2f, {0, -2.55f, 0}, {10.2f, 0.95f},
                          kOrder + 3, kInk);
    engine::GameObject& close = toolkit::addSpriteChild(root, "AboutClose", "sprites/gate/close.svg", {0.95f, 0.95f},
                                                        {4.75f, 3.2f, 0}, kOrder + 3);
    // Like every control of a view built in code, at least 48 dp on any screen.
    toolkit::addButton(close, root, "AboutClose", {1.4f, 1.4f});
    // Comes after the children because it resizes the shade, replacing the 20 by 12 given above.
    layout();
}

void AboutPage::AboutClose() {
    // The close control and the back key both lead here, so a second call must do nothing.
    if (m_closed) return;
    m_closed = true;
    gameObject().destroy();
}

}  // namespace game
