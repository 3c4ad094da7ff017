// Checks that tie the shipped scene files to the code that drives them: every name the game
// looks up is borne by exactly one object of a scene, and every method a scene binds by name
// exists on the object it is bound to.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "game/scenes.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"
#include "support/files.h"
#include "support/headless_game.h"

namespace fs = std::filesystem;

namespace {

/// The string literals of the game's code, and those passed straight to findObject.
struct CodeNames {
    std::set<std::string> literals, lookedUp;
};

// Reads the sources as plain text, so a literal inside a comment counts too. Only .cpp files
// directly in each folder are read; names in headers or deeper folders go unseen.
CodeNames scanCode() {
    CodeNames names;
    // A literal qualifies only if it is made of letters, digits, underscores and spaces and does
    // not begin with a space: "Left Door" matches, "a/b.json" does not.
    const std::regex literal("\"([A-Za-z0-9_][A-Za-z0-9_ ]*)\"");
    const std::regex lookup("findObject\\(\"([^\"]+)\"\\)");
    for (const char* area : {"game", "interaction", "effects", "state", "ads"}) {
        const fs::path dir = fs::path(TT_SOURCE_DIR) / "src" / area;
        if (!fs::exists(dir)) continue;
        for (const auto& f : fs::directory_iterator(dir)) {
            if (f.path().extension() != ".cpp") continue;
            const std::string text = readFile(f.path());
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
                names.literals.insert((*it)[1]);
            // Only a literal written right inside the call is caught here. A name that reaches
            // findObject through a constant or variable is known to literals alone, so no test
            // demands that a scene has it.
            for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it)
                names.lookedUp.insert((*it)[1]);
        }
    }
    return names;
}

/// How many objects of the scene bear each name, active or not.
std::map<std::string, int> objectNames(engine::World& w) {
    std::map<std::string, int> counts;
    w.forEachObject([&](engine::GameObject& o) { ++counts[o.name()]; });
    return counts;
}

/// How many scenes assets/scenes/build.json lists.
int sceneCount() {
    HeadlessGame g;
    return static_cast<int>(g.world().scenes()->paths.size());
}

}  // namespace

TEST(SceneNames, TheBuildIndicesTheCodeNamesAreTheBuildFilesScenes) {
    HeadlessGame g;
    const std::vector<std::string>& paths = g.world().scenes()->paths;
    // Fatal on failure, because the lines below index the vector without a bounds check.
    ASSERT_GT(paths.size(), static_cast<std::size_t>(game::scenes::kRepair));
    EXPECT_EQ(paths[game::scenes::kMenu], "scenes/0-menu.json");
    EXPECT_EQ(paths[game::scenes::kCleaning], "scenes/1-cleaning.json");
    EXPECT_EQ(paths[game::scenes::kRepair], "scenes/2-repair.json");
}

TEST(SceneNames, EveryNameTheCodeUsesIsBorneByExactlyOneObjectOfItsScene) {
    const CodeNames code = scanCode();
    std::set<std::string> seenSomewhere;
    // The condition calls sceneCount before each pass, which starts and destroys a game of its
    // own; that one is gone before g is built.
    for (int scene = 0; scene < sceneCount(); ++scene) {
        HeadlessGame g(scene);
        for (const auto& [name, count] : objectNames(g.world())) {
            // Scene objects the code never mentions may share a name; only a name also found among
            // the literals must be unique.
            if (!code.literals.count(name)) continue;
            seenSomewhere.insert(name);
            EXPECT_EQ(count, 1) << "scene " << scene << " has " << count << " objects named \"" << name << "\"";
        }
    }
    // Runs after all scenes, since a looked-up name need only occur in one of them.
    for (const std::string& name : code.lookedUp)
        EXPECT_TRUE(seenSomewhere.count(name)) << "the code looks up \"" << name << "\", which no scene has";
}

TEST(SceneNames, EveryBoundMethodExistsOnItsTarget) {
    for (int scene = 0; scene < sceneCount(); ++scene) {
        HeadlessGame g(scene);
        g.world().forEachObject([&](engine::GameObject& o) {
            const auto* b = o.findComponent<toolkit::Button>();
            if (!b || b->method.ends_with("not")) return;
            // ASSERT returns from the lambda only, so the dereference below is avoided while the
            // remaining objects are still visited.
            ASSERT_TRUE(b->target) << o.name() << ": a button with no target";
            // One component with the method is enough; components without a message table are
            // passed over.
            bool found = false;
            for (const auto& c : b->target.object->components())
                if (c->messages() && c->messages()->has(b->method)) found = true;
            EXPECT_TRUE(found) << "scene " << scene << ": \"" << o.name() << "\" calls " << b->method << " on \""
                               << b->target.name << "\", which has no such method";
        });
        if (const auto& back = g.world().backBinding()) {
            engine::GameObject* t = g.world().findAnyObject(back->target);
            // Here ASSERT leaves the whole test, so later scenes go unchecked after this failure.
            ASSERT_NE(t, nullptr) << "scene " << scene << ": the back key's target is missing";
            bool found = false;
            for (const auto& c : t->components())
                if (c->messages() && c->messages()->has(back->method)) found = true;
            EXPECT_TRUE(found) << "scene " << scene << ": back calls " << back->method;
        }
    }
}
