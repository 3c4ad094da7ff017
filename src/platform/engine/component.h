#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/routine.h"

namespace engine {

class GameObject;
class World;
class Component;

/// The methods of one component class that scene data, buttons, repeated calls and tween
/// completions may call by name. Declare one beside the class:
///
///     static const MessageTable<First_Script> kMessages;
///     const MessageTable<First_Script> First_Script::kMessages{
///         {"LeftButton", &First_Script::LeftButton},
///     };
///
/// and return it from `messages()`.
class MessageTableBase {
public:
    virtual ~MessageTableBase() = default;
    /// Calls `name` on `target` if this table has it; a `void()` method ignores `arg`, a
    /// `void(int)` method gets 0 when there is none. Returns whether a method was found.
    virtual bool invoke(Component& target, std::string_view name, std::optional<int> arg) const = 0;
    virtual bool has(std::string_view name) const = 0;
    virtual std::vector<std::string_view> names() const = 0;
};

template <class T>
class MessageTable final : public MessageTableBase {
public:
    using Method = std::variant<void (T::*)(), void (T::*)(int)>;
    struct Entry {
        std::string_view name;
        Method method;
    };

    MessageTable(std::initializer_list<Entry> entries) : m_entries(entries) {}

    bool invoke(Component& target, std::string_view name, std::optional<int> arg) const override {
        for (const Entry& e : m_entries) {
            if (e.name != name) continue;
            T& self = static_cast<T&>(target);
            if (auto* m0 = std::get_if<void (T::*)()>(&e.method))
                (self.**m0)();
            else
                (self.*std::get<void (T::*)(int)>(e.method))(arg.value_or(0));
            return true;
        }
        return false;
    }
    bool has(std::string_view name) const override {
        for (const Entry& e : m_entries)
            if (e.name == name) return true;
        return false;
    }
    std::vector<std::string_view> names() const override {
        std::vector<std::string_view> out;
        for (const Entry& e : m_entries) out.push_back(e.name);
        return out;
    }

private:
    std::vector<Entry> m_entries;
};

/// Base of every scene component.
///
/// Lifecycle contract:
/// - Awake runs when the component comes to life: for a loaded scene, after every object of
///   the scene exists, in scene order; for a component added by code, at once. A component
///   on an inactive object wakes when the object first becomes active in the hierarchy.
/// - Start runs once, before this component's first frame, in the frame after it woke.
/// - Update runs every frame while the object is active, only for classes that override it.
/// - Removal (`GameObject::removeComponent`) and destruction take effect at the end of the
///   current frame, so the callback that asked for them runs to its end; a removed
///   component gets no callbacks from then on.
/// - Routines and repeated calls belong to the component and stop when its object is
///   deactivated, destroyed or the component is removed.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    /// Sets up the component's own state; the rest of the scene may not be awake yet.
    virtual void Awake() {}
    /// Runs once, before this component's first frame; the scene's other objects exist and are awake.
    virtual void Start() {}
    /// Runs every frame; scheduled only for classes that override it.
    virtual void Update() {}

    /// A pointer press landed on this object's collider.
    virtual void onPointerDown() {}
    /// Once per frame while the pointer that pressed this object is held (moved or not).
    virtual void onPointerDrag() {}
    /// The pointer that pressed this object was released, wherever it is.
    virtual void onPointerUp() {}
    /// The screen changed size or shape (World::setScreenSize), also while the game is held:
    /// a component laid out against the view lays itself out again here.
    virtual void onScreenResized() {}

    /// The component's type name as scene files spell it.
    virtual std::string_view typeName() const = 0;
    /// The methods callable by name; nullptr for none.
    virtual const MessageTableBase* messages() const { return nullptr; }

    GameObject& gameObject() const { return *m_object; }
    World& world() const;
    bool removed() const { return m_removed; }

    /// Finds the active object named `name` in scene order; throws LookupError if none.
    GameObject& findObject(std::string_view name) const;
    /// Starts a timed routine owned by this component; it runs at once to its first wait.
    void startRoutine(Routine routine);
    /// Calls the method `name` of this component after `delay` seconds, then every `period`
    /// seconds (once only when `period` is 0).
    void invokeRepeating(std::string_view name, float delay, float period);
    void invoke(std::string_view name, float delay) { invokeRepeating(name, delay, 0); }
    /// Cancels every pending repeated call of `name` on this component.
    void cancelInvoke(std::string_view name);

private:
    friend class GameObject;
    friend class World;
    GameObject* m_object = nullptr;
    bool m_awake = false;
    bool m_started = false;
    bool m_removed = false;
    bool m_wantsUpdate = false;
};

/// One address per type: the key under which the engine's look-ups remember what they found
/// for T, compared as a pointer (no type_info comparison on the way).
template <class T>
inline const char kTypeKey = 0;

/// True when T declares its own Update rather than inheriting Component's empty one.
template <class T>
constexpr bool overridesUpdate() {
    return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
}

}  // namespace engine
