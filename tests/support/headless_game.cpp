/*
 * Drives a game session for tests by turning each gesture into a line of runner script. The
 * constructors end in the private one, which starts the session before it returns, so the other
 * methods use m_session without a check. A gesture's text goes to runCommands, which parses it and
 * steps the session until the script player is done, while stepFrames steps it directly. Log lines
 * come from the process-wide engine::Log, which each new game clears.
 */
#include "support/headless_game.h"

#include "app/script.h"
#include "platform/engine/front_end.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "support/files.h"

// HeadlessGame(2) passes through the next constructor and reaches the private one with the shipped
// assets, an empty configFile, scene 2 and seed 0.
HeadlessGame::HeadlessGame(int scene, std::uint64_t seed) : HeadlessGame(shippedAssets(), scene, seed) {}

HeadlessGame::HeadlessGame(const std::string& assetRoot, int scene, std::uint64_t seed)
    : HeadlessGame(assetRoot, "", scene, seed) {}

HeadlessGame::HeadlessGame(int scene, const std::string& configFile, std::uint64_t seed)
    : HeadlessGame(shippedAssets(), configFile, scene, seed) {}

HeadlessGame::HeadlessGame(const std::string& assetRoot, const std::string& configFile, int scene, std::uint64_t seed) {
    // Must come before the session starts, so that errors logged while the scene loads are still
    // there for errors(). It also wipes the lines of a game that is still alive.
    engine::Log::instance().clear();
    engine::Log::instance().setEcho(false);
    app::SessionOptions o;
    o.assetRoot = assetRoot;
    o.prefsFile = ":memory:";
    o.configFile = configFile;
    o.seed = seed;
    m_session = std::make_unique<app::Session>(o);
    m_session->start(scene);
}

HeadlessGame::~HeadlessGame() = default;

engine::World& HeadlessGame::world() { return m_session->world(); }

std::string HeadlessGame::shippedAssets() { return std::string(TT_SOURCE_DIR) + "/assets"; }

std::string HeadlessGame::shippedScript(std::string_view name) {
    return readFile(shippedAssets() + "/scripts/" + std::string(name));
}

std::string HeadlessGame::fixture(std::string_view name) {
    return std::string(TT_SOURCE_DIR) + "/tests/fixtures/" + std::string(name);
}

void HeadlessGame::stepFrames(long long n) {
    for (long long i = 0; i < n; ++i) m_session->step();
}

// Sixty frames make a second, rounded to the nearest frame: 0.25 gives 15.5, cut to 15, while
// 0.005 gives 0.8 and so no frame.
void HeadlessGame::stepSeconds(double s) { stepFrames(static_cast<long long>(s * 60 + 0.5)); }

engine::GameObject& HeadlessGame::object(std::string_view name) {
    engine::GameObject* o = world().findAnyObject(name);
    if (!o) {
        // ADD_FAILURE records the failure but does not leave the function; the throw does, as
        // there is no object to return a reference to.
        ADD_FAILURE() << "no object named \"" << name << "\"";
        throw std::runtime_error("missing object " + std::string(name));
    }
    return *o;
}

void HeadlessGame::runCommands(std::string_view script) {
    app::ScriptPlayer player(app::parseScript(script, "test"));
    while (player.beforeFrame(*m_session)) m_session->step();
}

// Six decimals are written, so 1.5 travels as 1.500000 and finer differences are rounded away.
static std::string num(float v) { return std::to_string(v); }

void HeadlessGame::press(float x, float y) { runCommands("press " + num(x) + " " + num(y)); }
void HeadlessGame::move(float x, float y) { runCommands("move " + num(x) + " " + num(y)); }
void HeadlessGame::release() { runCommands("release"); }
void HeadlessGame::tap(std::string_view name) { runCommands("tap " + std::string(name)); }
void HeadlessGame::drag(std::string_view name, float x, float y, double seconds) {
    runCommands("drag " + std::string(name) + " " + num(x) + " " + num(y) + " " + std::to_string(seconds));
}
void HeadlessGame::dragTo(std::string_view name, std::string_view target, double seconds) {
    runCommands("dragto " + std::string(name) + " " + std::string(target) + " " + std::to_string(seconds));
}
void HeadlessGame::call(std::string_view name, std::string_view method, std::optional<int> arg) {
    // Tests whether arg is present, not its value: an arg of 0 still adds " 0", and only nullopt
    // leaves the word out.
    runCommands("call " + std::string(name) + " " + std::string(method) + (arg ? " " + std::to_string(*arg) : ""));
}
void HeadlessGame::back() { runCommands("back"); }
void HeadlessGame::play(std::string_view script) { runCommands(script); }

int HeadlessGame::record(engine::FrontEnd& frontEnd, std::string_view script, const std::string& pictureDir) {
    m_session->setFrontEnd(&frontEnd);
    app::ScriptPlayer player(app::parseScript(script, "test"), pictureDir);
    while (player.beforeFrame(*m_session)) {
        frontEnd.pumpEvents(world());
        m_session->step();
        m_session->present();
    }
    const int failed = frontEnd.finishPictures();
    // The session was given a pointer to the caller's front end, so it is detached before the
    // caller can destroy it.
    m_session->setFrontEnd(nullptr);
    return failed;
}

std::vector<std::string> HeadlessGame::logTexts() const {
    std::vector<std::string> out;
    for (const auto& e : engine::Log::instance().entries()) out.push_back(e.text);
    return out;
}

std::vector<std::string> HeadlessGame::errors() const {
    std::vector<std::string> out;
    for (const auto& e : engine::Log::instance().entries())
        if (e.level == engine::LogLevel::Error) out.push_back(e.text);
    return out;
}

// json::parse throws on malformed text, so a broken dump ends the test here.
nlohmann::json HeadlessGame::dump() const { return nlohmann::json::parse(m_session->dump()); }
