#pragma once

#include <string_view>

#include "platform/engine/component.h"

namespace game {

/// Keeps the first music object alive across scene loads and destroys every later copy, so
/// exactly one music object exists however often a scene that carries one is loaded. The
/// music itself is authored on the same object; this component never touches the sound.
class BgSoundController final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BgSoundController";

    /// The kept music component, or nullptr while none is alive.
    static BgSoundController* Instance();
    /// Forgets the kept component (a new run of the app in tests).
    static void resetForTests();

    ~BgSoundController() override;

    /// The first one to wake is kept; a later one destroys its own object.
    void Awake() override;

    std::string_view typeName() const override { return kTypeName; }
};

}  // namespace game
