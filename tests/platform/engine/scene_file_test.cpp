/*
 * Checks how scene files are refused and what a load leaves in the world. Each Case is a broken
 * scene loaded over a good one: the load must throw a LoadError naming the file, the JSON path and
 * the reason, and the good scene must still be there. Those files live in a map in memory, so a
 * case is only a string. Two more tests cover objects kept across a load and input nested too
 * deeply.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/engine/errors.h"
#include "probe.h"

namespace {

/// Assets held in memory: one scene under test plus a sprite.
class MemoryAssets final : public engine::Assets {
public:
    // The transparent std::less<> lets find take a string_view without building a std::string
    // first.
    std::map<std::string, std::string, std::less<>> files;
    // Paths are compared as plain text, so one that climbs out with .. is simply not in the map.
    // On failure why is filled and nothing is returned; on success why is left as it was.
    std::optional<std::string> read(std::string_view path, engine::FileKind, std::string& why) const override {
        auto it = files.find(path);
        if (it == files.end()) {
            why = "no such file";
            return std::nullopt;
        }
        return it->second;
    }
    // An empty result means the asset can be read; otherwise the words are the same as those read
    // gives.
    std::string problem(std::string_view path) const override {
        return files.find(path) == files.end() ? "no such file" : "";
    }
};

// Holds bare pointers, so the texts must outlive the tests; string literals do.
struct Case {
    const char* what;
    const char* scene;
    const char* message;  // expected part of the error
};

// The good scene needs this object, because a scene without an active camera is itself refused.
const std::string kCamera = R"({"name": "cam", "components": [{"type": "Camera"}]})";

}  // namespace

class SceneFileErrors : public testing::TestWithParam<Case> {};

TEST_P(SceneFileErrors, NameTheFileThePathAndTheReasonAndLoadNothing) {
    MemoryAssets assets;
    assets.files["sprites/box.svg"] = "<svg/>";
    assets.files["scenes/good.json"] = R"({"objects": [)" + kCamera + R"(, {"name": "keep"}]})";
    assets.files["scenes/bad.json"] = GetParam().scene;
    engine::ComponentRegistry registry;
    engine::registerEngineComponents(registry);
    toolkit::registerToolkitComponents(registry);
    // The dangling reference case uses the friend field, which exists only once Probe is
    // registered.
    registry.add<Probe>().field("tag", &Probe::tag).field("friend", &Probe::friendRef);
    engine::World world(assets);
    // Loaded as scene 0 and the bad one as scene 1, so the index at the end tells whether the
    // failed load changed it.
    engine::loadSceneFile(world, registry, "scenes/good.json", 0);
    try {
        engine::loadSceneFile(world, registry, "scenes/bad.json", 1);
        FAIL() << GetParam().what << ": loaded";
    } catch (const engine::LoadError& e) {
        const std::string msg = e.what();
        EXPECT_TRUE(msg.starts_with("scenes/bad.json: ")) << msg;
        // A search for a part, so a case may leave out the path, as the colour case does.
        EXPECT_NE(msg.find(GetParam().message), std::string::npos) << GetParam().what << ": " << msg;
    }
    EXPECT_NE(world.tryFindObject("keep"), nullptr) << "the old scene stays";
    EXPECT_EQ(world.sceneIndex(), 0);
}

// Several scenes here also lack a camera but expect another message, so the loader has to report
// their own error ahead of the missing camera. Some values sit just past a limit:
// 18446744073709551615 is the largest unsigned 64-bit integer, and 4294967296 is one more than 32
// bits hold. 1e300 is a valid double but far above the largest float, about 3.4e38. -0.0 compares
// equal to 0, so a check for negative sizes alone would let it through. In the last case the
// Camera's own object is active, but its parent is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    testing::Values(
        Case{"syntax", R"({"objects": [ {"name": "a",  ]})", "$: not valid JSON"},
        Case{"not an object", R"([1, 2])", "$: expected an object"},
        Case{"unknown top-level key", R"({"objects": [], "obejcts": []})", "$.obejcts: unknown key"},
        Case{"nameless object", R"({"objects": [{"active": true}]})", "$.objects[0].name: every object needs"},
        Case{"unknown component type", R"({"objects": [{"name": "a", "components": [{"type": "Sprite Renderer"}]}]})",
             "$.objects[0].components[0].type: unknown component type \"Sprite Renderer\""},
        Case{"unknown field", R"({"objects": [{"name": "a", "components": [{"type": "Camera", "orthoSize": 5}]}]})",
             "$.objects[0].components[0].orthoSize: unknown field of Camera"},
        Case{"wrong value type",
             R"({"objects": [{"name": "a", "components": [{"type": "SpriteRenderer", "sortingOrder": "top"}]}]})",
             "$.objects[0].components[0].sortingOrder: expected an integer, got string"},
        // UINT64_MAX read as -1 before; the back binding's argument was not range-checked.
        Case{
            "unsigned integer past INT64_MAX",
            R"({"objects": [{"name": "a", "components": [{"type": "SpriteRenderer", "sortingOrder": 18446744073709551615}]}]})",
            "$.objects[0].components[0].sortingOrder: integer out of range"},
        Case{"back argument out of range",
             R"({"objects": [], "back": {"target": "a", "method": "m", "arg": 4294967296}})",
             "$.back.arg: integer out of range"},
        Case{"NaN-like huge number", R"({"objects": [{"name": "a", "position": [1e300, 0, 0]}]})",
             "$.objects[0].position[0]: number out of range"},
        Case{"colour out of range",
             R"({"objects": [{"name": "a", "components": [{"type": "SpriteRenderer", "color": [1, 1, 2]}]}]})",
             "colour channels must lie in 0..1"},
        Case{"dangling reference",
             R"({"objects": [{"name": "a", "components": [{"type": "Probe", "friend": "ghost"}]}]})",
             "$.objects[0].components[0].friend: no object named \"ghost\""},
        Case{
            "missing asset",
            R"({"objects": [{"name": "a", "children": [{"name": "b", "components": [{"type": "SpriteRenderer", "sprite": "sprites/nope.svg"}]}]}]})",
            "$.objects[0].children[0].components[0].sprite: missing asset \"sprites/nope.svg\""},
        Case{"path out of the root",
             R"({"objects": [{"name": "a", "components": [{"type": "SpriteRenderer", "sprite": "../etc/passwd"}]}]})",
             "missing asset \"../etc/passwd\""},
        // A camera of size 0 or less crashed inside SDL from the first drawing; a scene with
        // no camera ended the monkey and the playthrough with an uncaught lookup error.
        Case{"camera of size 0",
             R"({"objects": [{"name": "c", "components": [{"type": "Camera", "orthographicSize": 0}]}]})",
             "$.objects[0].components[0].orthographicSize: must be greater than 0, got 0"},
        Case{
            "camera of negative size",
            R"({"objects": [{"name": "a", "children": [{"name": "c", "components": [{"type": "Camera", "orthographicSize": -5}]}]}]})",
            "$.objects[0].children[0].components[0].orthographicSize: must be greater than 0, got -5"},
        Case{"camera of size -0",
             R"({"objects": [{"name": "c", "components": [{"type": "Camera", "orthographicSize": -0.0}]}]})",
             "orthographicSize: must be greater than 0, got -0.0"},
        Case{"no camera", R"({"objects": [{"name": "a"}]})",
             "$.objects: no active object has a Camera; a scene needs one to be drawn and touched"},
        Case{
            "only an inactive camera",
            R"({"objects": [{"name": "a", "active": false, "children": [{"name": "c", "components": [{"type": "Camera"}]}]}]})",
            "$.objects: no active object has a Camera"}));

// The mark has to be set between the two loads, since the second one drops what is not marked by
// then.
TEST(SceneFile, KeptObjectsSurviveALoadAndEverythingElseIsReplaced) {
    ProbeWorld w;
    w.load("lifecycle.json");
    w.world.findObject("first").setKeepAlive(true);
    w.load("pointer.json");
    EXPECT_NE(w.world.tryFindObject("first"), nullptr);
    EXPECT_EQ(w.world.tryFindObject("last"), nullptr);
    EXPECT_NE(w.world.tryFindObject("high"), nullptr);
    // Kept objects come after the loaded scene in scene order.
    std::vector<std::string> order;
    // Collects the names in the order the world visits them. This test marks only first, yet child
    // is expected right after it, at the very end of the list.
    w.world.forEachObject([&](engine::GameObject& o) { order.push_back(o.name()); });
    EXPECT_EQ(order.back(), "child");
    EXPECT_EQ(order[order.size() - 2], "first");
}

TEST(SceneFile, DeepNestingIsRefusedBeforeItIsWalked) {
    MemoryAssets assets;
    // The brackets are never closed, so the text is also invalid JSON. Expecting the depth message
    // shows that the limit stops the reader within the first few hundred brackets, before the
    // broken end and before recursion could use up the stack.
    const std::string deep(100000, '[');
    assets.files["scenes/deep.json"] = R"({"objects": [{"name": "a", "position": )" + deep;
    engine::ComponentRegistry registry;
    engine::registerEngineComponents(registry);
    engine::World world(assets);
    try {
        engine::loadSceneFile(world, registry, "scenes/deep.json", 0);
        FAIL() << "loaded";
    } catch (const engine::LoadError& e) {
        // Compares the whole message, unlike the cases above, so the path must be the bare root.
        EXPECT_STREQ(e.what(), "scenes/deep.json: $: nested deeper than 256 levels");
    }
}
