/*
 * Holds the tree of game objects and advances it one fixed frame at a time. A step handles queued
 * pointer events, then starts, updates, timed calls, routines and hooks, and only then frees what
 * was removed and loads a requested scene. Removal during a frame is just a mark, so raw pointers
 * stay usable until the cleanup, and lists that are being looped over get null entries instead of
 * being shortened. Lookups by name or component go through indexes in scene order that are rebuilt
 * when marked dirty. Calls into components pass through guard, with the callback's name for its
 * report.
 */
#include "platform/engine/world.h"

#include <algorithm>

#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/text.h"
#include "platform/engine/time.h"

namespace engine {

// `due` is a frame number, not a time. A null `owner` marks an entry that has ended and waits to
// be erased after the pass.
struct World::ScheduledRoutine {
    Component* owner;
    Routine routine;
    std::int64_t due;
};

// `scenes` may be null; loadSceneNow then throws for any index.
World::World(const Assets& assets, const SceneLibrary* scenes) : m_assets(assets), m_scenes(scenes) {}

const Texts& World::texts() const {
    if (!m_hasTexts) m_texts = Texts::load(m_assets, "en");
    // Set only after the load, so a load that throws is tried again on the next call.
    m_hasTexts = true;
    return m_texts;
}

World::~World() {
    // Routines may hold references into components: end them before the objects go.
    m_routines.clear();
    m_invokes.clear();
    // The hooks hear of each object while it still exists; the objects are freed only by the clear
    // below.
    for (auto& r : m_roots) dropObject(*r);
    m_roots.clear();
    m_nameIndex.clear();
    m_allComponents.clear();
    m_updaters.clear();
}

// --- objects ------------------------------------------------------------------------------

GameObject& World::createObject(std::string name) {
    objectsChanged();
    m_roots.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    // The reference stays good as m_roots grows, since the vector holds pointers to the objects.
    return *m_roots.back();
}

namespace {

// Scene order is depth-first; kept objects are listed after the loaded scene's objects.
template <class Fn>
bool walk(const std::vector<std::unique_ptr<GameObject>>& list, const Fn& fn) {
    // Visits an object before its children, and a true from `fn` ends the whole walk. `fn` must
    // not add to or take from the lists being walked, as that would invalidate these loops.
    for (const auto& o : list) {
        if (fn(*o)) return true;
        if (walk(o->children(), fn)) return true;
    }
    return false;
}

template <class Fn>
bool walkScene(const std::vector<std::unique_ptr<GameObject>>& roots, const Fn& fn) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& o : roots) {
            // Pass 0 takes the roots that are not kept and pass 1 the kept ones. Only the root's
            // flag is asked; children go with their root.
            if (o->keepAlive() != (pass == 1)) continue;
            if (fn(*o)) return true;
            if (walk(o->children(), fn)) return true;
        }
    }
    return false;
}

}  // namespace

void World::rebuildNameIndex() const {
    // Built afresh, not patched, so the objects under one name stay in scene order. The entries
    // are raw pointers, so the index must not be used after an object is freed until it is
    // rebuilt.
    m_nameIndex.clear();
    walkScene(m_roots, [&](GameObject& o) {
        m_nameIndex[o.name()].push_back(&o);
        return false;
    });
    m_nameIndexDirty = false;
}

void World::rebuildComponentIndex() const {
    m_allComponents.clear();
    m_updaters.clear();
    walkScene(m_roots, [&](GameObject& o) {
        for (const auto& c : o.components()) {
            m_allComponents.push_back(c.get());
            if (c->m_wantsUpdate) m_updaters.push_back(c.get());
        }
        return false;
    });
    // The number changes with each rebuild, so one saved earlier tells whether the lists have been
    // rebuilt since.
    ++m_componentGeneration;
    m_componentIndexDirty = false;
}

