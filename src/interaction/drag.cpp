#include "interaction/drag.h"

#include <algorithm>
#include <string>

#include "game/first_script.h"
#include "game/scenes.h"
#include "game/scond_scene.h"
#include "platform/engine/components.h"
#include "platform/engine/errors.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"

namespace game {

namespace {

// The tool "dust" rubs the dirt spots; a spot's handler runs in every drag event in which
// the tool is inside it. The companion's tweens are stopped together with the spot's.
struct SpotRow {
    const char* spot;
    void (First_Script::*handler)();
    const char* companion;  // nullptr: none
};
constexpr SpotRow kSpots[] = {
    {"thing66", &First_Script::Function1, "thing6"},  {"thing55", &First_Script::Function2, "thing5"},
    {"thing44", &First_Script::Function3, "thing4"},  {"thing33", &First_Script::Function4, "thing3"},
    {"thing22", &First_Script::Function5, "thing2"},  {"thing1100", &First_Script::Function6, "thing1"},
    {"thing77", &First_Script::Function7, "thing7"},  {"thing88", &First_Script::Function8, "thing8"},
    {"thing99", &First_Script::Function9, "thing9"},  {"thing101", &First_Script::Function10, "thing10"},
    {"thing111", &First_Script::Function11, nullptr},
};

// Every cap is seated in the slot "Rect1" at the same local position.
struct CapRow {
    const char* cap;
    void (First_Script::*handler)();
};
constexpr CapRow kCaps[] = {
    {"cthing10", &First_Script::CFunction1}, {"cthing9", &First_Script::CFunction2},
    {"cthing8", &First_Script::CFunction3},  {"cthing7", &First_Script::CFunction4},
    {"cthing16", &First_Script::CFunction5}, {"cthing15", &First_Script::CFunction6},
    {"cthing14", &First_Script::CFunction7}, {"cthing13", &First_Script::CFunction8},
    {"cthing12", &First_Script::CFunction9}, {"cthing11", &First_Script::CFunction10},
};
constexpr engine::Vector3 kCapSeat{2.520993f, -1.326827f, 0};

// A part snaps in when it enters its slot marker. "part2" goes to "part6R": that is where
// the repair scene draws its place.
struct PartRow {
    const char* part;
    const char* target;
    engine::Vector3 placed;
    void (ScondScene::*handler)();
};
constexpr PartRow kParts[] = {
    {"part5", "part5R", {-3.996366f, 1.075972f, 0}, &ScondScene::Function1},
    {"part13", "part13R", {3.756501f, 0.623953f, 0}, &ScondScene::Function2},
    {"part21", "part21R", {0.01495426f, -0.3016301f, 0}, &ScondScene::Function3},
    {"part23", "part23R", {-2.048729f, -0.8591042f, 0}, &ScondScene::Function4},
    {"part10", "part10R", {0.3847329f, 1.408615f, 0}, &ScondScene::Function5},
    {"part2", "part6R", {-3.042332f, 0.640856f, 0}, &ScondScene::Function6},
    {"part24", "part24R", {-2.271598f, -2.001308f, 0}, &ScondScene::Function7},
};

First_Script& cleaningController(const engine::Component& from) {
    return from.findObject("1st_Scene").component<First_Script>();
}

ScondScene& repairController(const engine::Component& from) {
    return from.findObject("2nd_Scene").component<ScondScene>();
}

}  // namespace

// --- events -------------------------------------------------------------------------------

Drag::Subscription Drag::Event::add(Callback cb) {
    m_callbacks.emplace_back(m_next, std::move(cb));
    return m_next++;
}

void Drag::Event::remove(Subscription s) {
    std::erase_if(m_callbacks, [s](const auto& entry) { return entry.first == s; });
}

void Drag::Event::raise() const {
    // A copy, so a callback may unsubscribe itself.
    const auto callbacks = m_callbacks;
    for (const auto& [id, cb] : callbacks) cb();
}

// --- lifecycle and pointer ------------------------------------------------------------------

void Drag::Awake() {
    engine::GameObject& o = gameObject();
    if (o.findComponent<engine::BoxCollider2D>()) return;
    auto& collider = o.addComponent<engine::BoxCollider2D>();
    if (const auto* r = o.findComponent<engine::Renderer>()) collider.size = r->size;
}

engine::Vector3 Drag::pointerWorld() const {
    const engine::Vector2 p = world().pointerScreen();
    return world().mainCamera().screenToWorld({p.x, p.y, screenPoint.z}, world().screenSize());
}

void Drag::onPointerDown() {
    const engine::Vector3 p = gameObject().position();
    const engine::Vector3 w = pointerWorld();
    offset = p - w;
    setPosOnUP = {p.x, p.y};
    m_down.raise();
}

void Drag::onPointerDrag() {
    const engine::Vector3 q = pointerWorld() + offset;
    gameObject().setPosition(q);
    const int scene = world().sceneIndex();
    if (scene == scenes::kCleaning)
        cleaningDispatch(q);
    else if (scene == scenes::kRepair)
        repairDispatch(q);
    m_move.raise();
}

void Drag::onPointerUp() {
    gameObject().setPosition({setPosOnUP.x, setPosOnUP.y, 0});
    m_up.raise();
}

// --- dispatch -------------------------------------------------------------------------------

bool Drag::isInside(const engine::Vector3& q, std::string_view target) const {
    const engine::Bounds b = findObject(target).component<engine::Renderer>().bounds();
    return q.x > b.min.x && q.x < b.max.x && q.y > b.min.y && q.y < b.max.y;
}

void Drag::place(const engine::Vector3& localPosition) {
    gameObject().setLocalPosition(localPosition);
    gameObject().removeComponent(*this);
    findObject("fixSound").component<engine::AudioSource>().play();
}

void Drag::cleaningDispatch(const engine::Vector3& q) {
    const std::string& name = gameObject().name();
    if (name == "dust") {
        auto& rubbing = findObject("rubbingSound").component<engine::AudioSource>();
        if (!rubbing.isPlaying()) rubbing.play();
        for (const SpotRow& row : kSpots) {
            if (isInside(q, row.spot)) {
                (cleaningController(*this).*row.handler)();
            } else {
                tween::stop(findObject(row.spot));
                if (row.companion) tween::stop(findObject(row.companion));
            }
        }
    }
    for (const CapRow& row : kCaps) {
        if (name != row.cap || !isInside(q, "Rect1")) continue;
        place(kCapSeat);
        (cleaningController(*this).*row.handler)();
    }
}

void Drag::repairDispatch(const engine::Vector3& q) {
    const std::string& name = gameObject().name();
    for (const PartRow& row : kParts) {
        if (name != row.part || !isInside(q, row.target)) continue;
        place(row.placed);
        (repairController(*this).*row.handler)();
    }
}

void Drag::removeFrom(engine::GameObject& object) {
    for (const auto& c : object.components()) {
        if (auto* d = dynamic_cast<Drag*>(c.get())) {
            object.removeComponent(*d);
            return;
        }
    }
    throw engine::LookupError("\"" + object.name() + "\" has no component Drag");
}

}  // namespace game
