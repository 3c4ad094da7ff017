#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/errors.h"
#include "platform/engine/math.h"
#include "platform/engine/texts.h"

namespace engine {

class Assets;
class Camera;
class Component;
class GameObject;
class ModalLayer;
class Routine;
struct SceneLibrary;

/// Which pointer an event belongs to: each finger on the screen is a pointer of its own. The
/// mouse, a script command that names no finger and the first finger of a script are 0.
using PointerId = std::int64_t;

/// A pointer event in screen pixels (origin top left), as the front end or a script feeds it.
struct PointerEvent {
    enum class Kind { Press, Move, Release } kind;
    Vector2 screen;
    PointerId pointer = 0;
};

/// Something the front end should make heard or seen once: a sound started, a burst played.
struct EffectEvent {
    enum class Kind { Sound, Particles } kind;
    const Component* source;
    /// The world's frame count once the step that made it had run (set by the session): a
    /// front end that draws less often than the world steps can tell how old it is.
    std::int64_t frame = 0;
};

/// A subsystem stepped by the world once per frame after routines (the tween library).
class FrameHook {
public:
    virtual ~FrameHook() = default;
    virtual void step() = 0;
    /// `object` is about to be freed; drop anything that points at it.
    virtual void forget(const GameObject& object) = 0;
    /// A scene has loaded (its camera may differ from the last one's).
    virtual void sceneLoaded() {}
    /// The screen changed size or shape (a resize, a rotation): lay out again what follows it.
    virtual void screenResized() {}
};

/// The scene graph and the frame loop.
///
/// Frame order, one fixed step of 1/60 s: pointer events (press, drag once per frame while
/// held, release) -> Start of components not yet started -> Update -> due repeated calls and
/// routine steps -> hooks (tweens) -> end-of-frame removals -> a requested scene load.
class World {
public:
    explicit World(const Assets& assets, const SceneLibrary* scenes = nullptr);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    const Assets& assets() const { return m_assets; }
    /// The words shown, in the run's language; English from the assets until `setTexts`.
    const Texts& texts() const;
    void setTexts(Texts texts) { m_texts = std::move(texts), m_hasTexts = true; }

    // --- objects --------------------------------------------------------------------
    /// Creates an empty root object at the end of the scene.
    GameObject& createObject(std::string name);
    /// The first object active in the hierarchy named `name`, in scene order (the loaded
    /// scene, then the kept objects; a destroyed object is found until the frame ends);
    /// throws LookupError if none.
    GameObject& findObject(std::string_view name) const;
    GameObject* tryFindObject(std::string_view name) const;
    /// Any object named `name`, active or not; nullptr if none.
    GameObject* findAnyObject(std::string_view name) const;
    /// Calls `fn` for every object, depth-first in scene order, kept objects last.
    void forEachObject(const std::function<void(GameObject&)>& fn) const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return m_roots; }

    // --- messages -------------------------------------------------------------------
    /// Sends `name` to every component of `target` that declares it; a name no component
    /// declares is ignored. Each call is a callback boundary: a failed lookup inside it is
    /// logged and the next component still gets the message.
    void sendMessage(GameObject& target, std::string_view name, std::optional<int> arg = std::nullopt);
    /// Runs `fn` as the callback `callback` of `c`: a LookupError it throws is logged at
    /// level error as "ENGINE: [Type.callback] reason" and swallowed. (A template, so the
    /// per-frame callbacks cost no std::function allocation.)
    template <class Fn>
    void guard(const Component* c, std::string_view callback, Fn&& fn) {
        try {
            fn();
        } catch (const LookupError& e) {
            logLookupError(c, callback, e);
        }
    }

    // --- time -----------------------------------------------------------------------
    std::int64_t frame() const { return m_frame; }
    double seconds() const;
    /// Runs one frame.
    void step();

    // --- routines and repeated calls (use the Component members) ----------------------
    void startRoutine(Component& owner, Routine routine);
    void invokeRepeating(Component& owner, std::string_view name, float delay, float period);
    void cancelInvoke(const Component& owner, std::string_view name);
    void stopRoutines(const Component& owner);
    std::size_t routineCount() const { return m_routines.size(); }
    std::size_t invokeCount() const { return m_invokes.size(); }

