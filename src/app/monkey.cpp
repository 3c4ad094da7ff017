#include "app/monkey.h"

#include "app/session.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"

namespace app {

namespace {

// Tweens one object may carry at once: a move, a scale and a turn, each restarted by the
// game rather than piled up. More than this means something keeps adding them.
constexpr std::size_t kMaxTweensPerObject = 4;
// Far above what any scene runs at once; endless effects that pile up cross them quickly.
constexpr std::size_t kMaxRoutines = 64;
constexpr std::size_t kMaxRepeatedCalls = 64;
constexpr int kMaxObjects = 2000;

}  // namespace

Monkey::Monkey(std::uint64_t seed, std::vector<ScenePrefix> prefixes) : m_rng(seed), m_prefixes(std::move(prefixes)) {}

Monkey::~Monkey() = default;

void Monkey::enterScene(Session& s, int scene) {
    m_scripted.reset();
    for (const ScenePrefix& p : m_prefixes) {
        if (p.scene != scene || p.script.empty()) continue;
        if (std::uniform_int_distribution<int>(0, 1)(m_rng) == 0) return;
        // The whole script half of the time, else up to a random command of it.
        std::size_t cut = p.script.size();
        if (std::uniform_int_distribution<int>(0, 1)(m_rng) == 0)
            cut = std::uniform_int_distribution<std::size_t>(1, p.script.size())(m_rng);
        std::vector<Command> start;
        for (std::size_t i = 0; i < cut; ++i)
            if (p.script[i].kind != Command::Kind::Screenshot && p.script[i].kind != Command::Kind::Dump)
                start.push_back(p.script[i]);
        // The script starts with the pointer up, as a scene loaded by a tap leaves it.
        engine::World& w = s.world();
        w.queueReleaseOfAllPointers();
        m_gesture = 0;
        m_scripted = std::make_unique<ScriptPlayer>(std::move(start));
        m_scripted->endAtAMissingObject();
        ++m_scriptedStarts;
        return;
    }
}

engine::Vector2 Monkey::randomPoint(Session& s) {
    const engine::Vector2 screen = s.world().screenSize();
    std::uniform_real_distribution<float> x(0, screen.x), y(0, screen.y);
    const engine::Vector2 p{x(m_rng), y(m_rng)};
    const engine::Vector3 w = s.world().mainCamera().screenToWorld({p.x, p.y, 0}, screen);
    return {w.x, w.y};
}

engine::Vector2 Monkey::randomButton(Session& s) {
    std::vector<const engine::GameObject*> buttons;
    s.world().forEachObject([&](engine::GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        const auto* b = o.findComponent<toolkit::Button>();
        if (b && b->enabled && o.findComponent<engine::BoxCollider2D>()) buttons.push_back(&o);
    });
    if (buttons.empty()) return randomPoint(s);
    std::uniform_int_distribution<std::size_t> pick(0, buttons.size() - 1);
    return s.colliderCentre(*buttons[pick(m_rng)]);
}

void Monkey::beforeFrame(Session& s) {
    using Kind = engine::PointerEvent::Kind;
    engine::World& w = s.world();
    auto at = [&](const engine::Vector2& p) { return s.worldToScreen(p); };
    ++m_frames;
    if (w.sceneIndex() != m_scene) {
        m_scene = w.sceneIndex();
        enterScene(s, m_scene);
    }
    if (m_scripted) {
        if (m_scripted->beforeFrame(s)) return;
        m_scripted.reset();
    }
    if (m_gesture > 0) {
        --m_gesture;
        const float t = m_length > 0 ? 1.0f - static_cast<float>(m_gesture) / static_cast<float>(m_length) : 1.0f;
        if (m_gesture == 0) {
            w.queuePointer({Kind::Release, at(m_to)});
            if (w.pointerHeld(kSecondFinger))
                w.queuePointer({Kind::Release, w.pointerScreen(kSecondFinger), kSecondFinger});
        } else {
            w.queuePointer({Kind::Move, at({m_from.x + (m_to.x - m_from.x) * t, m_from.y + (m_to.y - m_from.y) * t})});
            // Now and then a second press of the same finger (it must change nothing), or another
            // finger that lands and, one time in two, lifts a few frames later.
            const int roll = std::uniform_int_distribution<int>(0, 199)(m_rng);
            if (roll == 0) w.queuePointer({Kind::Press, at(randomPoint(s))});
            if (roll == 1 && !w.pointerHeld(kSecondFinger))
                w.queuePointer({Kind::Press, at(randomPoint(s)), kSecondFinger});
            if (roll >= 2 && roll < 12 && w.pointerHeld(kSecondFinger))
                w.queuePointer({Kind::Release, w.pointerScreen(kSecondFinger), kSecondFinger});
        }
        return;
    }
    const int roll = std::uniform_int_distribution<int>(0, 999)(m_rng);
    if (roll < 3) {
        w.pressBack();
    } else if (roll < 5) {
        // To the background and back: the front end ends a drag as a release and flushes.
        ++m_trips;
        w.queueReleaseOfAllPointers();
        s.flush();
    } else if (roll < 60) {
        m_from = roll < 30 ? randomButton(s) : randomPoint(s);
        m_to = m_from;
        m_length = 1;
        m_gesture = 1;
        w.queuePointer({Kind::Press, at(m_from)});
    } else if (roll < 90) {
        // Drag from a random spot (often a draggable object's) to anywhere, over up to 2 s.
        m_from = randomPoint(s);
        m_to = randomPoint(s);
        m_length = std::uniform_int_distribution<int>(2, 120)(m_rng);
        m_gesture = m_length;
        w.queuePointer({Kind::Press, at(m_from)});
    }
}

std::string Monkey::check(Session& s) {
    engine::World& w = s.world();
    const std::size_t scenes = w.scenes() ? w.scenes()->paths.size() : 0;
    if (w.sceneIndex() < 0 || static_cast<std::size_t>(w.sceneIndex()) >= scenes)
        return "build index " + std::to_string(w.sceneIndex());
    if (!w.pointerHeld() && w.pressedObject())
        return engine::quoted(w.pressedObject()->name()) + " dragged with the pointer up";
    if (w.routineCount() > kMaxRoutines) return std::to_string(w.routineCount()) + " routines running";
    if (w.invokeCount() > kMaxRepeatedCalls) return std::to_string(w.invokeCount()) + " repeated calls pending";
    int music = 0, objects = 0;
    std::string problem;
    w.forEachObject([&](engine::GameObject& o) {
        ++objects;
        if (o.destroyed()) return;
        for (const auto& c : o.components())
            if (!c->removed() && c->typeName() == "BgSoundController") ++music;
        if (problem.empty() && tween::count(o) > kMaxTweensPerObject)
            problem = engine::quoted(o.name()) + " carries " + std::to_string(tween::count(o)) + " tweens";
    });
    if (!problem.empty()) return problem;
    if (objects > kMaxObjects) return std::to_string(objects) + " objects";
    // The first music object is created on the first menu frame.
    if (m_frames > 1 && music != 1) return std::to_string(music) + " music objects";
    return "";
}

}  // namespace app