bool World::isLiveAndActive(const Component& c) {
    const GameObject& o = c.gameObject();
    // Removed components and destroyed objects stay in memory until cleanup, so a pointer from an
    // index can still lead to one.
    return !c.removed() && !o.destroyed() && o.activeInHierarchy();
}

GameObject* World::tryFindObject(std::string_view name) const {
    // The index holds every object of a name in scene order; the first active one wins.
    if (m_nameIndexDirty) rebuildNameIndex();
    const auto it = m_nameIndex.find(name);
    if (it == m_nameIndex.end()) return nullptr;
    // Activity is asked at lookup and not stored in the index, so switching an object on or off
    // needs no rebuild for this.
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) return o;
    return nullptr;
}

GameObject& World::findObject(std::string_view name) const {
    if (GameObject* o = tryFindObject(name)) return *o;
    throw LookupError("no active object named " + quoted(name));
}

GameObject* World::findAnyObject(std::string_view name) const {
    if (m_nameIndexDirty) rebuildNameIndex();
    const auto it = m_nameIndex.find(name);
    // Takes the first in scene order whether active or not, unlike tryFindObject.
    return it == m_nameIndex.end() || it->second.empty() ? nullptr : it->second.front();
}

void World::forEachObject(const std::function<void(GameObject&)>& fn) const {
    walkScene(m_roots, [&](GameObject& o) {
        fn(o);
        return false;
    });
}

// --- messages -----------------------------------------------------------------------------

void World::logLookupError(const Component* c, std::string_view callback, const LookupError& e) {
    const std::string who = c ? std::string(c->typeName()) : std::string("World");
    log::error("ENGINE: [" + who + "." + std::string(callback) + "] " + e.what());
}

void World::sendMessage(GameObject& target, std::string_view name, std::optional<int> arg) {
    // Index loop: a handler may add components to its own object.
    for (std::size_t i = 0; i < target.components().size(); ++i) {
        // The pointer outlives the call even if the handler removes this component, as removal
        // only marks it. The size is read again each round, so a component appended by a handler
        // gets the message too.
        Component* c = target.components()[i].get();
        if (c->removed()) continue;
        const MessageTableBase* table = c->messages();
        if (!table || !table->has(name)) continue;
        guard(c, name, [&] { table->invoke(*c, name, arg); });
    }
}

// --- time ---------------------------------------------------------------------------------

double World::seconds() const { return framesToSeconds(m_frame); }

void World::step() {
    handlePointer();
    runStarts();
    runUpdates();
    runRoutinesAndInvokes();
    for (auto& h : m_hooks) h->step();
    // Comes after the callbacks, so those of this frame could still reach objects marked for
    // removal.
    cleanup();
    if (m_pendingScene) {
        const int index = *m_pendingScene;
        // Emptied before loading: a load that fails is not tried again every frame, and a request
        // made while loading is kept for the next one.
        m_pendingScene.reset();
        try {
            loadSceneNow(index);
        } catch (const LoadError& e) {
            // A LoadError ends here, and the frame is still counted.
            log::error(std::string("ENGINE: [World.loadScene] ") + e.what());
        }
    }
    ++m_frame;
}

void World::runStarts() {
    // Components woken during this pass start in this pass too (they are appended).
    for (std::size_t i = 0; i < m_toStart.size(); ++i) {
        // Entries are null where dropComponent blanked them out.
        Component* c = m_toStart[i];
        if (!c || c->m_started || c->removed() || !c->gameObject().activeInHierarchy()) continue;
        // Set before the call, so Start is not run a second time even if it fails.
        c->m_started = true;
        guard(c, "Start", [c] { c->Start(); });
    }
    m_toStart.clear();
}

void World::runUpdates() {
    // Those due are taken first: a component added by an Update waits for the next frame.
    if (m_componentIndexDirty) rebuildComponentIndex();
    // rebuildComponentIndex clears m_updaters, so the calls run from a separate list that a
    // rebuild cannot disturb. Keeping it as a member reuses its memory from frame to frame.
    std::vector<Component*>& due = m_updateScratch;
    due.clear();
    for (Component* c : m_updaters)
        if (c->m_started && !c->removed() && c->gameObject().activeInHierarchy()) due.push_back(c);
    // Removal is tested again because an earlier Update in this loop may have removed a later
    // component.
    for (Component* c : due)
        if (!c->removed()) guard(c, "Update", [c] { c->Update(); });
}

