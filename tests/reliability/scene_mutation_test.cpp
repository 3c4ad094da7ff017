// Thousands of deterministic mutants of every scene file we ship or keep as a fixture: each
// must load or be refused with a LoadError that names the file and a JSON path; nothing may
// crash, hang or throw anything else.

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "app/front_end_factory.h"
#include "app/monkey.h"
#include "app/session.h"
#include "game/register_components.h"
#include "platform/engine/errors.h"
#include "platform/engine/front_end.h"
#include "platform/engine/probe.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "reliability/overlay_assets.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kPath = "scenes/mutant.json";

struct Mutant {
    std::string kind;
    std::string text;
    /// The mutant as JSON when it was built from the parsed file: every key is one the file
    /// had (or a plain renamed one), so a reported JSON path can be followed in it.
    const json* doc = nullptr;
};

// The mutants of a file depend on its name only, the same on every machine.
std::uint64_t fnv1a(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// --- the mutants ------------------------------------------------------------------------

struct Member {
    json::json_pointer parent;
    std::string key;
};

void collect(const json& v, const json::json_pointer& at, std::vector<json::json_pointer>& nodes,
             std::vector<Member>& members, std::vector<json::json_pointer>& numbers,
             std::vector<json::json_pointer>& arrays) {
    nodes.push_back(at);
    if (v.is_number()) numbers.push_back(at);
    if (v.is_object()) {
        for (const auto& [k, child] : v.items()) {
            members.push_back({at, k});
            collect(child, at / k, nodes, members, numbers, arrays);
        }
    } else if (v.is_array()) {
        if (!v.empty()) arrays.push_back(at);
        for (std::size_t i = 0; i < v.size(); ++i) collect(v[i], at / i, nodes, members, numbers, arrays);
    }
}

template <class T>
std::vector<T> sample(const std::vector<T>& from, std::size_t n, std::mt19937_64& rng) {
    if (from.size() <= n) return from;
    std::vector<T> out;
    std::sample(from.begin(), from.end(), std::back_inserter(out), n, rng);
    return out;
}

// Puts raw text (not valid as a JSON value, or too deep to build as one) where `at` was.
std::string withRaw(json doc, const json::json_pointer& at, const std::string& raw) {
    const std::string mark = "@@raw-value@@";
    doc[at] = mark;
    std::string text = doc.dump(1);
    const std::size_t p = text.find('"' + mark + '"');
    return text.replace(p, mark.size() + 2, raw);
}

std::string nested(char open, std::size_t depth) {
    const char close = open == '[' ? ']' : '}';
    std::string s;
    s.reserve(depth * (open == '[' ? 2 : 7) + 1);
    for (std::size_t i = 0; i < depth; ++i) s += open == '[' ? "[" : "{\"a\":";
    s += "1";
    s.append(depth, close);
    return s;
}

// An object with one child, which has one child, ... `depth` objects in all.
std::string objectChain(int depth) {
    std::string s;
    for (int i = depth - 1; i >= 1; --i) s += "{\"name\": \"level" + std::to_string(i) + "\", \"children\": [";
    s += "{\"name\": \"leaf\"}";
    for (int i = 1; i < depth; ++i) s += "]}";
    return s;
}

/// Calls `fn` with each mutant of `text`; the same text, seed and scale always give the same
/// mutants. `scale` multiplies the number of mutants of each kind.
void forEachMutant(const std::string& text, std::uint64_t seed, double scale,
                   const std::function<void(const Mutant&)>& fn) {
    std::mt19937_64 rng(seed);
    auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    auto count = [&](int n) { return std::max<std::size_t>(1, static_cast<std::size_t>(n * scale + 0.5)); };

    // Cut short: evenly over the file, plus every one of the first and last bytes.
    const std::size_t n = text.size();
    const std::size_t cuts = count(100);
    for (std::size_t i = 0; i < cuts; ++i) fn({"truncate", text.substr(0, n * i / cuts)});
    for (std::size_t i = 1; i <= 16 && i < n; ++i) {
        fn({"truncate", text.substr(0, i)});
        fn({"truncate", text.substr(0, n - i)});
    }
    for (std::size_t i = count(150); i > 0; --i) {
        std::string t = text;
        t[below(n)] ^= static_cast<char>(1u << below(8));
        fn({"bit flip", std::move(t)});
    }
    const std::string structural = "{}[]\",:\\0-e.";
    for (std::size_t i = count(50); i > 0; --i) {
        std::string ins = text, del = text;
        ins.insert(below(n + 1), 1, structural[below(structural.size())]);
        del.erase(below(n), 1);
        fn({"byte inserted", std::move(ins)});
        fn({"byte deleted", std::move(del)});
    }

    const json doc = json::parse(text);
    std::vector<json::json_pointer> nodes, numbers, arrays;
    std::vector<Member> members;
    collect(doc, json::json_pointer(), nodes, members, numbers, arrays);
    nodes.erase(nodes.begin());  // the whole document

    auto emit = [&](const char* kind, const json& d) { fn({kind, d.dump(1), &d}); };
    for (const Member& m : sample(members, count(100), rng)) {
        json d = doc;
        d[m.parent].erase(m.key);
        emit("key dropped", d);
    }
    for (const Member& m : sample(members, count(100), rng)) {
        json d = doc;
        json value = d[m.parent][m.key];
        d[m.parent].erase(m.key);
        std::string renamed = m.key + "x";
        if (const std::size_t pick = below(3); pick == 1) {
            renamed = "";
        } else if (pick == 2 && !m.key.empty()) {
            renamed = m.key;
            renamed[0] ^= 0x20;  // flips the case of a letter
        }
        d[m.parent][renamed] = std::move(value);
        emit("key renamed", d);
    }
    const json wrong[] = {nullptr, true, 0, -1, 1.5, "", "x", json::array(), json::object(), json::array({1, 2, 3})};
    for (const auto& at : sample(nodes, count(150), rng)) {
        json d = doc;
        d[at] = wrong[below(std::size(wrong))];
        emit("wrong type", d);
    }
    const json huge[] = {1e308,
                         -1e308,
                         3.5e38,
                         1e-320,
                         -0.0,
                         2147483648LL,
                         -2147483649LL,
                         std::numeric_limits<std::int64_t>::max(),
                         std::numeric_limits<std::uint64_t>::max()};
    for (const auto& at : sample(numbers, count(15), rng))
        for (const json& h : huge) {
            json d = doc;
            d[at] = h;
            emit("huge number", d);
        }
    // Tokens JSON does not allow, or numbers the parser cannot hold.
    const char* raw[] = {"NaN", "-NaN", "Infinity", "-Infinity", "1e999", "-1e999", "0x10", "1e-400", "01"};
    for (const auto& at : sample(numbers, count(10), rng))
        for (const char* r : raw) fn({"not a number", withRaw(doc, at, r)});
    // Nesting far beyond any authored file.
    for (const auto& at : sample(nodes, 2, rng)) {
        fn({"deep arrays", withRaw(doc, at, nested('[', 1000))});
        fn({"deep objects", withRaw(doc, at, nested('{', 1000))});
    }
    if (doc.contains("objects") && doc["objects"].is_array())
        for (int depth : {63, 64, 65, 200}) {
            json d = doc;
            d["objects"].push_back(nullptr);
            const json::json_pointer last("/objects/" + std::to_string(d["objects"].size() - 1));
            fn({"deep children", withRaw(d, last, objectChain(depth))});
        }
    for (const auto& at : sample(arrays, count(20), rng)) {
        json d = doc;
        json& a = d[at];
        a.push_back(a[below(a.size())]);
        emit("element repeated", d);
    }
}

// --- checking one mutant ------------------------------------------------------------------

/// Follows "$.objects[3].components[0]" in `doc`; false when a step cannot be taken. The last
/// step may name a key the object lacks (a required key that is missing).
bool pathLeadsInto(const json& doc, const std::string& path, std::string& why) {
    const json* at = &doc;
    std::size_t i = 1;
    while (i < path.size()) {
        if (path[i] == '.') {
            if (!at->is_object()) return why = "a key taken on a non-object at " + path.substr(0, i), false;
            // The longest key of the object that the path continues with (keys may hold dots).
            const json* next = nullptr;
            std::size_t keyLength = 0;
            for (const auto& [k, v] : at->items()) {
                const std::size_t after = i + 1 + k.size();
                if (k.size() >= keyLength && path.compare(i + 1, k.size(), k) == 0 &&
                    (after == path.size() || path[after] == '.' || path[after] == '[')) {
                    next = &v;
                    keyLength = k.size();
                }
            }
            if (!next) {
                // Only the last step may name a missing key (a required key that is absent).
                if (path.find_first_of(".[", i + 1) == std::string::npos) return true;
                return why = "no key at " + path.substr(0, i + 1), false;
            }
            at = next;
            i += 1 + keyLength;
        } else if (path[i] == '[') {
            const std::size_t end = path.find(']', i);
            if (end == std::string::npos) return why = "unclosed index", false;
            const std::size_t index = std::stoul(path.substr(i + 1, end - i - 1));
            i = end + 1;
            if (!at->is_array() || index >= at->size()) return why = "no element " + std::to_string(index), false;
            at = &(*at)[index];
        } else {
            return why = "unexpected character in the path", false;
        }
    }
    return true;
}

struct Tally {
    int mutants = 0, loaded = 0, refused = 0;
};

class Checker {
public:
    Checker(const std::string& root, bool withProbe) : m_assets(root) {
        game::registerComponents(m_registry);
        // The engine's fixtures use its test probe.
        if (withProbe) m_registry.add<Probe>().field("tag", &Probe::tag).field("friend", &Probe::friendRef);
    }

    /// Empty when the mutant was handled soundly, else what went wrong.
    std::string check(const Mutant& m, Tally& tally) {
        ++tally.mutants;
        m_assets.put(kPath, m.text);
        engine::World world(m_assets);
        try {
            const engine::LoadedScene scene = engine::readScene(world, m_registry, kPath);
            ++tally.loaded;
            if (m.doc && scene.roots.size() != m.doc->at("objects").size())
                return "loaded " + std::to_string(scene.roots.size()) + " of " +
                       std::to_string(m.doc->at("objects").size()) + " root objects";
            return {};
        } catch (const engine::LoadError& e) {
            ++tally.refused;
            return checkMessage(m, e.what());
        } catch (const std::exception& e) {
            return std::string("threw something else than LoadError: ") + e.what();
        }
    }

private:
    static std::string checkMessage(const Mutant& m, const std::string& msg) {
        const std::string head = std::string(kPath) + ": ";
        if (!msg.starts_with(head)) return "the message does not start with the file: " + msg;
        const std::size_t end = msg.find(": ", head.size());
        if (end == std::string::npos || msg[head.size()] != '$') return "the message names no JSON path: " + msg;
        if (end + 2 >= msg.size()) return "the message gives no reason: " + msg;
        if (!m.doc) return {};
        const std::string path = msg.substr(head.size(), end - head.size());
        std::string why;
        if (!pathLeadsInto(*m.doc, path, why)) return "the path " + path + " is not in the file (" + why + "): " + msg;
        return {};
    }

    OverlayAssets m_assets;
    engine::ComponentRegistry m_registry;
};

struct SceneFile {
    fs::path file;
    std::string root;  // the asset root its sprites and sounds come from
    bool withProbe;
    std::optional<std::size_t> buildIndex;  // a shipped scene's
};

std::vector<SceneFile> sceneFiles() {
    std::vector<SceneFile> out;
    const fs::path src(TT_SOURCE_DIR);
    // Each shipped scene the build lists, as far as it exists yet.
    const json build = json::parse(readFile(src / "assets/scenes/build.json"));
    for (std::size_t i = 0; i < build.size(); ++i)
        if (const fs::path f = src / "assets/scenes" / build[i].get<std::string>(); fs::exists(f))
            out.push_back({f, (src / "assets").string(), false, i});
    for (const auto& area : fs::directory_iterator(src / "tests/fixtures")) {
        const fs::path scenes = area.path() / "scenes";
        if (!fs::is_directory(scenes)) continue;
        std::vector<fs::path> files;
        for (const auto& f : fs::directory_iterator(scenes))
            if (f.path().extension() == ".json" && f.path().filename() != "build.json") files.push_back(f.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            out.push_back({f, area.path().string(), area.path().filename() == "engine", std::nullopt});
    }
    return out;
}

// How many bytes of mutants each file gets: the loader runs unoptimised here, and the big
// shipped scenes would otherwise dominate. TT_MUTANT_SCALE multiplies it (make soak).
double envScale() {
    const char* env = std::getenv("TT_MUTANT_SCALE");
    return env && *env ? std::atof(env) : 1.0;
}

double scaleFor(std::size_t fileBytes) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr double kBytesPerFile = 6000;
#else
    constexpr double kBytesPerFile = 20000;
#endif
    return envScale() * std::min(1.0, kBytesPerFile / static_cast<double>(fileBytes));
}

struct FileResult {
    std::string name;
    Tally tally;
    std::vector<std::string> faults;  // the first few
    int faultCount = 0;
    bool shipped = false;
    std::size_t buildIndex = 0;
    std::vector<std::string> accepted;  // mutants built from the parsed file that loaded
};

FileResult mutateFile(const SceneFile& sf) {
    FileResult r;
    r.name = sf.file.filename().string();
    r.shipped = sf.buildIndex.has_value();
    r.buildIndex = sf.buildIndex.value_or(0);
    const std::string text = readFile(sf.file);
    Checker checker(sf.root, sf.withProbe);
    // The file as it stands must load, or its mutants would all fail at the same place.
    const json original = json::parse(text);
    if (const std::string f = checker.check({"original", text, &original}, r.tally);
        !f.empty() || r.tally.loaded != 1) {
        r.faults.push_back("does not load as it stands: " + f);
        r.faultCount = 1;
        return r;
    }
    forEachMutant(text, fnv1a(r.name), scaleFor(text.size()), [&](const Mutant& m) {
        const int loaded = r.tally.loaded;
        const std::string fault = checker.check(m, r.tally);
        if (!fault.empty() && ++r.faultCount <= 10) r.faults.push_back(m.kind + ": " + fault);
        if (r.shipped && m.doc && fault.empty() && r.tally.loaded > loaded) r.accepted.push_back(m.text);
    });
    return r;
}

/// Every file's mutants, checked once per run of the tests (the files in parallel: each has its
/// own world, registry and assets).
const std::vector<FileResult>& mutationResults(double& seconds) {
    static double s_seconds = 0;
    static const std::vector<FileResult> s_results = [] {
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::future<FileResult>> running;
        for (const SceneFile& sf : sceneFiles()) running.push_back(std::async(std::launch::async, mutateFile, sf));
        std::vector<FileResult> out;
        for (auto& f : running) out.push_back(f.get());
        s_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return out;
    }();
    seconds = s_seconds;
    return s_results;
}

/// A fresh copy of the shipped assets under the temporary folder, named `tag` and this process.
fs::path copyOfTheAssets(const std::string& tag) {
    const fs::path root = fs::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::copy(fs::path(TT_SOURCE_DIR) / "assets", root, fs::copy_options::recursive);
    return root;
}

/// About `n` indices spread evenly over `size` items, from the first one.
std::vector<std::size_t> spreadIndices(std::size_t size, std::size_t n) {
    const std::size_t stride = std::max<std::size_t>(1, size / std::max<std::size_t>(1, n));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < size; i += stride) out.push_back(i);
    return out;
}

