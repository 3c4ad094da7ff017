/*
 * Turns a scene's JSON into a tree of objects and components, then puts that tree in place of the
 * world's current scene. Reader builds the tree detached from the world, creating components
 * through the registry and checking values as it goes. References between objects are only noted
 * during this pass and are resolved by name once the whole tree exists. loadSceneFile clears the
 * old scene after reading has succeeded, moves the new roots in and wakes the active ones last.
 * Errors are thrown as LoadError with the JSON path, which a chain of Where steps on the call
 * stack supplies.
 */
#include "platform/engine/scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/errors.h"
#include "platform/engine/json_input.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"

namespace engine {

using nlohmann::json;

/// The loader's access to the parts of objects that only a scene file sets.
struct SceneAccess {
    static void setParent(GameObject& o, GameObject* p) { o.m_parent = p; }
    static void setActiveFlag(GameObject& o, bool a) { o.m_active = a; }
    static void addChild(GameObject& o, std::unique_ptr<GameObject> c) { o.m_children.push_back(std::move(c)); }
    static std::vector<std::unique_ptr<GameObject>>& roots(World& w) { return w.m_roots; }
    static void clearScene(World& w) { w.clearScene(); }
    // Also counts the load, so loading the same index twice still changes m_scenesLoaded.
    static void setIndex(World& w, int i) {
        w.m_sceneIndex = i;
        ++w.m_scenesLoaded;
    }
    static void wake(GameObject& o) { o.wakeComponents(); }
};

namespace {

// Roots are read at depth 1, so 64 levels are accepted and the 65th is refused. The limit bounds
// the recursion of readObject, and with it that of findIn and hasCamera, which walk the tree it
// built.
constexpr int kMaxDepth = 64;

/// Where in the file a value sits, for error messages: `$.objects[3].components[0].size`.
/// A step names only its key or index and the step it was taken from; the path is written out
/// only for a message (or a reference resolved later), not for every value read. Each step
/// lives on the stack of the reader's calls, below the steps taken from it.
struct Where {
    // Both views borrow their text: the file name must outlive the step, and a key must stay alive
    // in the parsed document or as a literal.
    std::string_view file;
    const Where* parent = nullptr;  ///< none for the document itself ("$")
    std::string_view name;          ///< the key, when this step is a key
    std::size_t position = 0;       ///< the index, when this step is an index
    bool isIndex = false;

    // The new step points at this one, so a step must not outlive the one it came from. Chaining
    // temporaries, as in root.key("objects").index(i), works within a single full expression
    // because they live until its end.
    Where key(std::string_view k) const { return {file, this, k, 0, false}; }
    Where index(std::size_t i) const { return {file, this, {}, i, true}; }
    // Recurses up to the document and appends on the way back: root, then key "objects", then
    // index 3 gives `$.objects[3]`.
    std::string path() const {
        if (!parent) return "$";
        std::string p = parent->path();
        if (isIndex) return p + "[" + std::to_string(position) + "]";
        return p + "." + jsonPathKey(name);
    }
    [[noreturn]] void fail(const std::string& why) const {
        throw LoadError(std::string(file) + ": " + path() + ": " + why);
    }
};

// The start of `v` in compact JSON, stopping once `out` is long enough for a message. It walks
// only a few levels down, so a deeply nested value cannot exhaust the stack.
void preview(const json& v, std::string& out, int depth) {
    // One more than the 40 characters describe() keeps. A walk stopped by this limit therefore
    // leaves a string long enough for describe() to shorten and mark with dots.
    constexpr std::size_t kEnough = 41;
    if (!v.is_array() && !v.is_object()) {
        out += v.dump();
        return;
    }
    const bool array = v.is_array();
    out += array ? '[' : '{';
    // The outermost value has depth 0, so [[[[[1]]]]] is written as [[[[[...]]]]]. An empty array
    // or object at this depth is still written as it is.
    if (depth >= 4 && !v.empty()) {
        out += "...";
    } else {
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() < kEnough; ++it, first = false) {
            if (!first) out += ',';
            if (!array) out += json(it.key()).dump() + ":";
            preview(*it, out, depth + 1);
        }
    }
    out += array ? ']' : '}';
}

// The type name followed by at most 40 characters of the value: 37 of its own and three dots when
// it is longer.
std::string describe(const json& v) {
    std::string s;
    preview(v, s, 0);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return std::string(v.type_name()) + " " + s;
}

// The range is checked on the double, before narrowing. A float can hold magnitudes far above 1e9,
// so the cast cannot overflow.
float toFloat(const json& v, const Where& w) {
    if (!v.is_number()) w.fail("expected a number, got " + describe(v));
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > 1e9) w.fail("number out of range: " + v.dump());
    return static_cast<float>(d);
}

