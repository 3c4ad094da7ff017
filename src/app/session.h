#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"

namespace engine {
class Assets;
class ComponentRegistry;
class FrontEnd;
class GameObject;
class World;
struct SceneLibrary;
}  // namespace engine

namespace app {

class Wiring;

struct SessionOptions {
    std::string assetRoot;   ///< directory of the assets
    std::string prefsFile;   ///< "" = the user data folder; ":memory:" = not persisted
    std::string configFile;  ///< "" = assets/config/game.json
    std::uint64_t seed = 0;
    int width = 1280, height = 720;
    bool windowed = false;        ///< a player is watching: test ads wait for their close control
    std::string language = "en";  ///< a shipped language code (lang/languages.json)
    /// The shipped language codes when the caller has read them to choose `language`; empty:
    /// the session reads them.
    std::vector<std::string> shippedLanguages;
};

/// One run of the game: assets, component registry, the world and the platform services.
/// The runner, the windowed game and the tests all play through a Session.
class Session {
public:
    /// Throws engine::LoadError when the assets, the language's texts or the configuration
    /// cannot be used.
    explicit Session(const SessionOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::World& world() { return *m_world; }
    const engine::Assets& assets() const { return *m_assets; }

    /// Loads the first scene; throws engine::LoadError.
    void start(int sceneIndex);
    /// Runs one frame; its sounds and bursts wait for the next `present`. While the view is
    /// upright the game is held instead, as in the background: the world runs no frame (no
    /// tweens, routines or repeated calls; input is dropped), and the step only moves on the
    /// picture that asks to turn the phone. Turned back, the game goes on from the frame it
    /// stood at.
    void step();
    /// Draws the world through the front end (if any) with the effects since the last present;
    /// while upright, the turn-the-phone picture instead (the effects wait).
    void present();
    /// Whether the game is held because the view is upright.
    bool heldUpright() const { return m_world->upright(); }
    /// Resizes the view (a script's `resize`): the world's screen, and the front end's window
    /// or offscreen picture.
    void resize(int width, int height);
    void setFrontEnd(engine::FrontEnd* fe) { m_frontEnd = fe; }
    engine::FrontEnd* frontEnd() const { return m_frontEnd; }
    /// Flushes the persistent store (going to the background, quitting).
    void flush();
    /// Opens links in the system's browser as well as recording them (windowed runs).
    void openLinksInTheSystem();

    // --- scripted input in world units --------------------------------------------------
    engine::Vector2 worldToScreen(const engine::Vector2& world) const;
    /// The centre of `o`'s collider (or its position when it has none), in world units.
    engine::Vector2 colliderCentre(const engine::GameObject& o) const;
    /// A rectangle of the screen in its pixels (density-independent), origin top left.
    struct ScreenRect {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    /// Where a press reaches `o` on screen: its collider at its effective size (grown to its
    /// `minDp`), bounded through the object's whole transform. Nothing without a collider or a
    /// camera.
    std::optional<ScreenRect> touchBox(const engine::GameObject& o) const;
    /// The part of the camera's 16:9 safe area that the screen shows (all of it: the view only
    /// ever shows more), in screen pixels. Nothing without a camera.
    std::optional<ScreenRect> visibleSafeArea() const;

    /// The state dump as JSON text.
    std::string dump() const;
    /// Writes the state dump to `path` whole (a temporary file renamed over it, so a failed
    /// write keeps the previous dump); false, logged and counted when it cannot be written.
    bool writeDump(const std::string& path);
    /// Writes a picture of the screen through the front end, drawing first the steps that were
    /// not drawn yet; false, logged and counted when there is no front end or the file cannot
    /// be written.
    bool screenshot(const std::string& path);
    /// Counts a picture that was not taken because its name was refused; `why` is logged.
    void refusePicture(const std::string& why);
    /// Waits for the pictures still being written and counts those that could not be.
    void finishPictures();

    /// What this run could not write (pictures, dumps, log lines, analytics events, settings
    /// left unsaved), as "2 pictures and 1 state dump (first: …why…)", the first failure in
    /// time named, or "" when everything was written.
    std::string unwritten() const;
    /// Pictures written, and pictures that could not be.
    int pictures() const { return m_pictures; }
    int failedPictures() const { return m_failedPictures; }

private:
    // The services outlive the world (its components may call them as they go).
    std::unique_ptr<Wiring> m_wiring;
    std::unique_ptr<engine::Assets> m_assets;
    std::unique_ptr<engine::ComponentRegistry> m_registry;
    std::unique_ptr<engine::SceneLibrary> m_scenes;
    std::unique_ptr<engine::World> m_world;
    engine::FrontEnd* m_frontEnd = nullptr;
    std::vector<engine::EffectEvent> m_effects;       ///< waiting for the next present
    std::int64_t m_presentedFrame = -1;               ///< the world's frame when last presented
    std::int64_t m_heldTicks = 0;                     ///< steps held in this upright spell
    bool m_wasHeld = false;                           ///< the last step was held
    std::vector<engine::EffectEvent> m_frameEffects;  ///< the last frame's, buffer reused
    int m_pictures = 0, m_failedPictures = 0, m_failedDumps = 0;
    engine::WriteFailure m_firstFailure;  ///< the log line of the first picture or dump not written
};

/// Feeds a script to a session frame by frame. Call `beforeFrame` before each frame; it
/// queues that frame's input and runs the commands that take no frame (call, dump,
/// screenshot). It returns false once the script is over.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<Command> commands, std::string outputDir = "");
    bool beforeFrame(Session& session);
    bool done() const { return m_index >= m_commands.size(); }
    /// Where `screenshot FILE` and `dump FILE` write relative files.
    std::string resolve(const std::string& file) const;
    /// Why `screenshot FILE` may not write `file`, or "": with an output folder a picture
    /// stays inside it (no absolute path, no "..", no link to a folder elsewhere).
    std::string outsideTheOutput(const std::string& file) const;
    /// From now on a command whose object is missing ends the script quietly instead of
    /// being logged as an error (the monkey's scripted starts: the game may have gone elsewhere).
    void endAtAMissingObject() { m_endAtMissingObject = true; }

private:
    bool beginCommand(Session& session, const Command& c);

    std::vector<Command> m_commands;
    std::string m_outputDir;
    std::size_t m_index = 0;
    long long m_frame = 0;   ///< frame within the current command
    long long m_length = 0;  ///< frames the current command takes
    bool m_started = false;
    bool m_warnedNoRenderer = false;
    bool m_endAtMissingObject = false;
    engine::Vector2 m_from{}, m_to{};     ///< pointer path of a drag, world units
    std::vector<engine::Vector2> m_taps;  ///< the keys a `gate` command taps, in order
};

}  // namespace app