void World::runRoutinesAndInvokes() {
    // Repeated calls first, in the order they were made.
    for (std::size_t i = 0; i < m_invokes.size(); ++i) {
        if (m_invokes[i].due > m_frame) continue;
        // Copied, since the call may add to m_invokes and move its storage.
        Invoke inv = m_invokes[i];
        // The next due frame is set before the call, so a cancel from inside the handler holds. At
        // frame 100 a period of 30 gives 130; a period of 0 means a single call, so the entry is
        // ended at once.
        if (inv.period > 0)
            m_invokes[i].due = m_frame + inv.period;
        else
            m_invokes[i].owner = nullptr;
        if (inv.owner && !inv.owner->removed())
            if (const MessageTableBase* t = inv.owner->messages())
                guard(inv.owner, inv.name, [&] { t->invoke(*inv.owner, inv.name, std::nullopt); });
    }
    // Erased only after the loop, so the indexes hold steady while handlers run.
    std::erase_if(m_invokes, [](const Invoke& i) { return i.owner == nullptr; });

    for (std::size_t i = 0; i < m_routines.size(); ++i) {
        // Stays valid if the routine starts others: the vector may move its pointers, but not what
        // they point to.
        ScheduledRoutine* r = m_routines[i].get();
        if (!r->owner || r->due > m_frame) continue;
        std::int64_t wait = 0;
        // Stays true unless resume returns normally, so a routine that threw is ended.
        bool failed = true;
        guard(r->owner, "routine", [&] {
            wait = r->routine.resume();
            failed = false;
        });
        // A wait below 1 becomes 1, so a routine resumes at most once a frame. If it stopped its
        // own component's routines, `owner` is already null, and setting `due` does not bring it
        // back.
        if (failed || r->routine.done())
            r->owner = nullptr;
        else
            r->due = m_frame + std::max<std::int64_t>(wait, 1);
    }
    std::erase_if(m_routines, [](const auto& r) { return r->owner == nullptr; });
}

void World::startRoutine(Component& owner, Routine routine) {
    auto r = std::make_unique<ScheduledRoutine>(ScheduledRoutine{&owner, std::move(routine), m_frame});
    std::int64_t wait = 0;
    bool failed = true;
    guard(&owner, "routine", [&] {
        // The first stretch runs here, inside the caller. Only a routine that still has work is
        // stored: started in frame 100 with a wait of 0 it is due at 101, so the pass of frame 100
        // skips it.
        wait = r->routine.resume();
        failed = false;
    });
    if (failed || r->routine.done()) return;
    r->due = m_frame + std::max<std::int64_t>(wait, 1);
    m_routines.push_back(std::move(r));
}

void World::invokeRepeating(Component& owner, std::string_view name, float delay, float period) {
    // A delay of 0.5 seconds is 30 frames. A period of 0.001 seconds would round to 0 frames and
    // is raised to 1, because 0 stands for a call that does not repeat.
    m_invokes.push_back({&owner, std::string(name), m_frame + std::max<std::int64_t>(secondsToFrames(delay), 0),
                         period > 0 ? std::max<std::int64_t>(secondsToFrames(period), 1) : 0});
    // A zero delay runs in this frame's pass if it has not happened yet, else the next frame's.
}

void World::cancelInvoke(const Component& owner, std::string_view name) {
    // Blanked, not erased, because a handler may call this while runRoutinesAndInvokes is going
    // through the list by index.
    for (Invoke& i : m_invokes)
        if (i.owner == &owner && i.name == name) i.owner = nullptr;
}

