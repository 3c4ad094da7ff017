/*
 * Stands between a request and its action by asking for three different digits in order. ask()
 * stores the two callbacks, draws a sequence, turns it into a worded question and builds the
 * dialog; each key press then goes to GateKey(), which either extends m_entered or ends the gate.
 * Every ending goes through finish(), which runs at most one callback, once. The index of the last
 * sequence is shared by all gates of the process, so that no question comes twice in a row.
 */
#include "game/parental_gate.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "game/overlay_layout.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/services/config.h"
#include "platform/services/links.h"
#include "platform/services/services.h"
#include "platform/toolkit/toolkit.h"

namespace game {

const engine::MessageTable<ParentalGate> ParentalGate::kMessages{
    {"GateKey", &ParentalGate::GateKey},
    {"GateClose", &ParentalGate::GateClose},
};

namespace {

// Above every scene's drawing, below the test advertisements (31000 and up).
constexpr int kOrder = 30000;
constexpr engine::Color kInk{0.18f, 0.29f, 0.42f, 1};

constexpr int kDigits = 3;
constexpr int kSequences = 10 * 9 * 8;  // three different digits, in order

/// Sequence `index` of the kSequences: three different digits, decoded like a permutation.
std::string sequence(int index) {
    // Each digit is taken out of `free` once used, so none repeats. Index 123: 123 / 72 = 1 picks
    // '1' and leaves 51; 51 / 8 = 6 picks '7' from "023456789" and leaves 3; 3 / 1 = 3 picks '4'
    // from "02345689". The result is "174".
    std::string free = "0123456789", out;
    for (int place = 0, base = kSequences; place < kDigits; ++place) {
        // Becomes the number of sequences that share the digits chosen so far: 72, then 8, then 1.
        base /= static_cast<int>(free.size());
        const std::size_t at = static_cast<std::size_t>(index / base);
        index %= base;
        out += free[at];
        free.erase(at, 1);
    }
    return out;
}

int g_lastSequence = -1;  // the index of the sequence asked last in this run of the app

/// One draw of the world's random numbers: any sequence but the one asked last.
int pickSequence(engine::World& world) {
    const int choices = g_lastSequence < 0 ? kSequences : kSequences - 1;
    // The min keeps the pick in range should the draw, as a float, come out at its upper bound.
    int pick = std::min(static_cast<int>(world.randomRange(0, static_cast<float>(choices))), choices - 1);
    // Steps over the last index so the others stay equally likely. With 5 asked last, picks 0 to 4
    // stand, 5 becomes 6, and 718 becomes 719.
    if (g_lastSequence >= 0 && pick >= g_lastSequence) ++pick;
    return pick;
}

void addButton(engine::GameObject& o, engine::GameObject& gate, const char* method, std::optional<int> arg,
               engine::Vector2 touch) {
    toolkit::Button& b = toolkit::addButton(o, gate, method, touch);
    // hasArg tells the 0 key, whose argument is a real 0, from the close control, which has none.
    b.hasArg = arg.has_value();
    b.arg = arg.value_or(0);
}

}  // namespace

void ParentalGate::resetForTests() { g_lastSequence = -1; }

ParentalGate* ParentalGate::find(const engine::World& world) {
    engine::GameObject* o = world.tryFindObject("ParentalGate");
    if (!o || o->destroyed()) return nullptr;
    ParentalGate* gate = o->findComponent<ParentalGate>();
    return gate && !gate->m_done ? gate : nullptr;
}

void ParentalGate::ask(engine::World& world, std::function<void()> passed, std::function<void()> refused) {
    if (!services::current().config->parentalGate) {
        if (passed) passed();
        return;
    }
    // Returns before anything is stored, so the open gate keeps its own callbacks and neither of
    // the new ones runs.
    if (find(world)) return;
    engine::GameObject& root = world.createObject("ParentalGate");
    ParentalGate& gate = root.addComponent<ParentalGate>();
    gate.m_passed = std::move(passed);
    gate.m_refused = std::move(refused);
    const int pick = pickSequence(world);
    g_lastSequence = pick;
    gate.m_answer = sequence(pick);
    // The numbers as words of the run's language, in the language's own sentence.
    const engine::Texts& texts = world.texts();
    std::vector<std::string> words;
    for (const char digit : gate.m_answer) words.push_back(texts.get(std::string("gate.number.") + digit));
    gate.m_question = texts.format("gate.question", words);
    // Must follow the answer and the question, since build() shows both: the question as text, the
    // answer's length as blanks.
    gate.build();
}

void ParentalGate::openLink(engine::World& world, std::string url) {
    if (url.empty()) return;
    // The closure owns the address because it may run after this call has returned; the link
    // service is looked up only then.
    ask(world, [url = std::move(url)] { services::current().links->open(url); });
}

void ParentalGate::layout() { layoutOverlay(gameObject(), world()); }

void ParentalGate::build() {
    engine::GameObject& root = gameObject();
    auto& modal = root.addComponent<engine::ModalLayer>();
    modal.order = kOrder;
    modal.onBack = [this] { GateClose(); };

    // The shade first (child 0): layout() spreads it over the view.
    engine::GameObject& shade = toolkit::addSpriteChild(root, "ParentalGateShade", "sprites/gate/shade.svg", {20, 12},
                                                        {}, kOrder, {1, 1, 1, 0.55f});
    shade.addComponent<engine::BoxCollider2D>();
    toolkit::addSpriteChild(root, "ParentalGatePanel", "sprites/gate/panel.svg", {11, 7.6f}, {}, kOrder + 1);
    toolkit::addTextChild(root, "ParentalGateTitle", world().texts().get("gate.title"), 0.55f, {0, 3.2f, 0}, {8, 1.0f},
                          kOrder + 3, kInk);
    toolkit::addTextChild(root, "ParentalGateQuestion", m_question, 0.46f, {0, 1.85f, 0}, {10.6f, 0.9f}, kOrder + 3,
                          kInk);
    toolkit::addSpriteChild(root, "ParentalGateAnswerBox", "sprites/gate/answer.svg", {2.6f, 1.05f}, {0, 0.72f, 0},
                            kOrder + 2);
    // Kept so that showEntered() can rewrite the text after each key; it has to be set before the
    // call below.
    m_answerText =
        &toolkit::addTextChild(root, "ParentalGateAnswer", "", 0.55f, {0, 0.72f, 0}, {2.4f, 1.0f}, kOrder + 3, kInk);
    showEntered();

    // Two rows of five large keys: 1 to 5, then 6 to 9 and 0.
    constexpr float kKey = 1.5f, kPitch = 1.85f;
    for (int i = 0; i < 10; ++i) {
        // Maps i = 0 to 8 onto the digits 1 to 9, and i = 9 onto 0.
        const int digit = (i + 1) % 10;
        // Centres the five columns on the panel: x = -3.7, -1.85, 0, 1.85 and 3.7, leaving 0.35
        // between keys.
        const float x = (static_cast<float>(i % 5) - 2) * kPitch;
        const float y = i < 5 ? -0.85f : -2.6f;
        const std::string name = "GateKey" + std::to_string(digit);
        engine::GameObject& key =
            toolkit::addSpriteChild(root, name, "sprites/gate/key.svg", {kKey, kKey}, {x, y, 0}, kOrder + 2);
        addButton(key, root, "GateKey", digit, {kKey, kKey});
        toolkit::addTextChild(key, name + "Label", std::to_string(digit), 0.75f, {0, 0.04f, 0}, {1.2f, 1.4f},
                              kOrder + 3, kInk);
    }
    engine::GameObject& close = toolkit::addSpriteChild(root, "GateClose", "sprites/gate/close.svg", {0.95f, 0.95f},
                                                        {4.75f, 3.2f, 0}, kOrder + 3);
    addButton(close, root, "GateClose", std::nullopt, {1.4f, 1.4f});
    layout();
}

void ParentalGate::showEntered() {
    std::string shown;
    for (std::size_t i = 0; i < m_answer.size(); ++i) {
        if (i > 0) shown += ' ';
        // For the answer "947" with one digit entered this gives "9 _ _".
        shown += i < m_entered.size() ? m_entered[i] : '_';
    }
    m_answerText->text = shown;
}

void ParentalGate::GateKey(int digit) {
    if (m_done || digit < 0 || digit > 9) return;
    // The index stays in range because m_entered is a correct, incomplete start of m_answer while
    // the gate is open: a wrong digit or the last right one ends it, and m_done then stops further
    // keys.
    if (static_cast<char>('0' + digit) != m_answer[m_entered.size()]) {
        finish(false);
        return;
    }
    m_entered += static_cast<char>('0' + digit);
    showEntered();
    if (m_entered == m_answer) finish(true);
}

void ParentalGate::GateClose() { finish(false); }

void ParentalGate::finish(bool passed) {
    if (m_done) return;
    // Set before the callback runs, so find() no longer reports this gate and the callback may ask
    // for a new one.
    m_done = true;
    gameObject().destroy();
    std::function<void()>& then = passed ? m_passed : m_refused;
    if (then) {
        // Moved into a local so that the running callback does not depend on the gate's member.
        const std::function<void()> run = std::move(then);
        run();
    }
}

}  // namespace game