// `out` must have room for maxN numbers. Entries the array leaves out are not written, so the
// caller's initial values act as defaults: with limits 2 and 3, [5, 6] sets out[0] and out[1] and
// leaves out[2] alone.
void floats(const json& v, const Where& w, float* out, std::size_t minN, std::size_t maxN) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN)
        w.fail("expected an array of " + std::to_string(minN) + (minN == maxN ? "" : " to " + std::to_string(maxN)) +
               " numbers, got " + describe(v));
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = toFloat(v[i], w.index(i));
}

// Reads a single JSON value, which it holds by reference, so it must not outlive the document. The
// step is copied, but its parent pointer still leads to the caller's step, which has to stay alive
// too.
class JsonFieldReader final : public FieldReader {
public:
    JsonFieldReader(const json& v, Where w) : m_v(v), m_w(std::move(w)) {}

    void read(float& out) override { out = toFloat(m_v, m_w); }
    void read(int& out) override {
        if (!m_v.is_number_integer()) m_w.fail("expected an integer, got " + describe(m_v));
        // An unsigned value past INT64_MAX would read as a negative one.
        const auto i = m_v.is_number_unsigned() && m_v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                           ? std::numeric_limits<std::int64_t>::max()
                           : m_v.get<std::int64_t>();
        // Without the cap above, 18446744073709551615 would arrive here as -1 and pass. Held at
        // the int64 maximum, it fails the upper bound.
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            m_w.fail("integer out of range: " + m_v.dump());
        out = static_cast<int>(i);
    }
    void read(bool& out) override {
        if (!m_v.is_boolean()) m_w.fail("expected true or false, got " + describe(m_v));
        out = m_v.get<bool>();
    }
    void read(std::string& out) override {
        if (!m_v.is_string()) m_w.fail("expected a string, got " + describe(m_v));
        out = m_v.get<std::string>();
    }
    void read(Vector2& out) override {
        float f[2];
        floats(m_v, m_w, f, 2, 2);
        out = {f[0], f[1]};
    }
    void read(Vector3& out) override {
        // z stays 0 when two numbers are authored.
        float f[3] = {0, 0, 0};
        floats(m_v, m_w, f, 2, 3);
        out = {f[0], f[1], f[2]};
    }
    void read(Color& out) override {
        // Three channels give an opaque colour, since alpha keeps its 1. That default also passes
        // the range check below.
        float f[4] = {1, 1, 1, 1};
        floats(m_v, m_w, f, 3, 4);
        for (float x : f)
            if (x < 0 || x > 1) m_w.fail("colour channels must lie in 0..1, got " + m_v.dump());
        out = {f[0], f[1], f[2], f[3]};
    }
    void read(ObjectRef& out) override {
        if (!m_v.is_string() || m_v.get<std::string>().empty())
            m_w.fail("expected an object name, got " + describe(m_v));
        // The name alone is recorded, because the object it means may stand later in the file.
        // Reader::read fills in the pointer once all objects have been read.
        out.name = m_v.get<std::string>();
        out.object = nullptr;
    }
    void read(std::vector<std::string>& out) override {
        if (!m_v.is_array()) m_w.fail("expected an array of strings, got " + describe(m_v));
        // Emptied first, so an authored list replaces the component's default entries instead of
        // adding to them.
        out.clear();
        for (std::size_t i = 0; i < m_v.size(); ++i) {
            if (!m_v[i].is_string()) m_w.index(i).fail("expected a string, got " + describe(m_v[i]));
            out.push_back(m_v[i].get<std::string>());
        }
    }
    void read(std::vector<float>& out) override {
        if (!m_v.is_array()) m_w.fail("expected an array of numbers, got " + describe(m_v));
        out.clear();
        for (std::size_t i = 0; i < m_v.size(); ++i) out.push_back(toFloat(m_v[i], m_w.index(i)));
    }
    void read(std::vector<NamedAsset>& out) override {
        if (!m_v.is_object()) m_w.fail("expected an object of frame name -> sprite path, got " + describe(m_v));
        out.clear();
        // nlohmann::json keeps object keys sorted, so the entries arrive in key order and not in
        // the order they were written.
        for (const auto& [name, path] : m_v.items()) {
            if (!path.is_string()) m_w.key(name).fail("expected a sprite path, got " + describe(path));
            out.push_back({name, path.get<std::string>()});
        }
    }

private:
    const json& m_v;
    Where m_w;
};