void World::stopRoutines(const Component& owner) {
    // Ends the owner's repeated calls as well as its routines, by blanking entries for the same
    // reason as in cancelInvoke.
    for (auto& r : m_routines)
        if (r->owner == &owner) r->owner = nullptr;
    for (Invoke& i : m_invokes)
        if (i.owner == &owner) i.owner = nullptr;
}

void World::objectDeactivated(GameObject& o) {
    for (const auto& c : o.components()) stopRoutines(*c);
    for (const auto& ch : o.children()) objectDeactivated(*ch);
    // Passing true drops presses on whatever is inactive, so the object must already be switched
    // off when this is called.
    forgetPressed(o, true);
}

// --- pointer ------------------------------------------------------------------------------

void World::setScreenSize(int width, int height) {
    // At least 1 each way, which keeps the division in unitsPerDp away from zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == m_screenW && height == m_screenH) return;
    // Taken before the new size is stored, so the change to upright can be told from staying
    // upright.
    const bool wasUpright = upright();
    m_screenW = width;
    m_screenH = height;
    if (upright() && !wasUpright) {
        // A finger that is down may lift while upright, where nothing reaches the game: end
        // every press now, where its pointer last was (handled when the game goes on).
        queueReleaseOfAllPointers();
    }
    for (auto& h : m_hooks) h->screenResized();
    // Collected before any call, because a handler may change the object tree, which must not
    // happen during the walk.
    std::vector<Component*> live;
    forEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const auto& c : o.components())
            if (c->m_awake && !c->removed()) live.push_back(c.get());
    });
    for (Component* c : live)
        if (!c->removed()) guard(c, "onScreenResized", [c] { c->onScreenResized(); });
}

float World::unitsPerDp() const {
    const Camera* cam = tryMainCamera();
    // Twice the half height is the visible height in world units. With a half height of 5 and
    // m_screenH at 1000, one unit of screen height is 0.01 world units. Without a camera the
    // result is 0.
    return cam ? 2 * cam->halfExtents(screenSize()).y / static_cast<float>(m_screenH) : 0;
}

Camera* World::tryMainCamera() const { return findActiveComponent<Camera>(); }

Camera& World::mainCamera() const {
    Camera* cam = tryMainCamera();
    if (!cam) throw LookupError("the scene has no active camera");
    return *cam;
}

ModalLayer* World::topModal() const {
    ModalLayer* top = nullptr;
    // With >=, the later of two equal orders wins: for orders 1, 2, 2 the third layer is on top.
    for (const Typed<ModalLayer>& e : componentsOfType<ModalLayer>())
        if (e.typed->up() && (!top || e.typed->order >= top->order)) top = e.typed;
    return top;
}

namespace {
bool isUnder(const GameObject& o, const GameObject& root) {
    // An object counts as under itself, so a collider on the modal's own object can still be hit.
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}
}  // namespace

GameObject* World::hitTest(const Vector2& world) const {
    GameObject* best = nullptr;
    int bestOrder = 0;
    const ModalLayer* modal = topModal();
    // The colliders in scene order; an object counts once, by its first live collider.
    for (const Typed<BoxCollider2D>& e : componentsOfType<BoxCollider2D>()) {
        GameObject& o = e.component->gameObject();
        if (o.destroyed() || !o.activeInHierarchy() || o.findComponent<BoxCollider2D>() != e.typed) continue;
        // While a modal is up, objects outside its subtree cannot be hit.
        if (modal && !isUnder(o, modal->gameObject())) continue;
        if (!e.typed->contains(world)) continue;
        // An object without a renderer counts as order 0.
        int order = 0;
        if (const auto* r = o.findComponent<Renderer>()) order = r->sortingOrder;
        // Later in scene order wins a tie, so compare with >=.
        if (!best || order >= bestOrder) best = &o, bestOrder = order;
    }
    return best;
}

World::Pointer* World::findPointer(PointerId id) {
    // The result points into m_pointers, so it is good only until that vector gains or loses an
    // entry.
    for (Pointer& p : m_pointers)
        if (p.id == id) return &p;
    return nullptr;
}