/// `frames` frames of random taps and drags (seeded with `seed`), drawn when `draw`.
void playRandomly(app::Session& session, std::uint64_t seed, int frames, bool draw) {
    app::Monkey monkey(seed);
    for (int f = 0; f < frames; ++f) {
        try {
            monkey.beforeFrame(session);
        } catch (const engine::LookupError&) {
            // The monkey aims through the scene's camera, which a mutant may lack.
        }
        session.step();
        if (draw) session.present();
    }
}

}  // namespace

TEST(SceneMutation, EveryMutantLoadsOrIsRefusedWithTheFileAndAJsonPath) {
    engine::Log::instance().setEcho(false);
    double seconds = 0;
    const auto& results = mutationResults(seconds);
    ASSERT_FALSE(results.empty());
    int total = 0;
    for (const FileResult& r : results) {
        for (const std::string& fault : r.faults) ADD_FAILURE() << r.name << ", " << fault;
        EXPECT_EQ(r.faultCount, 0) << r.name;
        EXPECT_GT(r.tally.refused, r.tally.mutants / 2) << r.name << ": most mutants should be refused";
        std::cout << "[ mutants  ] " << r.name << ": " << r.tally.mutants << " mutants, " << r.tally.loaded
                  << " loaded, " << r.tally.refused << " refused\n";
        total += r.tally.mutants;
    }
    std::cout << "[ mutants  ] " << total << " mutants of " << results.size() << " files in " << seconds << " s\n";
}

