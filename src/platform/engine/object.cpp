/*
 * Runs the life cycle and transforms of scene objects. Each object owns its children and
 * components through unique pointers and points back to its parent, so activity and world
 * transforms are worked out by walking up, while waking and destruction go down the tree. A
 * component wakes only in an active hierarchy, with Awake run through the world's guard before its
 * start is scheduled. Removal is in two steps: marks are set and routines stopped at once, then
 * the world is asked to schedule the rest.
 */
#include "platform/engine/object.h"

#include "platform/engine/text.h"
#include "platform/engine/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : m_world(&world), m_name(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (!o->m_active) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    // Under an inactive parent, activating only sets the flag; the components wake when that
    // parent is activated and wakeComponents comes down to them.
    if (!active)
        m_world->objectDeactivated(*this);
    else if (activeInHierarchy())
        wakeComponents();
}

void GameObject::wakeComponents() {
    // Index loops: an Awake may add components or children.
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        // The reference is to the component itself, not to its slot, so it stays good if Awake
        // makes the vector grow.
        Component& c = *m_components[i];
        if (c.m_removed) continue;
        if (!c.m_awake) {
            c.m_awake = true;
            m_world->guard(&c, "Awake", [&c] { c.Awake(); });
        }
        // Tested apart from m_awake: a component that woke but was switched off before its start
        // is scheduled again here.
        if (!c.m_started) m_world->scheduleStart(c);
    }
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->m_active) m_children[i]->wakeComponents();
}

GameObject& GameObject::child(std::size_t index) const {
    if (index >= m_children.size())
        throw LookupError(quoted(m_name) + " has no child " + std::to_string(index) + " (it has " +
                          std::to_string(m_children.size()) + ")");
    return *m_children[index];
}

GameObject& GameObject::createChild(std::string name) {
    auto o = std::make_unique<GameObject>(*m_world, std::move(name));
    o->m_parent = this;
    m_children.push_back(std::move(o));
    m_world->objectsChanged();
    return *m_children.back();
}

Affine GameObject::localTransform() const {
    Affine a;
    a.linear = rotationFromEuler(m_localEuler);
    const float s[3] = {m_localScale.x, m_localScale.y, m_localScale.z};
    // Scales column j by s[j], which gives R * S: a point is scaled along the object's own axes
    // first, then turned.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.linear.m[i][j] *= s[j];
    a.translation = m_localPosition;
    return a;
}

Affine GameObject::worldTransform() const {
    Affine a = localTransform();
    // Each parent multiplies on the left, so it acts last: local x 3 under an unrotated parent at
    // x 10 with scale 2 gives 2 * 3 + 10 = 16.
    for (const GameObject* p = m_parent; p; p = p->m_parent) a = p->localTransform() * a;
    return a;
}

void GameObject::setPosition(const Vector3& world) {
    m_localPosition = m_parent ? m_parent->worldTransform().inverse().apply(world) : world;
}

void GameObject::rotate(const Vector3& d) {
    if (m_localEuler.x == 0 && m_localEuler.y == 0 && d.x == 0 && d.y == 0) {
        // A turn in the plane: keep the angle as held so spins accumulate visibly.
        m_localEuler.z += d.z;
        return;
    }
    // Multiplying on the right turns about the object's own axes. Angles read back from a matrix
    // lose whole turns, whereas the branch above holds 350 + 20 as 370.
    m_localEuler = eulerFromRotation(rotationFromEuler(m_localEuler) * rotationFromEuler(d));
}

void GameObject::attach(std::unique_ptr<Component> c, bool wantsUpdate, bool wake) {
    c->m_object = this;
    c->m_wantsUpdate = wantsUpdate;
    Component& ref = *c;
    m_components.push_back(std::move(c));
    componentsChanged();
    m_world->componentsChanged();
    if (wake && activeInHierarchy()) {
        ref.m_awake = true;
        m_world->guard(&ref, "Awake", [&ref] { ref.Awake(); });
        // Awake may have removed its own component, which must then not be started.
        if (!ref.m_removed) m_world->scheduleStart(ref);
    }
}

Component& GameObject::attachUnwoken(std::unique_ptr<Component> c, bool wantsUpdate) {
    Component& ref = *c;
    attach(std::move(c), wantsUpdate, false);
    return ref;
}

void GameObject::throwMissingComponent(std::string_view type) const {
    throw LookupError(quoted(m_name) + " has no " + std::string(type));
}

void GameObject::removeComponent(Component& c) {
    if (c.m_removed) return;
    c.m_removed = true;
    // The cache may hold this component, and findComponent checks the removed mark only when it
    // fills the cache.
    componentsChanged();
    m_world->stopRoutines(c);
    m_world->scheduleRemoval();
}

void GameObject::setKeepAlive(bool keep) {
    if (m_keepAlive == keep) return;
    m_keepAlive = keep;
    // Kept objects come last in scene order: a root that changes moves in the world's indexes.
    m_world->objectsChanged();
}

void GameObject::destroy() {
    if (m_destroyed) return;
    markDestroyed();
    m_world->scheduleRemoval();
}

// Marks the whole subtree without scheduling, so destroy asks the world for one removal however
// many descendants there are.
void GameObject::markDestroyed() {
    m_destroyed = true;
    componentsChanged();
    for (auto& c : m_components) {
        c->m_removed = true;
        m_world->stopRoutines(*c);
    }
    for (auto& ch : m_children) ch->markDestroyed();
}

// --- Component members that need the world ----------------------------------------------

World& Component::world() const { return m_object->world(); }

GameObject& Component::findObject(std::string_view name) const { return world().findObject(name); }

void Component::startRoutine(Routine routine) {
    world().startRoutine(*const_cast<Component*>(this), std::move(routine));
}

void Component::invokeRepeating(std::string_view name, float delay, float period) {
    world().invokeRepeating(*this, name, delay, period);
}

void Component::cancelInvoke(std::string_view name) { world().cancelInvoke(*this, name); }

}  // namespace engine