const World::Pointer* World::findPointer(PointerId id) const {
    for (const Pointer& p : m_pointers)
        if (p.id == id) return &p;
    return nullptr;
}

void World::forgetPressed(const GameObject& o, bool onlyInactive) {
    // Only the target is forgotten; the pointer itself stays held. `o` is ignored when
    // `onlyInactive` is set.
    for (Pointer& p : m_pointers)
        if (p.pressed && (onlyInactive ? !p.pressed->activeInHierarchy() : p.pressed == &o)) p.pressed = nullptr;
}

Vector2 World::pointerScreen() const {
    // During a pointer callback this is the position of the pointer that caused it; otherwise it
    // is that of the last event handled.
    if (m_currentPointer >= 0) return m_pointers[static_cast<std::size_t>(m_currentPointer)].screen;
    return m_pointer;
}

Vector2 World::pointerScreen(PointerId pointer) const {
    const Pointer* p = findPointer(pointer);
    // A pointer that is not held falls back to the general position.
    return p && p->held ? p->screen : pointerScreen();
}

bool World::pointerHeld() const {
    return std::any_of(m_pointers.begin(), m_pointers.end(), [](const Pointer& p) { return p.held; });
}

bool World::pointerHeld(PointerId pointer) const {
    const Pointer* p = findPointer(pointer);
    return p && p->held;
}

GameObject* World::pressedObject() const {
    for (const Pointer& p : m_pointers)
        if (p.held && p.pressed) return p.pressed;
    return nullptr;
}

GameObject* World::pressedObject(PointerId pointer) const {
    const Pointer* p = findPointer(pointer);
    return p && p->held ? p->pressed : nullptr;
}

std::vector<GameObject*> World::pressedObjects() const {
    std::vector<GameObject*> out;
    for (const Pointer& p : m_pointers)
        if (p.held && p.pressed) out.push_back(p.pressed);
    return out;
}

void World::queueReleaseOfAllPointers() {
    // Which pointers will be down once the queue has been handled, and where.
    std::vector<std::pair<PointerId, Vector2>> down;
    for (const Pointer& p : m_pointers)
        if (p.held) down.emplace_back(p.id, p.screen);
    // Plays the queue through without calling anyone. A pointer held at (10, 10) with a queued
    // move to (40, 10) gets its release at (40, 10); one whose release is already queued gets no
    // second, and moves of a pointer that is not down are ignored.
    for (const PointerEvent& e : m_pointerQueue) {
        auto it = std::find_if(down.begin(), down.end(), [&](const auto& d) { return d.first == e.pointer; });
        if (e.kind == PointerEvent::Kind::Release) {
            if (it != down.end()) down.erase(it);
        } else if (it != down.end()) {
            it->second = e.screen;
        } else if (e.kind == PointerEvent::Kind::Press) {
            down.emplace_back(e.pointer, e.screen);
        }
    }
    // Appended after the loop, so the releases are handled behind the events already waiting and
    // the loop's iterators stay valid.
    for (const auto& [id, at] : down) m_pointerQueue.push_back({PointerEvent::Kind::Release, at, id});
}