// A mutant the loader accepts is a scene the game must be able to run: every shipped scene's
// accepted mutants (a sample of them) are loaded into a fresh game and played for two seconds
// of random taps and drags.
// Failed lookups are logged by the engine; a crash, a sanitizer report or an exception that
// escapes the frame is a fault.
TEST(SceneMutation, AcceptedMutantsOfTheShippedScenesPlay) {
    engine::Log::instance().setEcho(false);
    double seconds = 0;
    const auto& results = mutationResults(seconds);
    const fs::path root = copyOfTheAssets("tt-mutant-assets");
    const json build = json::parse(readFile(root / "scenes/build.json"));
    const auto perScene = static_cast<std::size_t>(100 * envScale());
    int played = 0;
    for (const FileResult& r : results) {
        if (!r.shipped || r.accepted.empty()) continue;
        const fs::path file = root / "scenes" / build[r.buildIndex].get<std::string>();
        const std::string original = readFile(file);
        for (const std::size_t i : spreadIndices(r.accepted.size(), perScene)) {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << r.accepted[i];
            app::SessionOptions o;
            o.assetRoot = root.string();
            o.prefsFile = ":memory:";
            try {
                app::Session session(o);
                session.start(static_cast<int>(r.buildIndex));
                playRandomly(session, i, 120, false);
                ++played;
            } catch (const std::exception& e) {
                ADD_FAILURE() << r.name << ", accepted mutant " << i << ": " << e.what();
            }
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    }
    fs::remove_all(root);
    std::cout << "[ mutants  ] " << played
              << " accepted mutants of the shipped scenes played for 120 frames of random input\n";
    EXPECT_GT(played, 0);
}

// The same accepted mutants drawn through the recording front end, and mutants that blow one
// sprite up a hundredfold (a scale no test wrote, but a valid scene): drawing one must stay
// within the front end's budgets, not rasterise a sprite at its full drawn size.
TEST(SceneMutation, AcceptedAndHugeMutantsOfTheShippedScenesDraw) {
    engine::Log::instance().setEcho(false);
    double seconds = 0;
    const auto& results = mutationResults(seconds);
    const fs::path root = copyOfTheAssets("tt-drawn-mutants");
    fs::create_directories(root / "pictures");
    const json build = json::parse(readFile(root / "scenes/build.json"));
    const auto perScene = static_cast<std::size_t>(40 * envScale());
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    int drawn = 0;
    for (const FileResult& r : results) {
        if (!r.shipped || r.accepted.empty()) continue;
        const fs::path file = root / "scenes" / build[r.buildIndex].get<std::string>();
        const std::string original = readFile(file);
        std::vector<std::string> mutants;
        for (const std::size_t i : spreadIndices(r.accepted.size(), perScene)) mutants.push_back(r.accepted[i]);
        // Each top-level object in turn a hundred times its size.
        const json scene = json::parse(original);
        for (std::size_t k = 0; k < scene["objects"].size(); ++k) {
            json huge = scene;
            huge["objects"][k]["scale"] = {100, 100, 1};
            mutants.push_back(huge.dump());
        }
        for (std::size_t i = 0; i < mutants.size(); ++i) {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << mutants[i];
            app::SessionOptions o;
            o.assetRoot = root.string();
            o.prefsFile = ":memory:";
            try {
                app::Session session(o);
                session.start(static_cast<int>(r.buildIndex));
                auto frontEnd = app::makeFrontEnd({320, 180, false, true, root.string()}, session.assets());
                ASSERT_TRUE(frontEnd);
                session.setFrontEnd(frontEnd.get());
                playRandomly(session, i, 30, true);
                const std::string picture = (root / "pictures" / (r.name + "-" + std::to_string(i) + ".png")).string();
                EXPECT_TRUE(frontEnd->screenshot(session.world(), picture)) << r.name << ", drawn mutant " << i;
                EXPECT_EQ(frontEnd->finishPictures(), 0) << r.name << ", drawn mutant " << i;
                session.setFrontEnd(nullptr);
                ++drawn;
            } catch (const std::exception& e) {
                ADD_FAILURE() << r.name << ", drawn mutant " << i << ": " << e.what();
            }
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    }
    fs::remove_all(root);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::cout << "[ mutants  ] " << drawn << " mutants of the shipped scenes drawn for 30 frames, peak resident "
              << after.ru_maxrss / 1024 << " MiB\n";
    EXPECT_GT(drawn, 0);
    // One sprite rasterised at a hundred times its size would be gigabytes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 1024L * 1024) << "KiB more at the peak";
}