// The pointer leads into a component that is owned through a unique_ptr. Handing the component to
// its object, or the object to its parent, moves the owning pointer and not the component, so the
// address holds until references are resolved.
struct PendingRef {
    ObjectRef* ref;
    std::string path;  ///< the field's place in the file, for the message when it names no object
};

// Made for one document: m_refs collects the references of the whole tree and is not emptied
// between calls to read().
class Reader {
public:
    Reader(World& world, const ComponentRegistry& registry, std::string_view file)
        : m_world(world), m_registry(registry), m_file(file) {}

    // Works in an order the later steps rely on: top-level keys, then the object tree, then
    // references, which need the complete tree, and last the camera check. Any failure throws
    // before the result is returned, and the half-built tree is freed with the local `scene`.
    LoadedScene read(const json& doc) {
        const Where root{m_file, nullptr, {}, 0, false};
        if (!doc.is_object()) root.fail("expected an object with \"objects\", got " + describe(doc));
        LoadedScene scene;
        for (const auto& [k, v] : doc.items()) {
            if (k == "objects" || k == "name" || k == "comment") continue;
            if (k == "background") {
                floats(v, root.key(k), scene.background, 3, 4);
            } else if (k == "back") {
                const Where w = root.key(k);
                if (!v.is_object() || !v.contains("target") || !v.contains("method") || !v["target"].is_string() ||
                    !v["method"].is_string())
                    w.fail("expected {\"target\": NAME, \"method\": NAME}");
                scene.hasBack = true;
                scene.backTarget = v["target"].get<std::string>();
                scene.backMethod = v["method"].get<std::string>();
                if (v.contains("arg")) {
                    if (!v["arg"].is_number_integer()) w.key("arg").fail("expected an integer");
                    // Compared according to the stored signedness, so that nothing wraps before
                    // the test. 3000000000 is stored as unsigned and exceeds 2147483647, so it is
                    // refused; -5 takes the signed branch and fits.
                    const bool fits =
                        v["arg"].is_number_unsigned()
                            ? v["arg"].get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                            : v["arg"].get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                  v["arg"].get<std::int64_t>() <= std::numeric_limits<int>::max();
                    if (!fits) w.key("arg").fail("integer out of range");
                    scene.hasBackArg = true;
                    scene.backArg = v["arg"].get<int>();
                }
            } else {
                root.key(k).fail("unknown key (expected objects, background, back, name)");
            }
        }
        if (!doc.contains("objects") || !doc["objects"].is_array())
            root.key("objects").fail("expected an array of objects");
        const json& objs = doc["objects"];
        for (std::size_t i = 0; i < objs.size(); ++i)
            scene.roots.push_back(readObject(objs[i], root.key("objects").index(i), nullptr, 1));
        // The search goes through the new roots in file order and stops at the first match, so
        // among objects of equal name the earliest wins. The world is asked only when the new
        // scene has no such name.
        for (const PendingRef& p : m_refs) {
            GameObject* target = nullptr;
            for (const auto& r : scene.roots)
                if ((target = findIn(*r, p.ref->name))) break;
            if (!target) target = m_world.findAnyObject(p.ref->name);  // a kept object
            if (!target)
                throw LoadError(std::string(m_file) + ": " + p.path + ": no object named " +
                                engine::quoted(p.ref->name) + " in the scene");
            p.ref->object = target;
        }
        // Every frame is drawn and touched through the scene's camera: without one the first
        // lookup failed in the middle of play.
        const auto kept = [](const auto& r) { return r->keepAlive() && !r->destroyed() && hasCamera(*r); };
        if (!std::any_of(scene.roots.begin(), scene.roots.end(), [](const auto& r) { return hasCamera(*r); }) &&
            !std::any_of(m_world.roots().begin(), m_world.roots().end(), kept))
            root.key("objects").fail("no active object has a Camera; a scene needs one to be drawn and touched");
        return scene;
    }

private:
    /// True when `o` or one of its children, all active, has a Camera.
    static bool hasCamera(const GameObject& o) {
        // An inactive object rules out its whole subtree, even when a child's own flag is active.
        if (!o.activeSelf()) return false;
        if (o.findComponent<Camera>()) return true;
        return std::any_of(o.children().begin(), o.children().end(), [](const auto& c) { return hasCamera(*c); });
    }

