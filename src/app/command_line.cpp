#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>

#include "platform/engine/decimal.h"
#include "platform/engine/text.h"
#include "platform/engine/version.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The checks below run on the text of a value before CLI11 converts it. CLI11 alone takes
// "nan" as a number, wraps "-1" into the largest seed, reads "010" as octal and lets an empty
// value stand for the default.

const char* const kEmpty = "the value is empty";

const CLI::Validator kNotEmpty([](std::string& v) { return v.empty() ? std::string(kEmpty) : std::string(); }, "");

/// A whole number in decimal, from `min` to `max`. Leading zeros are dropped before CLI11
/// converts the text, which would read them as octal; so it is added with `transform`, which
/// runs first and may change the value.
template <typename T>
CLI::Validator decimal(T min, T max) {
    return CLI::Validator(
        [min, max](std::string& v) {
            std::uint64_t n = 0;
            std::string why =
                wholeNumberProblem(v, static_cast<std::uint64_t>(min), static_cast<std::uint64_t>(max), n);
            if (!why.empty()) return why;
            v = std::to_string(n);
            return std::string();
        },
        "");
}

/// A finite decimal number from `min` to `max` ("nan", "inf" and 1e999 are refused).
CLI::Validator finite(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& v) {
            double n = 0;
            if (!engine::parseDouble(v, n) || !std::isfinite(n) || n < min || n > max) {
                char range[64];
                std::snprintf(range, sizeof range, "%.15g to %.15g", min, max);
                return "expected a number from " + std::string(range) + ", got " + engine::quoted(v);
            }
            return std::string();
        },
        "");
}

/// What is wrong with `path` as a file to read, or "" (a symlink to a regular file is fine).
std::string notARegularFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status s = fs::status(path, ec);
    if (!fs::exists(s)) return engine::quoted(path, 200) + " does not exist";
    if (fs::is_directory(s)) return engine::quoted(path, 200) + " is a directory, not a file";
    if (!fs::is_regular_file(s)) return engine::quoted(path, 200) + " is not a regular file";
    return "";
}

const CLI::Validator kRegularFile([](std::string& v) { return notARegularFile(v); }, "");

const CLI::Validator kAssetRoot(
    [](std::string& v) {
        std::error_code ec;
        const fs::file_status s = fs::status(v, ec);
        if (!fs::exists(s)) return "the asset root " + engine::quoted(v, 200) + " does not exist";
        if (!fs::is_directory(s)) return "the asset root " + engine::quoted(v, 200) + " is not a directory";
        if (!fs::exists(fs::path(v) / "scenes/build.json", ec))
            return "the asset root " + engine::quoted(v, 200) + " has no scenes/build.json";
        return std::string();
    },
    "");

/// CLI11's own messages echo what was typed (an unknown flag, an extra argument): escaped
/// and cut, as the game's other messages are.
std::string shown(const std::string& message) {
    constexpr std::size_t kMax = 300;
    if (message.size() <= kMax) return engine::printable(message);
    return engine::printable(message.substr(0, kMax)) + "...";
}

// What `--help` ends with: the exit statuses a caller may see.
const char* const kExitStatuses = R"(Exit status:
  0        the run completed (or the window was closed)
  1        the run could not start or finish: assets, configuration, log, dump or display
  2        a bad flag or value, or a bad script line
  3        --monkey: an invariant broke (the seed and frame are printed)
  4        the run played to its end but could not write some of its output (stderr says which)
  128+N    stopped by signal N: 143 SIGTERM, 130 SIGINT, 129 SIGHUP)";

}  // namespace

std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& o, std::ostream& out,
                                    std::ostream& err) {
    CLI::App cli{"Tidy Truck: clean and repair a toy truck"};
    cli.set_version_flag("--version", "tidytruck " + std::string(engine::gameVersion()), "print the version and exit");
    cli.footer(kExitStatuses);
    auto option = [&](const char* name, auto& value, const char* help) {
        return cli.add_option(name, value, help)->check(kNotEmpty);
    };
    auto* headless =
        cli.add_flag("--headless", o.headless, "run without a window, in simulated time, as fast as possible");
    option("--scene", o.scene, "start at this build index")->transform(decimal(0, 1000));
    auto* seconds = option("--seconds", o.seconds, "run this long after the script ends")->check(finite(0.0, 1e7));
    auto* frames = option("--frames", o.frames, "run this many frames after the script ends")
                       ->transform(decimal(0LL, 1000000000LL))
                       ->excludes(seconds);
    option("--seed", o.seed, "seed of the random numbers")
        ->transform(decimal(std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max()));
    auto* script = option("--script", o.script, "input script to play")->check(kRegularFile);
    option("--dump", o.dump, "write the state dump here when the run ends");
    option("--prefs", o.prefs, "the persistent store's file");
    option("--log", o.log, "write the debug log here");
    option("--config", o.config, "another configuration file")->check(kRegularFile);
    option("--assets", o.assets, "the asset root")->check(kAssetRoot);
    auto* record = option("--record", o.record, "write screenshots (PNG) into this directory");
    option("--record-every", o.recordEvery, "also record every N frames")
        ->transform(decimal(1, 1000000))
        ->needs(record);
    option("--size", o.size, "window or recording size, WxH")->check([](const std::string& s) {
        int w = 0, h = 0;
        return parseSize(s, w, h) ? std::string() : std::string("expected WxH from 64x64 to 8192x8192, e.g. 1280x720");
    });
    // Random play makes its own input for as long as it is told, so a script or a length
    // after one has no meaning there.
    option("--monkey", o.monkey, "play randomly for this many simulated seconds, checking invariants")
        ->check(finite(0.0, 1e7))
        ->needs(headless)
        ->excludes(script)
        ->excludes(frames)
        ->excludes(seconds);
    option("--lang", o.lang, "the language shown: a code such as de or pt-BR, or system (headless runs show English)")
        ->check([](const std::string& v) {
            const bool plain = v.size() <= 35 && std::all_of(v.begin(), v.end(), [](unsigned char c) {
                                   return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '@';
                               });
            return plain ? std::string() : "expected a language code such as de or pt-BR, got " + engine::quoted(v);
        });
    cli.add_flag("--timing", o.timing, "print how long the start took, up to the first frame presented");
    cli.add_flag("--fullscreen", o.fullscreen, "open the window full screen");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e, out, err);
        err << "tidytruck: " << shown(e.what()) << "\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace app
