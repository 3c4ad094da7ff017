#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace engine {
class World;
}
namespace toolkit {
class TextMesh;
}

namespace game {

/// The parental gate: a small modal dialog that stands before everything that leaves the game
/// (the outgoing links, quitting from the menu). It asks for three different numbers, written
/// as words in the run's language ("Tap nine, four, seven"), to be tapped in order on ten large number keys. A young
/// child who cannot read passes it by tapping around about once in a thousand tries; a
/// grown-up passes it at once. The first wrong digit, the close control and the back key close
/// it without going on.
///
/// The numbers come from the world's seeded random numbers, so a run with a seed replays,
/// and are never the same as the ones asked before in this run of the app.
///
/// It is built by code in the loaded scene ("ParentalGate" and its children; the keys are
/// "GateKey0" ... "GateKey9", the close control "GateClose"), laid out for that scene's camera
/// over its 16:9 safe area (again at every resize or rotation), and goes away with the scene.
/// Every key and the close control is at least 48 dp on any screen.
class ParentalGate final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ParentalGate";
    static const engine::MessageTable<ParentalGate> kMessages;

    /// Runs `passed` once a grown-up has answered, or `refused` when the gate is failed or
    /// closed (its close control, the back key). With `parentalGate` off in the configuration
    /// `passed` runs at once. While a gate is already open, a second request is dropped, and
    /// a gate that goes away with its scene runs neither.
    static void ask(engine::World& world, std::function<void()> passed, std::function<void()> refused = {});
    /// Opens `url` past the gate; an empty address (one buildUrl refused and logged) asks nothing.
    static void openLink(engine::World& world, std::string url);
    /// The gate open in `world`, or nullptr.
    static ParentalGate* find(const engine::World& world);
    /// Forgets the question asked last (a new run of the app).
    static void resetForTests();

    /// A press on a number key: the next digit of the answer.
    void GateKey(int digit);
    /// The close control (and the back key): closes the gate; nothing goes on.
    void GateClose();
    /// A new screen size or shape: the shade covers the view again.
    void onScreenResized() override { layout(); }

    /// The question as shown, "Tap nine, four, seven".
    const std::string& question() const { return m_question; }
    /// The digits to tap, "947".
    const std::string& answer() const { return m_answer; }
    /// The digits typed so far.
    const std::string& entered() const { return m_entered; }

    std::string_view typeName() const override { return kTypeName; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }

private:
    void build();
    /// Centres the gate on the camera over its safe area and spreads the shade over the view.
    void layout();
    void finish(bool passed);
    void showEntered();

    std::string m_answer;
    std::string m_question;
    std::string m_entered;
    std::function<void()> m_passed;
    std::function<void()> m_refused;
    toolkit::TextMesh* m_answerText = nullptr;  ///< a child of the gate's own object
    bool m_done = false;
};

}  // namespace game
