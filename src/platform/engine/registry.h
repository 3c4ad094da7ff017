#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object_ref.h"

namespace engine {

/// An asset file known by a name: a field authored as an object of name -> asset path.
struct NamedAsset {
    std::string name;
    std::string path;  ///< under the asset root
};

/// Reads one authored field value; implemented over the scene file's JSON. Each read throws
/// LoadError (with the file, JSON path and reason) when the value has the wrong type.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    virtual void read(float& out) = 0;
    virtual void read(int& out) = 0;
    virtual void read(bool& out) = 0;
    virtual void read(std::string& out) = 0;
    virtual void read(Vector2& out) = 0;
    virtual void read(Vector3& out) = 0;
    virtual void read(Color& out) = 0;
    virtual void read(ObjectRef& out) = 0;
    virtual void read(std::vector<std::string>& out) = 0;
    virtual void read(std::vector<NamedAsset>& out) = 0;
    virtual void read(std::vector<float>& out) = 0;
};

/// How the loader checks a field beyond its type.
enum class FieldCheck {
    None,
    Asset,     ///< a string naming a file under the asset root that must exist
    Positive,  ///< a number greater than 0 (a size that is divided by or drawn at)
    Text,      ///< a key of the language table (World::texts): the field holds that key's text
};

/// One authored field of a component type. The member it is bound to is kept as the member
/// pointer's own bytes, and each use goes through a plain function made for the member's type:
/// a type's whole table is built at start without a std::function (and the code that makes
/// one) per field.
struct FieldInfo {
    std::string name;
    FieldCheck check = FieldCheck::None;
    /// Reads the authored value into the member of `c`.
    void (*read)(const FieldInfo& f, Component& c, FieldReader& r) = nullptr;
    /// For ObjectRef fields: where the reference lives, so the loader can resolve it.
    ObjectRef* (*ref)(const FieldInfo& f, Component& c) = nullptr;
    /// For asset fields: the asset paths the field holds after reading.
    std::vector<std::string> (*assets)(const FieldInfo& f, Component& c) = nullptr;
    /// For string fields: the string itself (a Text field's key, replaced by its text).
    std::string* (*string)(const FieldInfo& f, Component& c) = nullptr;

    /// The member of `c` this field is bound to, as type M (the type it was registered with).
    template <class T, class M, class C>
    M& member(Component& c) const {
        M C::*m;
        std::memcpy(&m, m_member, sizeof m);
        return static_cast<T&>(c).*m;
    }
    template <class M, class C>
    void setMember(M C::*m) {
        static_assert(sizeof m <= sizeof m_member, "a data member pointer larger than expected");
        std::memcpy(m_member, &m, sizeof m);
    }

private:
    unsigned char m_member[sizeof(std::ptrdiff_t) * 2] = {};
};

struct ComponentType {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;
    bool wantsUpdate = false;
    std::vector<FieldInfo> fields;
};

/// Maps scene-file type names to a factory and a field table. Built once, explicitly
/// (see game/register_components.cpp), never by self-registering statics.
class ComponentRegistry {
public:
    template <class T>
    class Builder {
    public:
        explicit Builder(ComponentType& t) : m_type(t) {}
        /// An authored field bound to a member of T (or of a base of T).
        template <class C, class M>
        Builder& field(std::string name, M C::*member, FieldCheck check = FieldCheck::None) {
            FieldInfo& f = m_type.fields.emplace_back();
            f.name = std::move(name);
            f.check = check;
            f.setMember(member);
            f.read = [](const FieldInfo& i, Component& c, FieldReader& r) { r.read(i.member<T, M, C>(c)); };
            if constexpr (std::is_same_v<M, ObjectRef>)
                f.ref = [](const FieldInfo& i, Component& c) { return &i.member<T, M, C>(c); };
            if constexpr (std::is_same_v<M, std::string>) {
                f.assets = [](const FieldInfo& i, Component& c) {
                    return std::vector<std::string>{i.member<T, M, C>(c)};
                };
                f.string = [](const FieldInfo& i, Component& c) { return &i.member<T, M, C>(c); };
            }
            if constexpr (std::is_same_v<M, std::vector<NamedAsset>>)
                f.assets = [](const FieldInfo& i, Component& c) {
                    std::vector<std::string> out;
                    for (const NamedAsset& a : i.member<T, M, C>(c)) out.push_back(a.path);
                    return out;
                };
            return *this;
        }

    private:
        ComponentType& m_type;
    };

    /// Registers T under its kTypeName.
    template <class T>
    Builder<T> add() {
        auto& t = m_types.emplace_back(std::make_unique<ComponentType>());
        t->name = std::string(T::kTypeName);
        t->create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        t->wantsUpdate = overridesUpdate<T>();
        return Builder<T>(*t);
    }

    const ComponentType* find(std::string_view name) const;

private:
    std::vector<std::unique_ptr<ComponentType>> m_types;
};

/// Registers the engine's own components (renderers, collider, camera, audio, particles).
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace engine
