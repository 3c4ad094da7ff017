#pragma once

#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/object_ref.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

/// The rating dialog: a row of stars lit to the chosen count (feedback only, never stored),
/// a rate control that opens the app's store page past the parental gate and records
/// "isRated" = 1 once it has, and a close control. The repair scene opens it while the player
/// has not rated.
class RateMenu final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "RateMenu";
    static const engine::MessageTable<RateMenu> kMessages;
    /// Registers the type with its authored fields, beside its messages (kMessages).
    static void registerType(engine::ComponentRegistry& registry);
    /// The store key that says the player has rated (1); the repair scene opens the dialog
    /// while it is 0 or missing.
    static constexpr const char* kRatedKey = "isRated";

    /// Lights the first `i` stars and darkens the rest; 0 or less darkens all. An `i` above
    /// the number of stars lights them all, then the missing star's lookup aborts the call.
    void SelectStars(int i);
    /// Deactivates the dialog; nothing is stored, so it opens again next time.
    void closeRateMenu();
    /// Opens the store page past the parental gate and stores 1 under "isRated" only once a
    /// grown-up passed the gate and the page was handed to the system; the dialog stays open.
    /// A failed or closed gate closes the dialog and leaves the flag as it was (no page, no
    /// rating: the prompt comes back). With the gate off, 1 is stored and the page opened.
    void Rate();

    std::string_view typeName() const override { return kTypeName; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }

private:
    /// The dialog's root.
    engine::ObjectRef menu;
    /// The star row: each child is a star whose first child carries the "chosen" image.
    engine::ObjectRef Stars;
};

}  // namespace game
