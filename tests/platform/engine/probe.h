/*
 * Records what the engine does to a component, so that a test can compare the calls and their
 * order with what it expects. A Probe in a scene appends its callbacks and messages to one
 * journal, while ProbeWorld registers the type, loads fixture scenes and steps the world. The
 * journal, the drag positions and the log are process-wide; constructing a ProbeWorld empties
 * them, so a second one wipes the record of the first.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/object_ref.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"

/// A component that writes what happens to it into a shared journal.
class Probe final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Probe";
    std::string tag;
    engine::ObjectRef friendRef;
    // Not registered as a scene field below, so a test has to set it in code.
    bool logUpdates = false;

    void Awake() override { note("Awake"); }
    void Start() override { note("Start"); }
    void Update() override {
        if (logUpdates) note("Update");
    }
    void onPointerDown() override { note("down"); }
    void onPointerDrag() override {
        note("drag");
        seen().push_back(world().pointerScreen());
    }
    void onPointerUp() override { note("up"); }
    void onScreenResized() override { note("resized"); }

    void Hello() { note("Hello"); }
    void Count(int n) { note("Count=" + std::to_string(n)); }
    void Explode() {
        note("Explode");
        // The lookup is expected to throw; if it returned, the next entry would show up in the
        // journal.
        findObject("nowhere");
        note("unreachable");
    }
    void Tick() { note("Tick@" + std::to_string(world().frame())); }

    std::string_view typeName() const override { return kTypeName; }
    const engine::MessageTableBase* messages() const override { return &kMessages; }
    static const engine::MessageTable<Probe> kMessages;

    // A local static of an inline function is one object for the whole program, whichever source
    // file asks.
    static std::vector<std::string>& journal() {
        static std::vector<std::string> j;
        return j;
    }

    /// Where the pointer being handled was at each drag.
    static std::vector<engine::Vector2>& seen() {
        static std::vector<engine::Vector2> s;
        return s;
    }

private:
    // Count(3) on a Probe tagged a records Count=3:a.
    void note(const std::string& what) { journal().push_back(what + ":" + tag); }
};

inline const engine::MessageTable<Probe> Probe::kMessages{
    {"Hello", &Probe::Hello}, {"Count", &Probe::Count}, {"Explode", &Probe::Explode}, {"Tick", &Probe::Tick}};

/// A world over tests/fixtures/engine with the engine's, toolkit's and Probe components.
struct ProbeWorld {
    // Declared before world, which is constructed from it and destroyed first.
    engine::DirectoryAssets assets{std::string(TT_SOURCE_DIR) + "/tests/fixtures/engine"};
    engine::ComponentRegistry registry;
    engine::World world{assets};

    ProbeWorld() {
        engine::registerEngineComponents(registry);
        toolkit::registerToolkitComponents(registry);
        registry.add<Probe>().field("tag", &Probe::tag).field("friend", &Probe::friendRef);
        Probe::journal().clear();
        Probe::seen().clear();
        engine::Log::instance().clear();
        engine::Log::instance().setEcho(false);
    }
    void load(const std::string& file) { engine::loadSceneFile(world, registry, "scenes/" + file, 0); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    // Covers what was logged since the constructor cleared the log, oldest first.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& e : engine::Log::instance().entries())
            if (e.level == engine::LogLevel::Error) out.push_back(e.text);
        return out;
    }
};
