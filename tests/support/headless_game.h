#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"

namespace engine {
class FrontEnd;
class GameObject;
class World;
}  // namespace engine

/// The real game, headless, for tests: a Session over an asset root (the source tree's
/// assets by default) with the store in memory and recorded links. Pointer helpers take
/// world units and each takes the frames the runner's script commands take.
class HeadlessGame {
public:
    /// Loads build index `scene` of the shipped assets.
    explicit HeadlessGame(int scene = 0, std::uint64_t seed = 0);
    /// Loads build index `scene` of another asset root (a fixture directory under tests/fixtures).
    HeadlessGame(const std::string& assetRoot, int scene, std::uint64_t seed = 0);
    /// Loads build index `scene` of the shipped assets with another configuration file.
    HeadlessGame(int scene, const std::string& configFile, std::uint64_t seed = 0);
    ~HeadlessGame();

    app::Session& session() { return *m_session; }
    engine::World& world();

    void stepFrames(long long n);
    void stepSeconds(double s);

    /// Any object of that name, active or not; fails the test when there is none.
    engine::GameObject& object(std::string_view name);

    void press(float x, float y);
    void move(float x, float y);
    void release();
    void tap(std::string_view name);
    void drag(std::string_view name, float x, float y, double seconds);
    void dragTo(std::string_view name, std::string_view target, double seconds);
    void call(std::string_view name, std::string_view method, std::optional<int> arg = std::nullopt);
    void back();
    /// Runs a whole script text (the runner's commands).
    void play(std::string_view script);
    /// Runs a whole script through `frontEnd` as the runner does (events, a step, drawing each
    /// frame), its pictures written into `pictureDir`; waits for them and detaches the front end.
    /// The number of pictures that could not be written.
    int record(engine::FrontEnd& frontEnd, std::string_view script, const std::string& pictureDir);

    /// Log lines since the game was created.
    std::vector<std::string> logTexts() const;
    std::vector<std::string> errors() const;
    nlohmann::json dump() const;

    /// The source tree's assets, and a fixture root.
    static std::string shippedAssets();
    static std::string fixture(std::string_view name);
    /// The text of the shipped script `name` (under assets/scripts); "" if there is none.
    static std::string shippedScript(std::string_view name);

private:
    HeadlessGame(const std::string& assetRoot, const std::string& configFile, int scene, std::uint64_t seed);
    void runCommands(std::string_view script);

    std::unique_ptr<app::Session> m_session;
};