void World::handlePointer() {
    auto send = [this](GameObject& o, void (Component::*fn)(), std::string_view name) {
        for (std::size_t i = 0; i < o.components().size(); ++i) {
            Component* c = o.components()[i].get();
            // Components that have not started yet get no pointer calls.
            if (c->removed() || !c->m_started) continue;
            guard(c, name, [&] { (c->*fn)(); });
        }
    };
    for (const PointerEvent& e : m_pointerQueue) {
        m_pointer = e.screen;
        Pointer* p = findPointer(e.pointer);
        // A press counts as new only if this pointer is not already down; otherwise it is treated
        // as a move below.
        if (e.kind == PointerEvent::Kind::Press && !(p && p->held)) {
            if (!p) p = &m_pointers.emplace_back(Pointer{e.pointer, e.screen});
            p->screen = e.screen;
            p->held = true;
            p->pressedNow = true;
            p->pressed = nullptr;
            // Without a camera this record stands as it is: a press that hit nothing.
            PressRecord press{m_frame, {}, nullptr, false};
            if (const Camera* cam = tryMainCamera()) {
                const Vector3 w = cam->screenToWorld({e.screen.x, e.screen.y, 0}, screenSize());
                press = PressRecord{m_frame, {w.x, w.y}, hitTest({w.x, w.y}), true};
            } else {
                log::error("ENGINE: [World.pointer] the scene has no active camera");
            }
            // An object belongs to the pointer that pressed it until that pointer lifts: another
            // finger on it takes nothing and is no press.
            const bool taken = press.hit && std::any_of(m_pointers.begin(), m_pointers.end(), [&](const Pointer& q) {
                                   return &q != p && q.held && q.pressed == press.hit;
                               });
            // The pointer stays held with no target, and m_lastPress keeps the press before it.
            if (taken) continue;
            p->pressed = press.hit;
            m_lastPress = press;
            if (p->pressed) {
                // An index, not a pointer, set around the call so that pointerScreen() answers for
                // this finger.
                m_currentPointer = p - m_pointers.data();
                send(*p->pressed, &Component::onPointerDown, "onPointerDown");
            }
        } else if (p && e.kind != PointerEvent::Kind::Release) {
            // A move, or a press of a pointer already down: it is there now.
            p->screen = e.screen;
        } else if (p && e.kind == PointerEvent::Kind::Release && p->held) {
            p->screen = e.screen;
            p->held = false;
            p->releasedNow = true;
            // The release goes to the object that was pressed, wherever the pointer has moved
            // since.
            if (p->pressed && !p->pressed->destroyed()) {
                m_currentPointer = p - m_pointers.data();
                send(*p->pressed, &Component::onPointerUp, "onPointerUp");
            }
            p->pressed = nullptr;
        }
        m_currentPointer = -1;
    }
    m_pointerQueue.clear();
    // Drag once per frame while held, moved or not; not in the frame of the press or release.
    for (std::size_t i = 0; i < m_pointers.size(); ++i) {
        Pointer& p = m_pointers[i];
        // The hit is not tested again, so dragging goes on when the pointer has left the object.
        if (p.held && !p.pressedNow && !p.releasedNow && p.pressed && !p.pressed->destroyed() &&
            p.pressed->activeInHierarchy()) {
            m_currentPointer = static_cast<std::ptrdiff_t>(i);
            send(*p.pressed, &Component::onPointerDrag, "onPointerDrag");
        }
    }
    m_currentPointer = -1;
    // Done after the calls, because m_currentPointer is an index into this list. From here to the
    // next handling, the list holds held pointers only.
    std::erase_if(m_pointers, [](const Pointer& p) { return !p.held; });
    for (Pointer& p : m_pointers) p.pressedNow = p.releasedNow = false;
}

// --- scenes -------------------------------------------------------------------------------

void World::loadSceneNow(int buildIndex) {
    // The null tests must come before the use of `paths`.
    if (!m_scenes || !m_scenes->registry || buildIndex < 0 || buildIndex >= static_cast<int>(m_scenes->paths.size()))
        throw LoadError("no scene with build index " + std::to_string(buildIndex));
    loadSceneFile(*this, *m_scenes->registry, m_scenes->paths[static_cast<std::size_t>(buildIndex)], buildIndex);
    // Not reached when loading throws, so hooks hear only of scenes that were loaded.
    for (auto& h : m_hooks) h->sceneLoaded();
}

void World::clearScene() {
    for (auto& r : m_roots)
        if (!r->keepAlive()) r->markDestroyed();
    // Set by hand because cleanup returns at once without it.
    m_cleanupDue = true;
    cleanup();
    // A finger still down from the old scene counts for nothing until it presses anew:
    // handlePointer ignores moves and releases of pointers it does not know.
    m_pointers.clear();
    m_pointerQueue.clear();
}

