#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/errors.h"
#include "platform/engine/math.h"

namespace engine {

class World;

/// A named object of the scene graph: active flag, parent and ordered children, a
/// transform (local position, local scale, local Euler angles in degrees) and components.
class GameObject {
public:
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return m_name; }
    World& world() const { return *m_world; }

    // --- activity -------------------------------------------------------------------
    bool activeSelf() const { return m_active; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const;
    /// Activating wakes components that have not woken yet; deactivating stops the
    /// routines and repeated calls of this object's and its children's components.
    void setActive(bool active);

    // --- hierarchy ------------------------------------------------------------------
    GameObject* parent() const { return m_parent; }
    std::size_t childCount() const { return m_children.size(); }
    /// The child at `index`; throws LookupError when there is none.
    GameObject& child(std::size_t index) const;
    /// Creates an empty child at the end of this object's children.
    GameObject& createChild(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }

    // --- transform ------------------------------------------------------------------
    const Vector3& localPosition() const { return m_localPosition; }
    const Vector3& localScale() const { return m_localScale; }
    /// Local Euler angles in degrees, as held (not wrapped).
    const Vector3& localEulerAngles() const { return m_localEuler; }
    void setLocalPosition(const Vector3& p) { m_localPosition = p; }
    void setLocalScale(const Vector3& s) { m_localScale = s; }
    void setLocalEulerAngles(const Vector3& e) { m_localEuler = e; }

    /// World position, derived through the parents.
    Vector3 position() const { return worldTransform().translation; }
    void setPosition(const Vector3& world);
    /// Turns the object by `degrees` about its own axes (z, then x, then y).
    void rotate(const Vector3& degrees);
    /// Local-to-world transform.
    Affine worldTransform() const;
    Affine localTransform() const;

    // --- components -----------------------------------------------------------------
    /// Adds a component; it wakes at once if the object is active in the hierarchy.
    template <class T>
    T& addComponent() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        attach(std::move(c), overridesUpdate<T>(), true);
        return ref;
    }
    /// Adds a component without waking it (the scene loader wakes a scene at once).
    Component& attachUnwoken(std::unique_ptr<Component> c, bool wantsUpdate);

    /// The first live component of type T, or nullptr. What it finds is remembered per type
    /// until a component of this object is added or removed, so a look-up made every frame
    /// casts once, not once per component each frame.
    template <class T>
    T* findComponent() const {
        for (const auto& [key, found] : m_found)
            if (key == &kTypeKey<T>) return static_cast<T*>(found);
        T* found = nullptr;
        for (const auto& c : m_components)
            if (!c->removed())
                if ((found = dynamic_cast<T*>(c.get()))) break;
        m_found.emplace_back(&kTypeKey<T>, found);
        return found;
    }
    /// The first live component of type T; throws LookupError when there is none.
    template <class T>
    T& component() const {
        if (T* t = findComponent<T>()) return *t;
        throwMissingComponent(T::kTypeName);
    }
    /// Schedules `c` for removal at the end of the frame.
    void removeComponent(Component& c);
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // --- lifetime -------------------------------------------------------------------
    /// Kept objects survive scene loads.
    bool keepAlive() const { return m_keepAlive; }
    void setKeepAlive(bool keep);
    /// Destroys the object and its children at the end of the frame.
    void destroy();
    bool destroyed() const { return m_destroyed; }

private:
    friend class World;
    friend struct SceneAccess;
    void attach(std::unique_ptr<Component> c, bool wantsUpdate, bool wake);
    [[noreturn]] void throwMissingComponent(std::string_view type) const;
    void wakeComponents();
    void markDestroyed();
    /// Its components changed: forget what findComponent found.
    void componentsChanged() const { m_found.clear(); }

    World* m_world;
    std::string m_name;
    bool m_active = true;
    bool m_keepAlive = false;
    bool m_destroyed = false;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    mutable std::vector<std::pair<const char*, void*>> m_found;  ///< type key -> T* (or null)
    Vector3 m_localPosition{};
    Vector3 m_localScale{1, 1, 1};
    Vector3 m_localEuler{};
};

}  // namespace engine
