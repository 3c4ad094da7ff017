#pragma once

#include <string_view>

#include "platform/engine/component.h"

namespace engine {
class ComponentRegistry;
class World;
}  // namespace engine

namespace game {

/// The page for grown-ups, behind the parental gate: the game's version, what ships with it
/// and under which licences, where the full notices are, and what the game keeps about its
/// players, all in the run's language. A modal dialog built by code in the loaded scene
/// ("AboutPage" and its children, the close control "AboutClose"), laid out for that scene's
/// camera over its 16:9 safe area like the gate (again at every resize or rotation); the close
/// control and the back key close it.
class AboutPage final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AboutPage";
    static const engine::MessageTable<AboutPage> kMessages;

    /// Opens the page in `world`; while one is open, nothing more happens.
    static void open(engine::World& world);
    /// The page open in `world`, or nullptr.
    static AboutPage* find(const engine::World& world);

    /// The close control (and the back key).
    void AboutClose();

    void onScreenResized() override { layout(); }

    std::string_view typeName() const override { return kTypeName; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }

private:
    void build();
    void layout();
    bool m_closed = false;
};

/// The menu's control for grown-ups: a press asks the parental gate, and a grown-up who
/// answers it gets the about page.
class AboutButton final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AboutButton";
    static const engine::MessageTable<AboutButton> kMessages;
    static void registerType(engine::ComponentRegistry& registry);

    /// Bound to the control's button.
    void OpenAbout();

    std::string_view typeName() const override { return kTypeName; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }
};

}  // namespace game