void World::pressBack() {
    // Held upright, the game takes nothing, as in the background.
    if (upright()) return;
    // An open modal takes the back press even if it has nothing to call, so the scene's own back
    // action and quitting are not reached.
    if (ModalLayer* modal = topModal()) {
        guard(modal, "back", [&] {
            if (modal->onBack)
                modal->onBack();
            else if (modal->backTarget && !modal->backMethod.empty())
                sendMessage(modal->backTarget.get(), modal->backMethod);
        });
        return;
    }
    if (!m_back) {
        requestQuit();
        return;
    }
    if (GameObject* o = tryFindObject(m_back->target))
        sendMessage(*o, m_back->method, m_back->arg);
    else
        log::error("ENGINE: [World.back] no active object named " + quoted(m_back->target));
}

void World::requestQuit() {
    // Only raises a flag and tells the listener; the current frame runs on.
    m_quit = true;
    if (onQuit) onQuit();
}

// --- removal ------------------------------------------------------------------------------

void World::dropComponent(const Component& c) {
    stopRoutines(c);
    // Replaced by null, not erased, because runStarts may be going through this list by index.
    std::replace(m_toStart.begin(), m_toStart.end(), const_cast<Component*>(&c), static_cast<Component*>(nullptr));
    // The effect events stay queued, but no longer point at the component.
    for (EffectEvent& e : m_effects)
        if (e.source == &c) e.source = nullptr;
}

void World::dropObject(GameObject& o) {
    // Clears references for the whole subtree, children first, and frees nothing; freeing is the
    // caller's step and must come after.
    for (auto& ch : o.m_children) dropObject(*ch);
    for (auto& c : o.m_components) dropComponent(*c);
    for (auto& h : m_hooks) h->forget(o);
    forgetPressed(o, false);
}

void World::cleanup() {
    if (!m_cleanupDue) return;
    // Lowered before the sweep, so a removal that asks for cleanup during it is taken up by the
    // next one.
    m_cleanupDue = false;
    // A std::function, so that the lambda can call itself for the children.
    std::function<void(std::vector<std::unique_ptr<GameObject>>&)> sweep =
        [&](std::vector<std::unique_ptr<GameObject>>& list) {
            for (auto& o : list) {
                if (o->m_destroyed) {
                    dropObject(*o);
                    // The children of a destroyed object need no sweep: dropObject has covered
                    // them, and they are freed with their parent below.
                    continue;
                }
                auto& comps = o->m_components;
                // References are dropped before the erase below frees the component; the other way
                // round, the lists would briefly point at freed memory.
                for (auto& c : comps)
                    if (c->m_removed) dropComponent(*c);
                if (std::erase_if(comps, [](const auto& c) { return c->m_removed; }) > 0) {
                    o->componentsChanged();
                    componentsChanged();
                }
                sweep(o->m_children);
            }
            if (std::erase_if(list, [](const auto& o) { return o->m_destroyed; }) > 0) objectsChanged();
        };
    sweep(m_roots);
}

// --- random and hooks ---------------------------------------------------------------------

float World::randomRange(float min, float max) {
    if (max < min) std::swap(min, max);
    // Closed range: nextafter lets the top value itself come up.
    std::uniform_real_distribution<float> d(min, std::nextafter(max, max + 1.0f));
    // Rounding inside the distribution can return its upper bound, which lies just above `max`, so
    // the result is capped. With both ends at 5 the result is 5.
    return std::min(d(m_rng), max);
}

FrameHook& World::addHook(std::unique_ptr<FrameHook> hook) {
    m_hooks.push_back(std::move(hook));
    m_foundHooks.clear();
    // The World owns the hook. The reference survives later additions, since the vector holds
    // pointers.
    return *m_hooks.back();
}

}  // namespace engine