    // --- pointer --------------------------------------------------------------------
    // Every pointer (finger) is routed on its own: a press goes to the topmost collider under
    // it unless another held pointer already holds that object (then the press takes nothing);
    // the object it took gets one drag per frame while that pointer is held and the release
    // when that pointer lifts. A pointer that took nothing changes nothing for the others.

    /// Queues a pointer event; it is handled at the start of the next frame. While the view
    /// is upright (the game is held) a pointer event reaches nothing and is dropped.
    void queuePointer(const PointerEvent& e) {
        if (!upright()) m_pointerQueue.push_back(e);
    }
    /// Queues a release of every pointer that is held, or will be once the queued events are
    /// handled, at its last known position (the app goes away: the lifts may never come).
    void queueReleaseOfAllPointers();
    /// Inside a pointer callback, the screen position of the pointer being handled; otherwise
    /// that of the latest pointer event, whichever pointer it came from.
    Vector2 pointerScreen() const;
    /// The last known screen position of `pointer` while it is held, else pointerScreen().
    Vector2 pointerScreen(PointerId pointer) const;
    /// Whether any pointer is held.
    bool pointerHeld() const;
    bool pointerHeld(PointerId pointer) const;
    /// The object a held pointer pressed, if it is still alive: of the held pointers, the one
    /// pressed earliest that holds an object.
    GameObject* pressedObject() const;
    /// The object `pointer` holds, or nullptr.
    GameObject* pressedObject(PointerId pointer) const;
    /// Every object a held pointer holds, in the order the pointers were pressed.
    std::vector<GameObject*> pressedObjects() const;
    /// The latest press: its frame (-1 before the first), its world point and the object it
    /// went to (nullptr when nothing took it). Read it in the frame of the press (`frame`
    /// equal to frame()): `hit` may be freed at the end of that frame. A press dropped while
    /// input is blocked is not a press, nor is one on an object another pointer holds.
    struct PressRecord {
        std::int64_t frame = -1;
        Vector2 world{};
        GameObject* hit = nullptr;
        bool hasWorld = false;  ///< false when the scene had no camera
    };
    const PressRecord& lastPress() const { return m_lastPress; }
    /// The view's size in density-independent pixels (a window's, a page's CSS pixels). A
    /// new size or shape tells every frame hook (`screenResized`) and every live component of
    /// an active object (`onScreenResized`) at once, so that overlays follow it even while the
    /// game is held. Turning upright releases a held pointer where it is, as going to the
    /// background does: its finger-up will not reach the game.
    void setScreenSize(int width, int height);
    Vector2 screenSize() const { return {static_cast<float>(m_screenW), static_cast<float>(m_screenH)}; }
    /// Whether the view is taller than it is wide (a phone held upright, a narrow window). The
    /// game is made for a sideways view: upright, the runs hold it (no frame runs, see
    /// app::Session::step), pointer events and the back key are dropped, and the front end
    /// shows a picture asking to turn the phone.
    bool upright() const { return m_screenH > m_screenW; }
    /// World units per density-independent pixel in the main camera at the current screen
    /// size; 0 when the scene has no camera.
    float unitsPerDp() const;
    /// The main camera: the first camera active in scene order; throws LookupError if none.
    Camera& mainCamera() const;
    /// The main camera, or nullptr when the scene has no active camera.
    Camera* tryMainCamera() const;
    /// The topmost object whose collider contains `world` (highest sorting order, then later in
    /// scene order); while a modal layer is up, only the objects under it count.
    GameObject* hitTest(const Vector2& world) const;
    /// The modal layer on top of those that are up, or nullptr (see ModalLayer): the highest
    /// `order`, then the later in scene order.
    ModalLayer* topModal() const;