    // Depth first, with a parent before its children. Active flags are not looked at, so inactive
    // objects can be referenced.
    static GameObject* findIn(GameObject& o, const std::string& name) {
        if (o.name() == name) return &o;
        for (const auto& c : o.children())
            if (GameObject* f = findIn(*c, name)) return f;
        return nullptr;
    }

    // Builds an object with its components and its subtree. The name is checked ahead of the other
    // keys because the constructor needs it. The remaining keys come in sorted order, so
    // "children" is handled before "components" whatever the file's layout.
    std::unique_ptr<GameObject> readObject(const json& v, const Where& w, GameObject* parent, int depth) {
        if (depth > kMaxDepth) w.fail("objects nested deeper than " + std::to_string(kMaxDepth));
        if (!v.is_object()) w.fail("expected an object, got " + describe(v));
        if (!v.contains("name") || !v["name"].is_string() || v["name"].get<std::string>().empty())
            w.key("name").fail("every object needs a non-empty name");
        auto o = std::make_unique<GameObject>(m_world, v["name"].get<std::string>());
        SceneAccess::setParent(*o, parent);
        for (const auto& [k, val] : v.items()) {
            const Where kw = w.key(k);
            if (k == "name" || k == "comment") continue;
            if (k == "active") {
                if (!val.is_boolean()) kw.fail("expected true or false, got " + describe(val));
                SceneAccess::setActiveFlag(*o, val.get<bool>());
            } else if (k == "keepAlive") {
                if (!val.is_boolean()) kw.fail("expected true or false, got " + describe(val));
                o->setKeepAlive(val.get<bool>());
            } else if (k == "position" || k == "rotation" || k == "scale") {
                float f[3] = {0, 0, 0};
                // A scale of two numbers keeps z at 1; the 0 that suits position and rotation
                // would flatten the object.
                if (k == "scale") f[2] = 1;
                floats(val, kw, f, 2, 3);
                const Vector3 vec{f[0], f[1], f[2]};
                if (k == "position")
                    o->setLocalPosition(vec);
                else if (k == "rotation")
                    o->setLocalEulerAngles(vec);
                else
                    o->setLocalScale(vec);
            } else if (k == "components") {
                if (!val.is_array()) kw.fail("expected an array of components, got " + describe(val));
                for (std::size_t i = 0; i < val.size(); ++i) readComponent(*o, val[i], kw.index(i));
            } else if (k == "children") {
                if (!val.is_array()) kw.fail("expected an array of objects, got " + describe(val));
                // `o` serves as the children's parent pointer before it is returned. That address
                // stays right, since returning the unique_ptr does not move the object.
                for (std::size_t i = 0; i < val.size(); ++i)
                    SceneAccess::addChild(*o, readObject(val[i], kw.index(i), o.get(), depth + 1));
            } else {
                kw.fail(
                    "unknown key (expected name, active, keepAlive, position, rotation, scale, components, "
                    "children)");
            }
        }
        return o;
    }

