/*
 * Ties one run of the game together: it builds the services and the world, advances the world a
 * step at a time, hands the sounds and bursts of those steps to the front end, and reports the
 * state as JSON. Steps and drawing are separate, so effects pile up in the session until a present
 * consumes them. The script player sits on top: before a frame it turns the current command into
 * pointer or back input for the world, while commands that take no frame act on the session
 * directly. Failed pictures and dumps are counted as they happen and joined at the end with the
 * failures of the log and the services into one sentence.
 */
#include "app/session.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/wiring.h"
#include "game/parental_gate.h"
#include "game/process_state.h"
#include "game/register_components.h"
#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/decimal.h"
#include "platform/engine/errors.h"
#include "platform/engine/files.h"
#include "platform/engine/front_end.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"
#include "platform/sdl/sdl_front_end.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"

namespace app {

using nlohmann::json;

// The order of construction matters: the scene library is read through the assets and the
// registry, the world takes a pointer to the library, and the wiring is given the finished world.
// The texts, the seed and the screen size are set before the wiring sees the world.
Session::Session(const SessionOptions& options) {
    game::startFreshRun();
    // Through SDL_RWops, as an Android build reads its package (SDL needs no init for files).
    m_assets = sdl::makeSdlAssets(options.assetRoot);
    m_registry = std::make_unique<engine::ComponentRegistry>();
    game::registerComponents(*m_registry);
    m_scenes = std::make_unique<engine::SceneLibrary>(engine::SceneLibrary::fromBuildFile(*m_assets, *m_registry));
    m_world = std::make_unique<engine::World>(*m_assets, m_scenes.get());
    m_world->setTexts(options.shippedLanguages.empty()
                          ? engine::Texts::load(*m_assets, options.language)
                          : engine::Texts::load(*m_assets, options.language, options.shippedLanguages));
    m_world->seed(options.seed);
    m_world->setScreenSize(options.width, options.height);
    m_wiring = std::make_unique<Wiring>(*m_assets, options, *m_world);
}

// Members go in reverse order: the world first, the services (m_wiring) last.
Session::~Session() = default;

void Session::start(int sceneIndex) { m_world->loadSceneNow(sceneIndex); }

// The upright check comes before the world's step, so a held step leaves the frame number, the
// world's clock and the waiting effects untouched. `m_wasHeld` remembers the previous step, which
// gives one log line on entering the hold and one on leaving it, not one per step.
void Session::step() {
    if (m_world->upright()) {
        if (!m_wasHeld) {
            // Cleared on the first held step, then raised once for that step and the later ones:
            // three held steps in a row are logged as "after 3 frames held" when the view turns
            // back.
            m_heldTicks = 0;
            const engine::Vector2 v = m_world->screenSize();
            engine::log::info("VIEW: [upright] " + std::to_string(static_cast<int>(v.x)) + "x" +
                              std::to_string(static_cast<int>(v.y)) + ": the game is held at frame " +
                              std::to_string(m_world->frame()) + " until the view is turned sideways");
        }
        m_wasHeld = true;
        ++m_heldTicks;
        return;
    }
    if (m_wasHeld) {
        m_wasHeld = false;
        engine::log::info("VIEW: [sideways] the game goes on at frame " + std::to_string(m_world->frame()) + " after " +
                          std::to_string(m_heldTicks) + " frames held");
    }
    m_world->step();
    m_world->takeEffects(m_frameEffects);
    // Stamped after the step, so the effects carry the number of the frame that made them. Several
    // steps may run before the next present, and the stamp still tells their effects apart.
    for (engine::EffectEvent& e : m_frameEffects) e.frame = m_world->frame();
    // Without a front end nothing would empty `m_effects`, since `present` returns at once, so the
    // list would grow for the whole run.
    if (m_frontEnd) m_effects.insert(m_effects.end(), m_frameEffects.begin(), m_frameEffects.end());
}

// Effects are handed over once and then cleared. The upright branch leaves them in place, so they
// come out with the first normal drawing after the view is turned back.
void Session::present() {
    if (!m_frontEnd) return;
    if (m_world->upright()) {
        m_frontEnd->presentUpright(*m_world, m_heldTicks);
        m_presentedFrame = -1;  // turned back, the game's frame is presented again before a picture
        return;
    }
    m_frontEnd->present(*m_world, m_effects);
    m_effects.clear();
    m_presentedFrame = m_world->frame();
}

void Session::flush() { m_wiring->flush(); }

// The world's screen size feeds the conversions from world to screen, so it has to change together
// with the front end's picture; otherwise scripted presses would land beside what is drawn.
void Session::resize(int width, int height) {
    m_world->setScreenSize(width, height);
    if (m_frontEnd) m_frontEnd->resize(width, height);
}

void Session::openLinksInTheSystem() { m_wiring->openLinksInTheSystem(); }

// The result holds for the camera and screen size of this moment, so callers that keep a point
// over several frames keep it in world units and convert it when they use it.
engine::Vector2 Session::worldToScreen(const engine::Vector2& w) const {
    return m_world->mainCamera().worldToScreen({w.x, w.y, 0}, m_world->screenSize());
}

engine::Vector2 Session::colliderCentre(const engine::GameObject& o) const {
    if (const auto* col = o.findComponent<engine::BoxCollider2D>()) {
        // The offset is in the object's own space, so it goes through the whole transform: an
        // unrotated object at (2, 1) with scale 2 and offset (0.5, 0) has its centre at (3, 1).
        const engine::Vector3 c = o.worldTransform().apply({col->offset.x, col->offset.y, 0});
        return {c.x, c.y};
    }
    const engine::Vector3 p = o.position();
    return {p.x, p.y};
}

std::optional<Session::ScreenRect> Session::touchBox(const engine::GameObject& o) const {
    const auto* col = o.findComponent<engine::BoxCollider2D>();
    const engine::Camera* cam = m_world->tryMainCamera();
    if (!col || !cam) return std::nullopt;
    const engine::Vector2 size = col->effectiveSize();
    const engine::Affine t = o.worldTransform();
    // Starts inside out, with huge minima and tiny maxima, so the first corner replaces all four
    // values.
    ScreenRect r{1e30f, 1e30f, -1e30f, -1e30f};
    for (const float sx : {-0.5f, 0.5f})
        for (const float sy : {-0.5f, 0.5f}) {
            // The factors of -0.5 and 0.5 give the four corners around the offset: a 2 by 1
            // collider without offset yields (±1, ±0.5). All four are needed, because under
            // rotation a different corner may be the outermost on each side; the result is then
            // the upright rectangle around the turned collider.
            const engine::Vector3 w = t.apply({col->offset.x + sx * size.x, col->offset.y + sy * size.y, 0});
            const engine::Vector2 s = cam->worldToScreen(w, m_world->screenSize());
            r = {std::min(r.x0, s.x), std::min(r.y0, s.y), std::max(r.x1, s.x), std::max(r.y1, s.y)};
        }
    return r;
}

std::optional<Session::ScreenRect> Session::visibleSafeArea() const {
    const engine::Camera* cam = m_world->tryMainCamera();
    if (!cam) return std::nullopt;
    const engine::Vector3 c = cam->gameObject().position();
    // `orthographicSize` is half the height of the area, so the half width is that times the
    // aspect: at 16:9 a size of 5 gives half extents of about 8.89 by 5.
    const float hx = cam->orthographicSize * engine::kSafeAspect, hy = cam->orthographicSize;
    const engine::Vector2 screen = m_world->screenSize();
    // World y grows upwards and screen y downwards, so the top left corner of the screen rectangle
    // comes from the smaller x and the larger y.
    const engine::Vector2 a = cam->worldToScreen({c.x - hx, c.y + hy, 0}, screen);
    const engine::Vector2 b = cam->worldToScreen({c.x + hx, c.y - hy, 0}, screen);
    return ScreenRect{std::max(a.x, 0.0f), std::max(a.y, 0.0f), std::min(b.x, screen.x), std::min(b.y, screen.y)};
}

// --- the state dump -------------------------------------------------------------------------

namespace {

/// A float as the shortest decimal that reads back as the same float: the dump shows 0.3,
/// not 0.30000001192092896 (the float widened to a double).
double shortest(float f) { return engine::shortestDouble(f); }

json vec(const engine::Vector3& v) { return json::array({shortest(v.x), shortest(v.y), shortest(v.z)}); }

// Keys that depend on a component appear only when the object has that component, so a reader of
// the dump must allow for their absence. Where several components write the same key, the later
// one wins, except for the renderer's values and the play counts.
json describe(const engine::GameObject& o) {
    json j;
    j["name"] = o.name();
    j["active"] = o.activeInHierarchy();
    j["position"] = vec(o.position());
    j["localPosition"] = vec(o.localPosition());
    j["localScale"] = vec(o.localScale());
    j["rotation"] = vec(o.localEulerAngles());
    json comps = json::array();
    int plays = 0;
    bool hasPlays = false;
    for (const auto& c : o.components()) {
        if (c->removed()) continue;
        comps.push_back(std::string(c->typeName()));
        if (const auto* r = dynamic_cast<const engine::Renderer*>(c.get())) {
            // The first renderer that is not removed supplies the tint, the order and the bounds;
            // the presence of "tint" marks that this has been done.
            if (!j.contains("tint")) {
                j["tint"] = json::array(
                    {shortest(r->color.r), shortest(r->color.g), shortest(r->color.b), shortest(r->color.a)});
                j["sortingOrder"] = r->sortingOrder;
                const engine::Bounds b = r->bounds();
                j["bounds"] = json::array({shortest(b.min.x), shortest(b.min.y), shortest(b.max.x), shortest(b.max.y)});
            }
        }
        if (const auto* b = dynamic_cast<const toolkit::Button*>(c.get())) j["button"] = b->enabled;
        if (const auto* im = dynamic_cast<const engine::UiImage*>(c.get())) j["image"] = im->enabled;
        if (const auto* t = dynamic_cast<const toolkit::TextMesh*>(c.get())) j["text"] = t->text;
        if (const auto* s = dynamic_cast<const toolkit::Sprite*>(c.get())) j["frame"] = s->frame;
        if (const auto* a = dynamic_cast<const engine::AudioSource*>(c.get())) {
            j["playing"] = a->isPlaying();
            plays += a->plays();
            hasPlays = true;
        }
        if (const auto* p = dynamic_cast<const engine::ParticleSystem*>(c.get())) {
            plays += p->plays();
            hasPlays = true;
            // A particle system gives its order only if none is set yet. A renderer that follows
            // it in the list still overwrites the value, so the renderer's order takes precedence
            // either way.
            if (!j.contains("sortingOrder")) j["sortingOrder"] = p->sortingOrder;
        }
    }
    j["components"] = std::move(comps);
    j["tweens"] = tween::count(o);
    // Sums audio sources and particle systems. A 0 therefore means that such a component exists
    // and counts no plays, while a missing key means there is none.
    if (hasPlays) j["plays"] = plays;
    return j;
}

}  // namespace

// The JSON library keeps object keys sorted by name, so the order of the assignments here does not
// show in the text; the order of the objects and log entries does.
std::string Session::dump() const {
    json d;
    d["scene"] = m_world->sceneIndex();
    d["time"] = m_world->seconds();
    d["frame"] = m_world->frame();
    json objects = json::array();
    m_world->forEachObject([&](engine::GameObject& o) {
        // Objects already marked destroyed can still be visited here, and are left out of the
        // dump.
        if (!o.destroyed()) objects.push_back(describe(o));
    });
    d["objects"] = std::move(objects);
    json log = json::array();
    for (const auto& e : engine::Log::instance().entries())
        log.push_back({{"level", std::string(engine::levelName(e.level))}, {"text", e.text}});
    d["log"] = std::move(log);
    json gate = {{"open", false}};
    if (const game::ParentalGate* g = game::ParentalGate::find(*m_world))
        gate = {{"open", true}, {"question", g->question()}, {"entered", g->entered()}};
    d["gate"] = std::move(gate);
    m_wiring->describe(d);
    return d.dump(2);
}

bool Session::writeDump(const std::string& path) {
    const std::string why = engine::writeWholeFile(path, dump());
    // An empty reason means success.
    if (why.empty()) return true;
    ++m_failedDumps;
    engine::log::error("DUMP: [" + path + "] cannot write the state dump: " + why);
    // Takes the log's last line, so it must directly follow the error above it. The first failure
    // is kept and later ones are only counted.
    if (m_firstFailure.empty()) m_firstFailure = engine::Log::instance().lastAsFailure();
    return false;
}

bool Session::screenshot(const std::string& path) {
    // Steps run since the last drawing (the browser draws once a display frame, which can
    // hold two steps) are drawn first, with their bursts: the picture is of this frame.
    if (m_frontEnd && (m_world->upright() || m_presentedFrame != m_world->frame() || !m_effects.empty())) present();
    const bool ok = m_frontEnd && m_frontEnd->screenshot(*m_world, path);
    ++(ok ? m_pictures : m_failedPictures);
    // The front end logged why as its last line.
    if (!ok && m_firstFailure.empty()) {
        // With no front end there is no line of its own to take from the log, so the failure is
        // built here with the log's current serial, which lets `unwritten` place it in time among
        // the others.
        m_firstFailure =
            m_frontEnd ? engine::Log::instance().lastAsFailure()
                       : engine::WriteFailure{engine::Log::instance().serial(), "VIDEO: [" + path + "] no front end"};
    }
    return ok;
}

// `why` is logged as it stands, so the caller passes the complete line, including its "SCRIPT:
// [line N]" prefix.
void Session::refusePicture(const std::string& why) {
    engine::log::error(why);
    ++m_failedPictures;
    if (m_firstFailure.empty()) m_firstFailure = engine::Log::instance().lastAsFailure();
}

// A picture counted as taken may still fail while it is being written, so the counts are final
// only after this call. With five pictures taken and two failing here, three remain and two move
// to the failed count.
void Session::finishPictures() {
    const int failed = m_frontEnd ? m_frontEnd->finishPictures() : 0;
    if (failed == 0) return;
    m_pictures -= failed;
    m_failedPictures += failed;
    // The front end logged each as the log's last lines, the first asked for first.
    const engine::Log& log = engine::Log::instance();
    const auto& entries = log.entries();
    // The log may hold fewer entries than there were failures, so the step back is limited to what
    // is there. With ten entries and three failures the first of them is entry 7, and the serial
    // is moved back by the same three. This relies on nothing else being logged after the front
    // end's lines.
    const std::size_t back = std::min(entries.size(), static_cast<std::size_t>(failed));
    if (m_firstFailure.empty() && back > 0) m_firstFailure = {log.serial() - back, entries[entries.size() - back].text};
}

// Builds the counts first and then looks for the earliest failure by log serial. Call it after
// `finishPictures`, or late picture failures are not included.
std::string Session::unwritten() const {
    std::vector<std::string> parts;
    auto count = [&](int n, const char* one, const char* many) {
        if (n > 0) parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
    };
    count(m_failedPictures, "picture", "pictures");
    count(m_failedDumps, "state dump", "state dumps");
    const engine::Log& log = engine::Log::instance();
    count(log.failedWrites(), "log line", "log lines");
    count(m_wiring->failedAnalyticsWrites(), "analytics event", "analytics events");
    count(m_wiring->failedSaves(), "settings save", "settings saves");
    std::string out;
    // Joins with commas and a final "and": three parts become "1 picture, 2 state dumps and 1 log
    // line", two parts just "1 picture and 1 log line".
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    // The first failure in time among every kind that failed.
    std::vector<engine::WriteFailure> firsts = {m_firstFailure};
    if (log.failedWrites() > 0) firsts.push_back({log.writeFailureSerial(), "the log file: " + log.writeFailure()});
    if (m_wiring->failedAnalyticsWrites() > 0) firsts.push_back(m_wiring->firstAnalyticsFailure());
    // The pointer may be null, and the failure is named only while the count of failed saves is
    // above zero, so that the reason agrees with the counts in the sentence.
    if (const engine::WriteFailure* f = m_wiring->firstSaveFailure(); f && m_wiring->failedSaves() > 0)
        firsts.push_back(*f);
    // Points into `firsts`, which must not grow from here on. `m_firstFailure` was put in
    // unchecked and may be empty, hence the test in the loop.
    const engine::WriteFailure* first = nullptr;
    for (const engine::WriteFailure& f : firsts)
        if (!f.empty() && (!first || f.serial < first->serial)) first = &f;
    if (!out.empty() && first) out += " (first: " + first->line + ")";
    return out;
}

// --- scripts --------------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(std::vector<Command> commands, std::string outputDir)
    : m_commands(std::move(commands)), m_outputDir(std::move(outputDir)) {}

// A relative name is joined as plain text: with the output folder "out", "a.png" becomes
// "out/a.png", while "/tmp/a.png" is returned unchanged.
std::string ScriptPlayer::resolve(const std::string& file) const {
    if (m_outputDir.empty() || file.empty() || file.front() == '/') return file;
    return m_outputDir + "/" + file;
}

std::string ScriptPlayer::outsideTheOutput(const std::string& file) const {
    if (m_outputDir.empty()) return "";
    namespace fs = std::filesystem;
    std::error_code ec;
    // Works on the text of the path without touching the disk: "a/../b.png" becomes "b.png",
    // whereas "../b.png" keeps its leading ".." and is refused below.
    fs::path name = fs::path(file).lexically_normal();
    // An absolute name is taken as relative to the record folder when it lies inside it.
    if (name.is_absolute()) name = name.lexically_relative(fs::absolute(m_outputDir, ec).lexically_normal());
    if (name.empty() || *name.begin() == ".." || !name.has_filename()) return "is not inside the record folder";
    // A folder on the way that is a link could lead anywhere: the picture goes only into
    // real folders under the record folder.
    fs::path at(m_outputDir);
    // Visits the folders and stops before the last part, the file name. The name is not empty
    // here, so `std::next` is valid from the first part on. A folder that does not exist yet is
    // not a link and passes.
    for (auto part = name.begin(); std::next(part) != name.end(); ++part) {
        at /= *part;
        if (fs::is_symlink(at, ec)) return "goes through a link in the record folder";
    }
    return "";
}

namespace {

// Pointer events are in screen pixels, so the conversion is made in the frame that queues the
// event, with the camera as it stands then.
void queue(Session& s, engine::PointerEvent::Kind kind, const engine::Vector2& world, int finger = 0) {
    s.world().queuePointer({kind, s.worldToScreen(world), finger});
}

}  // namespace

// Returns true when the command takes frames, with `m_length` set and the pointer targets worked
// out; `beforeFrame` then plays it. False means it is already done or could not be done, and the
// player moves on without using up a frame.
bool ScriptPlayer::beginCommand(Session& s, const Command& c) {
    using K = Command::Kind;
    m_frame = 0;
    const std::string where = "SCRIPT: [line " + std::to_string(c.line) + "] ";
    try {
        switch (c.kind) {
            // Scripts count 60 frames a second and round up: 0.5 s is 30 frames, 0.51 s is 31. The
            // small subtraction keeps a product that rounding left just above a whole number from
            // gaining a frame. A wait of 0 gives length 0, which `beforeFrame` skips.
            case K::Wait: m_length = static_cast<long long>(std::ceil(c.seconds * 60 - 1e-6)); return true;
            case K::Frames: m_length = c.frames; return true;
            case K::Press:
            case K::Move:
            case K::Release:
            case K::Back: m_length = 1; return true;
            case K::Tap: {
                // Fixed once in world units, so the release comes at the same world point as the
                // press even if the object moves in between.
                m_from = s.colliderCentre(s.world().findObject(c.name));
                m_length = 2;
                return true;
            }
            case K::Drag:
            case K::DragTo: {
                engine::GameObject& o = s.world().findObject(c.name);
                m_from = s.colliderCentre(o);
                engine::Vector2 goal{c.x, c.y};
                if (c.kind == K::DragTo) {
                    const engine::Vector3 t =
                        s.world().findObject(c.target).component<engine::Renderer>().bounds().center();
                    goal = {t.x, t.y};
                }
                // Aim the pointer so that the object's own position, not the grab point, lands on the goal.
                const engine::Vector3 p = o.position();
                // For an object at (1, 1) with its collider centre at (1.5, 1) and a goal of (4,
                // 2), the pointer ends at (4.5, 2): the grab point keeps its distance from the
                // object's position.
                m_to = {m_from.x + goal.x - p.x, m_from.y + goal.y - p.y};
                // One frame for the press and at least one for moving, which also keeps the
                // divisor `m_length - 1` in `beforeFrame` above zero. A drag of 0.5 s takes 31
                // frames. It does not let go: the finger stays down until a release command.
                m_length = 1 + std::max<long long>(static_cast<long long>(std::ceil(c.seconds * 60 - 1e-6)), 1);
                return true;
            }
            case K::Gate: {
                const game::ParentalGate* gate = game::ParentalGate::find(s.world());
                if (!gate) {
                    engine::log::error(where + "no parental gate is open");
                    return false;
                }
                // Real taps on the gate's keys: the answer's digits, a wrong first digit, or the close control.
                std::vector<std::string> keys;
                const std::string& answer = gate->answer();
                if (c.name == "pass")
                    for (char d : answer) keys.push_back(std::string("GateKey") + d);
                else if (c.name == "fail")
                    keys.push_back("GateKey" + std::to_string((answer[0] - '0' + 1) % 10));
                else
                    keys.push_back("GateClose");
                m_taps.clear();
                // All keys are looked up before the first tap, so a missing one stops the command
                // before any input is sent.
                for (const std::string& k : keys) m_taps.push_back(s.colliderCentre(s.world().findObject(k)));
                // One frame first: a gate opened by the previous command's release takes presses
                // from the frame after its keys have started.
                m_length = 1 + 2 * static_cast<long long>(m_taps.size());
                return true;
            }
            case K::Resize: s.resize(c.width, c.height); return false;
            case K::Call: s.world().sendMessage(s.world().findObject(c.name), c.method, c.arg); return false;
            case K::Dump:
                if (!s.writeDump(resolve(c.file)))
                    engine::log::error(where + "cannot write " + engine::quoted(c.file, 200));
                return false;
            case K::Screenshot:
                if (!s.frontEnd()) {
                    // Warned about once per player, so a script with many screenshots does not
                    // fill the log.
                    if (!m_warnedNoRenderer)
                        engine::log::warning(where + "no renderer: run with --record DIR to take screenshots");
                    m_warnedNoRenderer = true;
                } else if (const std::string why = outsideTheOutput(c.file); !why.empty()) {
                    s.refusePicture(where + "screenshot " + engine::quoted(c.file, 200) + " " + why + ": not taken");
                } else {
                    s.screenshot(resolve(c.file));
                }
                return false;
        }
    } catch (const engine::LookupError& e) {
        // Lookups by name throw when the object is missing. Normally that is logged and the script
        // goes on with the next command.
        if (m_endAtMissingObject) {
            m_index = m_commands.size() - 1;  // the caller steps past it: the script is over
            return false;
        }
        engine::log::error(where + e.what());
    }
    return false;
}

// Runs through the commands that take no frame until one needs a frame, queues this frame's share
// of it and returns true. The caller is expected to run one frame between calls.
bool ScriptPlayer::beforeFrame(Session& s) {
    using K = Command::Kind;
    for (;;) {
        if (m_index >= m_commands.size()) return false;
        const Command& c = m_commands[m_index];
        if (!m_started) {
            m_started = true;
            // `m_length` is tested only after a true result, because commands done at once leave
            // the previous command's length in it.
            if (!beginCommand(s, c) || m_length == 0) {
                m_started = false;
                ++m_index;
                continue;
            }
        }
        break;
    }
    const Command& c = m_commands[m_index];
    switch (c.kind) {
        case K::Press: queue(s, engine::PointerEvent::Kind::Press, {c.x, c.y}, c.finger); break;
        case K::Move: queue(s, engine::PointerEvent::Kind::Move, {c.x, c.y}, c.finger); break;
        case K::Release:
            // Released where the finger last was. That position is already in screen pixels, so it
            // bypasses `queue` and its conversion.
            s.world().queuePointer({engine::PointerEvent::Kind::Release, s.world().pointerScreen(c.finger), c.finger});
            break;
        case K::Back: s.world().pressBack(); break;
        case K::Tap:
            queue(s, m_frame == 0 ? engine::PointerEvent::Kind::Press : engine::PointerEvent::Kind::Release, m_from,
                  c.finger);
            break;
        case K::Gate:
            // Frame 0 stays idle. After it, odd frames press and even ones release, so frames 1
            // and 2 use the first key and frames 3 and 4 the second.
            if (m_frame > 0)
                queue(s, m_frame % 2 == 1 ? engine::PointerEvent::Kind::Press : engine::PointerEvent::Kind::Release,
                      m_taps[static_cast<std::size_t>((m_frame - 1) / 2)]);
            break;
        case K::Drag:
        case K::DragTo:
            if (m_frame == 0) {
                queue(s, engine::PointerEvent::Kind::Press, m_from, c.finger);
            } else {
                // Runs from just above 0 to exactly 1 on the last frame, so the drag ends on its
                // goal: of 31 frames, frame 15 is halfway.
                const float t = static_cast<float>(m_frame) / static_cast<float>(m_length - 1);
                queue(s, engine::PointerEvent::Kind::Move,
                      {m_from.x + (m_to.x - m_from.x) * t, m_from.y + (m_to.y - m_from.y) * t}, c.finger);
            }
            break;
        // Waiting commands queue nothing and just let their frames pass.
        default: break;
    }
    // The next command is not begun until the following call, after this frame has run. A dump
    // placed after a tap therefore sees the world with the release already handled.
    if (++m_frame >= m_length) {
        m_started = false;
        ++m_index;
    }
    return true;
}

}  // namespace app
