/*
 * Drives app::parseCommandLine inside the test process and checks what a command line leads to,
 * without starting the game. The parse helper turns a list of flags into argc and argv and gathers
 * the returned code, the text of both streams and the filled options into one Parsed. An empty
 * code means the run may go ahead, 2 is a refusal explained on the error stream, and 0 means the
 * question was answered on standard output. The last test skips the command line and calls
 * app::wholeNumberProblem directly.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/engine/version.h"

namespace {

struct Parsed {
    std::optional<int> code;
    std::string out;
    std::string err;
    app::RunOptions options;
};

Parsed parse(std::vector<std::string> args) {
    // The program name takes slot 0, so tests list flags only. It goes in before the pointers are
    // collected, because an insertion moves the strings and would leave earlier c_str() pointers
    // dangling.
    args.insert(args.begin(), "tidytruck");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    Parsed p;
    std::ostringstream out, err;
    p.code = app::parseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

// Each path serves both ways: kAssets is a good asset root but a bad script, kScript a good script
// but a bad asset root.
const std::string kAssets = std::string(TT_SOURCE_DIR) + "/tests/fixtures/runner";
const std::string kScript = std::string(TT_SOURCE_DIR) + "/assets/scripts/repair.txt";

}  // namespace

TEST(CommandLine, ABadValueIsRefusedWithTheFlagNamed) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--seconds", "nan"}, "--seconds: expected a number from 0 to 10000000, got \"nan\""},
        {{"--seconds", "inf"}, "--seconds: expected a number"},
        {{"--seconds", "1e999"}, "--seconds: expected a number"},
        {{"--monkey", "nan", "--headless"}, "--monkey: expected a number"},
        {{"--seed", "-1"}, "--seed: expected a whole number from 0 to 18446744073709551615, got \"-1\""},
        {{"--seed", "18446744073709551616"}, "--seed: expected a whole number"},
        {{"--seed", "0x10"}, "--seed: expected a whole number"},
        {{"--seed", " 5"}, "--seed: expected a whole number"},
        {{"--frames", "-3"}, "--frames: expected a whole number"},
        {{"--scene", "1.5"}, "--scene: expected a whole number"},
        {{"--monkey", "10", "--headless", "--script", kScript}, "--script excludes --monkey"},
        {{"--monkey", "10", "--headless", "--frames", "5"}, "--frames excludes --monkey"},
        {{"--monkey", "10", "--headless", "--seconds", "5"}, "--seconds excludes --monkey"},
        {{"--monkey", "10"}, "--monkey requires --headless"},
        {{"--record-every", "10"}, "--record-every requires --record"},
        {{"--lang", "de;rm -rf"}, "--lang: expected a language code such as de or pt-BR, got \"de;rm -rf\""},
        {{"--script", kAssets}, "--script: \"" + kAssets + "\" is a directory, not a file"},
        {{"--script", "/nonexistent/s.txt"}, "--script: \"/nonexistent/s.txt\" does not exist"},
        {{"--script", "/dev/null"}, "--script: \"/dev/null\" is not a regular file"},
        {{"--config", kAssets}, "--config: \"" + kAssets + "\" is a directory, not a file"},
        {{"--assets", kScript}, "--assets: the asset root \"" + kScript + "\" is not a directory"},
        {{"--assets", kAssets + "/scenes"},
         "--assets: the asset root \"" + kAssets + "/scenes\" has no scenes/build.json"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        // An empty optional never equals 2, so a command line that was wrongly accepted fails here
        // too.
        EXPECT_EQ(p.code, 2) << c.message;
        // The message is searched for as a part of the output, so the shorter entries in the table
        // leave the rest of the wording open.
        EXPECT_NE(p.err.find(c.message), std::string::npos) << c.message << " -> " << p.err;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
    }
}

TEST(CommandLine, AnEmptyValueIsRefusedForEveryFlag) {
    // An empty value used to mean the default: `--prefs ""` played over the real settings.
    for (const char* flag : {"--scene", "--seconds", "--frames", "--seed", "--script", "--dump", "--prefs", "--log",
                             "--config", "--assets", "--record", "--record-every", "--size", "--monkey", "--lang"}) {
        // --headless comes along because --monkey requires it. The "" is a real argument of length
        // zero, which is not the same as a flag with nothing after it.
        const Parsed p = parse({"--headless", flag, ""});
        EXPECT_EQ(p.code, 2) << flag;
        EXPECT_EQ(p.err, "tidytruck: " + std::string(flag) + ": the value is empty\n");
    }
}

TEST(CommandLine, GoodValuesAreReadInDecimal) {
    // The seed is 2^64 - 1, the largest value that fits. The script and the asset root must really
    // exist, since the parser checks both.
    const Parsed p = parse({"--headless", "--seed", "18446744073709551615", "--scene", "02", "--frames", "010",
                            "--script", kScript, "--assets", kAssets});
    ASSERT_FALSE(p.code) << p.err;
    EXPECT_EQ(p.options.seed, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(p.options.scene, 2);
    EXPECT_EQ(p.options.frames, 10);  // not octal 8
    EXPECT_EQ(p.options.script, kScript);
    // Needs its own parse, because --monkey excludes --script and --frames; --seed may accompany
    // it.
    const Parsed monkey = parse({"--headless", "--monkey", "2.5", "--seed", "7"});
    ASSERT_FALSE(monkey.code) << monkey.err;
    EXPECT_DOUBLE_EQ(monkey.options.monkey, 2.5);
}

// Arguments come back in the error text, so control bytes must be spelled out: the single byte
// 0x1b appears as the four characters \x1b. Long values are cut, with their full size given.
TEST(CommandLine, WhatIsEchoedIsEscapedAndCut) {
    const std::string huge(100000, 'x');
    const struct {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{"--seed", "1\x1b[31m"}, "got \"1\\x1b[31m\""},
        {{"--bogus\x1b]0;title\x07"}, "--bogus\\x1b]0;title\\x07"},
        {{"--seed", huge}, "...\" (100000 bytes)"},
        {{"--" + huge}, "..."},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.code, 2);
        EXPECT_NE(p.err.find(c.shown), std::string::npos) << p.err.substr(0, 400);
        EXPECT_EQ(p.err.find('\x1b'), std::string::npos);
        // Holds for the 100000-byte arguments as well, so the limit covers the whole message and
        // not just its quoted part.
        EXPECT_LT(p.err.size(), 500u);
    }
}

TEST(CommandLine, VersionAndHelpAnswerOnStandardOutput) {
    const Parsed version = parse({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "tidytruck " + std::string(engine::gameVersion()) + "\n");
    EXPECT_EQ(version.err, "");
    const Parsed help = parse({"--help"});
    EXPECT_EQ(help.code, 0);
    // The line break and two spaces pin 2 and 4 to the start of an indented row, so a digit
    // elsewhere in the help does not count. 143 is 128 + 15, the number of SIGTERM.
    for (const char* part : {"--version", "Exit status:", "\n  2 ", "\n  4 ", "143 SIGTERM"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part << " in\n" << help.out;
}

TEST(CommandLine, AWholeNumberIsPlainDecimalInItsRange) {
    // The browser's query values go through the same reading (?scene=1e3 used to start scene 1).
    const struct {
        const char* text;
        std::uint64_t max;
        bool ok;
        // Looked at only when ok is true; the zeros in the refused rows are fillers.
        std::uint64_t value;
    } cases[] = {
        {"0", 1000, true, 0},
        {"007", 1000, true, 7},
        {"1000", 1000, true, 1000},
        {"1001", 1000, false, 0},
        {"-1", 1000, false, 0},
        {"+1", 1000, false, 0},
        {"1e3", 1000, false, 0},
        {"2147483648", 1000, false, 0},
        {"1.0", 1000, false, 0},
        {" 1", 1000, false, 0},
        {"1 ", 1000, false, 0},
        {"", 1000, false, 0},
        {"0x1", 1000, false, 0},
        {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, false, 0},
    };
    for (const auto& c : cases) {
        // A marker that no row expects as its result: a refused text must leave it untouched. For
        // 18446744073709551616, which is 2^64, neither a wrapped 0 nor a clamped maximum may be
        // stored.
        std::uint64_t value = 12345;
        const std::string why = app::wholeNumberProblem(c.text, 0, c.max, value);
        EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
        EXPECT_EQ(value, c.ok ? c.value : 12345u) << c.text;
        // The empty text has nothing to quote, so only its refusal is checked.
        if (!c.ok && *c.text) {
            EXPECT_NE(why.find(std::string("got \"") + c.text + "\""), std::string::npos) << why;
        }
    }
}