    // Creates the component from its type name, then reads, checks and stores its authored fields
    // one at a time. A field the file leaves out keeps the value the component was created with.
    // The component is attached last, so one that fails a check never reaches the object.
    void readComponent(GameObject& o, const json& v, const Where& w) {
        if (!v.is_object()) w.fail("expected a component object, got " + describe(v));
        if (!v.contains("type") || !v["type"].is_string()) w.key("type").fail("every component needs a \"type\"");
        const std::string type = v["type"].get<std::string>();
        const ComponentType* t = m_registry.find(type);
        if (!t) w.key("type").fail("unknown component type " + engine::quoted(type));
        std::unique_ptr<Component> c = t->create();
        for (const auto& [k, val] : v.items()) {
            if (k == "type" || k == "comment") continue;
            const FieldInfo* f = nullptr;
            // Without a break, the last entry wins if a type registers the same key twice.
            for (const FieldInfo& fi : t->fields)
                if (fi.name == k) f = &fi;
            if (!f) w.key(k).fail("unknown field of " + type);
            JsonFieldReader reader(val, w.key(k));
            // Reading comes before the checks below because it settles the value's type: the
            // Positive check can then call get<double>(), and the Text and Asset checks look at
            // what the member now holds.
            f->read(*f, *c, reader);
            if (f->ref) m_refs.push_back({f->ref(*f, *c), w.key(k).path()});
            // A camera of size 0 made every drawing divide by zero (a crash inside SDL).
            if (f->check == FieldCheck::Positive && !(val.get<double>() > 0))
                w.key(k).fail("must be greater than 0, got " + val.dump());
            if (f->check == FieldCheck::Text && f->string) {
                // A reference to the component's own string, so the assignment below overwrites
                // the key with its text.
                std::string& key = *f->string(*f, *c);
                const Texts& texts = m_world.texts();
                if (!texts.has(key)) w.key(k).fail("no text " + engine::quoted(key, 80) + " in lang/en.json");
                key = texts.get(key);
            }
            if (f->check == FieldCheck::Asset && f->assets)
                for (const std::string& a : f->assets(*f, *c)) {
                    // An empty path counts as no asset and is accepted.
                    if (a.empty()) continue;
                    const std::string why = m_world.assets().problem(a);
                    // These strings must match the wording problem() returns. If that wording
                    // changes, the load still fails, but with the general message below.
                    if (why == "no such file" || why == "not a plain relative path")
                        w.key(k).fail("missing asset " + engine::quoted(a, 80));
                    if (!why.empty()) w.key(k).fail("asset " + engine::quoted(a, 80) + ": " + why);
                }
        }
        o.attachUnwoken(std::move(c), t->wantsUpdate);
    }

    World& m_world;
    const ComponentRegistry& m_registry;
    std::string_view m_file;
    std::vector<PendingRef> m_refs;
};

}  // namespace

// The parsed document is a temporary that lives until read() returns, so whatever the result
// keeps, such as names and back targets, has to be a copy and not a view.
LoadedScene readScene(World& world, const ComponentRegistry& registry, std::string_view path) {
    return Reader(world, registry, path).read(readJsonAsset(world.assets(), path, FileKind::Scene));
}

void loadSceneFile(World& world, const ComponentRegistry& registry, std::string_view path, int buildIndex) {
    // Read everything first: a bad file leaves the current scene as it was.
    LoadedScene scene = readScene(world, registry, path);
    SceneAccess::clearScene(world);
    auto& roots = SceneAccess::roots(world);
    // Roots that survived the clearing sit before this position, and waking starts from it so they
    // are not woken again. An index, unlike an iterator, also stays usable if the vector grows
    // during waking.
    const std::size_t first = roots.size();
    for (auto& r : scene.roots) roots.push_back(std::move(r));
    world.objectsChanged();
    SceneAccess::setIndex(world, buildIndex);
    const float* b = scene.background;
    world.setBackground({b[0], b[1], b[2], b[3]});
    // Set in both cases, so a scene without "back" does not inherit the previous scene's binding.
    if (scene.hasBack)
        world.setBackBinding(World::Binding{scene.backTarget, scene.backMethod,
                                            scene.hasBackArg ? std::optional<int>(scene.backArg) : std::nullopt});
    else
        world.setBackBinding(std::nullopt);
    // Awake in scene order, once every object of the scene exists.
    for (std::size_t i = first; i < roots.size(); ++i)
        if (roots[i]->activeSelf()) SceneAccess::wake(*roots[i]);
}

// A scene's position in the array becomes its build index, so reordering the array changes which
// scene an index loads. The library keeps a pointer to the registry, which must outlive it. The
// listed files are not opened here; a missing one shows up when it is read.
SceneLibrary SceneLibrary::fromBuildFile(const Assets& assets, const ComponentRegistry& registry) {
    SceneLibrary lib;
    lib.registry = &registry;
    const std::string file = "scenes/build.json";
    const json doc = readJsonAsset(assets, file, FileKind::Scene);
    if (!doc.is_array()) throw LoadError(file + ": $: expected an array of scene file names");
    for (std::size_t i = 0; i < doc.size(); ++i) {
        if (!doc[i].is_string()) throw LoadError(file + ": $[" + std::to_string(i) + "]: expected a scene file name");
        lib.paths.push_back("scenes/" + doc[i].get<std::string>());
    }
    return lib;
}

}  // namespace engine