    // --- components by type -----------------------------------------------------------
    /// A component found by type: the component and the same object seen as T (T may be an
    /// interface the component also derives from, like a drop table).
    template <class T>
    struct Typed {
        Component* component;
        T* typed;
    };
    /// Every component that is a T, in scene order (objects depth-first, kept objects last,
    /// components in the order added), whether its object is active or not; a removed
    /// component is listed until the end of the frame takes it away, so check removed().
    /// The list comes from an index the world keeps: it is rebuilt on the first look-up after
    /// objects or components came or went, so a frame that changes nothing walks nothing and
    /// casts nothing. It stays valid until the next such change; do not hold it across one.
    template <class T>
    const std::vector<Typed<T>>& componentsOfType() const {
        if (m_componentIndexDirty) rebuildComponentIndex();
        TypedList<T>& list = typedList<T>();
        if (list.generation != m_componentGeneration) {
            list.items.clear();
            for (Component* c : m_allComponents)
                if (T* t = dynamic_cast<T*>(c)) list.items.push_back({c, t});
            list.generation = m_componentGeneration;
        }
        return list.items;
    }
    /// The first live T on an object that is active in the hierarchy and not destroyed, in
    /// scene order; nullptr if none.
    template <class T>
    T* findActiveComponent() const {
        for (const Typed<T>& e : componentsOfType<T>())
            if (isLiveAndActive(*e.component)) return e.typed;
        return nullptr;
    }

    // --- scenes ---------------------------------------------------------------------
    /// Loads the scene `buildIndex` at the end of this frame.
    void loadScene(int buildIndex) { m_pendingScene = buildIndex; }
    /// Loads the scene now (start of a run, tests); throws LoadError on a bad file.
    void loadSceneNow(int buildIndex);
    int sceneIndex() const { return m_sceneIndex; }
    /// How many scenes have loaded so far (the same one again counts): a front end tells a
    /// new scene by it.
    std::uint64_t scenesLoaded() const { return m_scenesLoaded; }
    const SceneLibrary* scenes() const { return m_scenes; }
    /// The background colour of the loaded scene.
    Color background() const { return m_background; }
    void setBackground(Color c) { m_background = c; }
    /// What the back key does in the loaded scene: a message to an object.
    struct Binding {
        std::string target, method;
        std::optional<int> arg;
    };
    void setBackBinding(std::optional<Binding> b) { m_back = std::move(b); }
    const std::optional<Binding>& backBinding() const { return m_back; }
    /// Presses the back key: runs the back action of the modal layer on top when one is up,
    /// otherwise sends the loaded scene's back binding, if any. Ignored while upright.
    void pressBack();
    /// Called when a scene has no back binding (the menu quits): the front end sets it.
    std::function<void()> onQuit;
    bool quitRequested() const { return m_quit; }
    /// Forgets a quit request (the monkey restarts the game instead of leaving).
    void clearQuit() { m_quit = false; }
    void requestQuit();

    // --- random ---------------------------------------------------------------------
    /// A uniform float in the closed range [min, max].
    float randomRange(float min, float max);
    void seed(std::uint64_t s) { m_rng.seed(s); }

    // --- hooks and effects ----------------------------------------------------------
    /// Adds a frame hook, stepped in the order added; the world owns it.
    FrameHook& addHook(std::unique_ptr<FrameHook> hook);
    /// The first hook that is a T, or nullptr; remembered per type until a hook is added
    /// (the tween library finds its runner on every call).
    template <class T>
    T* findHook() const {
        for (const auto& [key, hook] : m_foundHooks)
            if (key == &kTypeKey<T>) return static_cast<T*>(hook);
        T* found = nullptr;
        for (const auto& h : m_hooks)
            if ((found = dynamic_cast<T*>(h.get()))) break;
        m_foundHooks.emplace_back(&kTypeKey<T>, found);
        return found;
    }
    void pushEffect(const EffectEvent& e) { m_effects.push_back(e); }
    /// Moves the effects since the last call into `out` (emptied first); the buffers swap,
    /// so a steady frame loop allocates nothing.
    void takeEffects(std::vector<EffectEvent>& out) {
        out.clear();
        out.swap(m_effects);
    }

