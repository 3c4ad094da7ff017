#pragma once

#include <functional>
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

struct FieldInfo {
    std::string name;
    FieldCheck check = FieldCheck::None;
    std::function<void(Component&, FieldReader&)> read;
    /// For ObjectRef fields: where the reference lives, so the loader can resolve it.
    std::function<ObjectRef*(Component&)> ref;
    /// For asset fields: the asset paths the field holds after reading.
    std::function<std::vector<std::string>(Component&)> assets;
    /// For string fields: the string itself (a Text field's key, replaced by its text).
    std::function<std::string*(Component&)> string;
};

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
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
            FieldInfo f;
            f.name = std::move(name);
            f.check = check;
            f.read = [member](Component& c, FieldReader& r) { r.read(static_cast<T&>(c).*member); };
            if constexpr (std::is_same_v<M, ObjectRef>)
                f.ref = [member](Component& c) { return &(static_cast<T&>(c).*member); };
            if constexpr (std::is_same_v<M, std::string>) {
                f.assets = [member](Component& c) { return std::vector<std::string>{static_cast<T&>(c).*member}; };
                f.string = [member](Component& c) { return &(static_cast<T&>(c).*member); };
            }
            if constexpr (std::is_same_v<M, std::vector<NamedAsset>>)
                f.assets = [member](Component& c) {
                    std::vector<std::string> out;
                    for (const NamedAsset& a : static_cast<T&>(c).*member) out.push_back(a.path);
                    return out;
                };
            m_type.fields.push_back(std::move(f));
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
        t->create = [] { return std::make_unique<T>(); };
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
