#pragma once

#include <string_view>

#include "platform/engine/component.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

/// The main menu's controller: plays the intro (the title "name" spins and shrinks, then the
/// buttons fly in), keeps "eyes" blinking, opens and closes the privacy notice, opens the
/// outside links and leads into the cleaning scene. Every visit reports the progression start
/// and asks for an interstitial; the analytics service is initialised once per run.
class Main_Manue final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Main_Manue";
    static const engine::MessageTable<Main_Manue> kMessages;
    /// Registers the type with its authored fields, beside its messages (kMessages).
    static void registerType(engine::ComponentRegistry& registry);

    void Start() override;

    /// Closes the privacy notice and shows and enables the menu controls wherever they stand.
    /// It loads no scene.
    void PlayGame();
    /// Opens the maker's privacy-policy page, past the parental gate.
    void Go();
    /// The back key on the menu: closes the privacy notice when it is open, else leaves the
    /// game past the parental gate.
    void BackKey();

    std::string_view typeName() const override { return kTypeName; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }

private:
    // Reached by the spin's completion message and by the scene's buttons.
    void NameFunction();
    void NameFunction1() {}
    void policy();
    void moreGameAction();
    void rateUseButtonAction();
    void NextScene();

    /// Eyes shown for 0.4 s, then hidden for 1.4 s, for as long as the scene lives.
    engine::Routine eyes_Animation();
    /// Tints the three menu buttons and "privacy" white with `alpha` and sets their buttons.
    void setMenuControls(float alpha, bool enabled);
};

}  // namespace game