    // --- internals used by GameObject ----------------------------------------------
    void scheduleStart(Component& c) { m_toStart.push_back(&c); }
    void scheduleRemoval() { m_cleanupDue = true; }
    void objectDeactivated(GameObject& o);
    /// Objects were added, taken away or moved in scene order (kept or not): the name and
    /// component indexes are rebuilt on the next look-up.
    void objectsChanged() {
        m_nameIndexDirty = true;
        m_componentIndexDirty = true;
    }
    /// Components were added or taken away: the component index is rebuilt on the next look-up.
    void componentsChanged() { m_componentIndexDirty = true; }

private:
    friend struct SceneAccess;
    struct ScheduledRoutine;
    struct Invoke {
        Component* owner;
        std::string name;
        std::int64_t due;
        std::int64_t period;
    };

    struct TypedListBase {
        virtual ~TypedListBase() = default;
        std::uint64_t generation = 0;  ///< the component index this list was filtered from
    };
    template <class T>
    struct TypedList final : TypedListBase {
        std::vector<Typed<T>> items;
    };
    template <class T>
    TypedList<T>& typedList() const {
        for (const auto& [key, list] : m_typedLists)
            if (key == &kTypeKey<T>) return static_cast<TypedList<T>&>(*list);
        m_typedLists.emplace_back(&kTypeKey<T>, std::make_unique<TypedList<T>>());
        return static_cast<TypedList<T>&>(*m_typedLists.back().second);
    }
    static bool isLiveAndActive(const Component& c);

    void rebuildNameIndex() const;
    void rebuildComponentIndex() const;
    void logLookupError(const Component* c, std::string_view callback, const LookupError& e);
    void handlePointer();
    void runStarts();
    void runUpdates();
    void runRoutinesAndInvokes();
    void cleanup();
    void dropComponent(const Component& c);
    void dropObject(GameObject& o);
    void clearScene();

    const Assets& m_assets;
    mutable Texts m_texts;
    mutable bool m_hasTexts = false;
    const SceneLibrary* m_scenes;
    std::vector<std::unique_ptr<GameObject>> m_roots;
    std::vector<std::unique_ptr<FrameHook>> m_hooks;
    mutable std::vector<std::pair<const char*, void*>> m_foundHooks;  ///< type key -> T*
    std::vector<Component*> m_toStart;
    std::vector<Component*> m_updateScratch;  ///< reused every frame
    // Name -> objects in scene order, rebuilt after objects come or go (lookups run many
    // times a frame; the scene changes rarely). Hashed, and looked up by string_view.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>> m_nameIndex;
    mutable bool m_nameIndexDirty = true;
    // Every component in scene order, those that update, and per type looked up the ones of
    // that type, rebuilt after objects or components come or go (the scene changes rarely;
    // the modal layer, the camera and the drop table are looked up every frame).
    mutable std::vector<Component*> m_allComponents;
    mutable std::vector<Component*> m_updaters;
    mutable std::vector<std::pair<const char*, std::unique_ptr<TypedListBase>>> m_typedLists;
    mutable std::uint64_t m_componentGeneration = 0;
    mutable bool m_componentIndexDirty = true;
    std::vector<std::unique_ptr<ScheduledRoutine>> m_routines;
    std::vector<Invoke> m_invokes;
    std::vector<PointerEvent> m_pointerQueue;
    std::vector<EffectEvent> m_effects;
    std::int64_t m_frame = 0;
    int m_sceneIndex = -1;
    std::uint64_t m_scenesLoaded = 0;
    std::optional<int> m_pendingScene;
    std::optional<Binding> m_back;
    Color m_background{0.55f, 0.8f, 0.95f, 1};
    /// One pointer that is held, or was released in the frame being handled.
    struct Pointer {
        PointerId id;
        Vector2 screen;
        GameObject* pressed = nullptr;
        bool held = false;
        bool pressedNow = false, releasedNow = false;
    };
    Pointer* findPointer(PointerId id);
    const Pointer* findPointer(PointerId id) const;
    void forgetPressed(const GameObject& o, bool onlyInactive);

    Vector2 m_pointer{};                   ///< the latest pointer event's position
    std::vector<Pointer> m_pointers;       ///< in the order they were pressed
    std::ptrdiff_t m_currentPointer = -1;  ///< index in m_pointers of the one being handled
    PressRecord m_lastPress;
    int m_screenW = 1280, m_screenH = 720;
    bool m_cleanupDue = false;
    bool m_quit = false;
    std::mt19937_64 m_rng{0};
};

}  // namespace engine
