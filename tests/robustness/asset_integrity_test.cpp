// The shipped assets: every file the scenes and the code name is there, and every SVG uses
// only what the rasteriser draws, with an explicit size it can allocate.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/headless_game.h"

namespace fs = std::filesystem;

namespace {

// Asset names found in the scene files and in the code are relative to this root, so a name is
// checked by joining it on.
const fs::path kAssets = HeadlessGame::shippedAssets();

// What the SVG rasteriser draws; everything else is dropped silently or breaks the picture.
const std::set<std::string> kDrawnElements = {
    "svg",      "g",       "path",           "rect",           "circle", "ellipse", "line",
    "polyline", "polygon", "linearGradient", "radialGradient", "stop",   "defs",    "style",
};
// Large rasters are allocated whole; the biggest shipped sprite is far below this.
constexpr double kMaxSide = 4096;

/// What is wrong with an SVG text for the rasteriser, one line per fault; empty when nothing is.
std::vector<std::string> svgFaults(const std::string& text) {
    // The check is one pass over the tags with a stack of open elements rather than a full XML
    // parse. Faults are appended in the order they are met, and SvgRuleTest relies on that because
    // it looks at the first one only.
    std::vector<std::string> faults;
    // Comments, the XML declaration and CDATA (inside <style>) hold no elements.
    const std::string body = std::regex_replace(
        text, std::regex(R"(<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<!\[CDATA\[[\s\S]*?\]\]>)"), std::string(""));
    // Comments and CDATA sections also begin with "<!", so this search is meaningful only after
    // they have been cut out above.
    if (body.find("<!") != std::string::npos) faults.push_back("a DOCTYPE or entity declaration");

    // The groups are the closing slash, the name with any prefix, the attributes and the
    // self-closing slash. The attributes match lazily so that the last slash lands in its own
    // group: <rect width="1"/> gives "rect", the width attribute and "/".
    const std::regex tag(R"(<(/?)([A-Za-z_][\w:.-]*)([^>]*?)(/?)>)");
    std::vector<std::string> open;
    bool sawRoot = false;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const std::string name = m[2];
        const bool closing = m[1] == "/", selfClosing = m[4] == "/";
        if (closing) {
            if (open.empty() || open.back() != name) {
                // Once the nesting is broken the stack no longer tells what is open, so going on
                // would only report follow-on faults. For <g><rect></g> the top is rect, and </g>
                // ends the check here.
                faults.push_back("</" + name + "> closes nothing open");
                return faults;
            }
            open.pop_back();
            continue;
        }
        // An undrawn element is still pushed below, so its children and its closing tag are
        // checked as usual.
        if (!kDrawnElements.count(name)) faults.push_back("<" + name + "> is not drawn");
        const std::string attrs = m[3];
        // The substring covers both href and xlink:href, and applies to drawn elements too, such
        // as a gradient that refers to another gradient.
        if (attrs.find("href") != std::string::npos) faults.push_back("<" + name + "> refers to another element");
        // Size and viewBox are asked of the first opening tag only, even when it is not <svg>.
        if (!sawRoot) {
            sawRoot = true;
            if (name != "svg") faults.push_back("the root is <" + name + ">, not <svg>");
            for (const char* side : {"width", "height"}) {
                std::smatch v;
                // The name must follow a space or the start, so stroke-width does not pass for
                // width. The closing quote must come right after the digits or px, so "100%" does
                // not match and counts as no numeric size.
                const std::regex attr(std::string(R"((?:^|\s))") + side + R"(\s*=\s*["']([0-9.]+)(px)?["'])");
                if (!std::regex_search(attrs, v, attr)) {
                    // Zero is refused and exactly 4096 is accepted.
                    faults.push_back(std::string("no explicit numeric ") + side + " on <svg>");
                } else if (const double d = std::stod(v[1]); !(d > 0 && d <= kMaxSide)) {
                    faults.push_back(std::string(side) + " " + v[1].str() + " is out of 1.." +
                                     std::to_string(static_cast<int>(kMaxSide)));
                }
            }
            if (attrs.find("viewBox") == std::string::npos) faults.push_back("no viewBox on <svg>");
        }
        // A self-closing element has no closing tag to pop it, so it must not go on the stack.
        if (!selfClosing) open.push_back(name);
    }
    if (!sawRoot) faults.push_back("no <svg> element");
    // Only the innermost open element is named: for <svg><g><rect/> the stack holds svg and g, and
    // the fault names <g>.
    if (!open.empty()) faults.push_back("<" + open.back() + "> is never closed (a truncated file?)");
    return faults;
}

// Each line brings its own leading newline, so the result can follow a failure message directly
// and adds nothing when there are no faults.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + l;
    return out;
}

/// Every string in a scene file that names a file of the asset tree.
void assetNames(const nlohmann::json& j, const std::string& path,
                std::vector<std::pair<std::string, std::string>>& out) {
    // Only values are tested, never object keys. The path grows with the recursion, so a string in
    // the third element of an array under key "a" of the root is reported as $.a[2].
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        static const std::regex asset(R"(^(sprites|sounds|fonts|scenes|config|scripts)/.+)");
        if (std::regex_match(s, asset)) out.emplace_back(path, s);
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) assetNames(j[i], path + "[" + std::to_string(i) + "]", out);
    } else if (j.is_object()) {
        for (const auto& [k, v] : j.items()) assetNames(v, path + "." + k, out);
    }
}

}  // namespace

TEST(SvgRuleTest, TellsEachKindOfFault) {
    struct Case {
        const char* svg;
        const char* fault;  // a part of the one fault expected, "" for none
    };
    const Case cases[] = {
        {R"(<?xml version="1.0"?><!-- <text> in a comment --><svg width="10" height="10" viewBox="0 0 10 10">)"
         R"(<defs><linearGradient id="a"><stop offset="0"/></linearGradient></defs><style><![CDATA[.a{fill:red}]]></style>)"
         R"(<g><rect width="1" height="1"/></g></svg>)",
         ""},
        {R"(<svg width="10" height="10" viewBox="0 0 10 10"><text>hi</text></svg>)", "<text> is not drawn"},
        {R"(<svg width="10" height="10" viewBox="0 0 10 10"><use xlink:href="#a"/></svg>)", "<use> is not drawn"},
        {R"(<svg width="10" height="10" viewBox="0 0 10 10"><clipPath id="c"/><mask id="m"/></svg>)", "<clipPath>"},
        {R"(<svg viewBox="0 0 10 10"><rect/></svg>)", "no explicit numeric width"},
        {R"(<svg width="100%" height="10" viewBox="0 0 10 10"><rect/></svg>)", "no explicit numeric width"},
        {R"(<svg width="100000" height="10" viewBox="0 0 10 10"><rect/></svg>)", "width 100000 is out of"},
        {R"(<svg width="10" height="10"><rect/></svg>)", "no viewBox"},
        {R"(<svg width="10" height="10" viewBox="0 0 10 10"><g><rect/>)", "is never closed"},
        {R"(<svg width="10" height="10" viewBox="0 0 10 10"><image href="x.png"/></svg>)", "<image> is not drawn"},
    };
    for (const Case& c : cases) {
        const auto faults = svgFaults(c.svg);
        if (*c.fault == '\0') {
            EXPECT_TRUE(faults.empty()) << c.svg << joined(faults);
        } else {
            // An assertion that stops the test is needed here, because front() on an empty vector
            // is undefined.
            ASSERT_FALSE(faults.empty()) << c.svg;
            EXPECT_NE(faults.front().find(c.fault), std::string::npos) << c.svg << joined(faults);
        }
    }
}

TEST(AssetIntegrityTest, EveryShippedSvgUsesOnlyWhatTheRasteriserDraws) {
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(kAssets)) {
        if (e.path().extension() != ".svg") continue;
        ++files;
        const auto faults = svgFaults(readFile(e.path()));
        EXPECT_TRUE(faults.empty()) << fs::relative(e.path(), kAssets).string() << joined(faults);
    }
    // Without this count, a tree holding no .svg file would pass the loop above unchecked.
    EXPECT_GT(files, 0) << "no SVG found under " << kAssets;
}

TEST(AssetIntegrityTest, EveryFileTheScenesNameIsThere) {
    // The build list names scene files relative to the scenes directory, while the names inside a
    // scene are relative to the asset root.
    const auto build = nlohmann::json::parse(readFile(kAssets / "scenes" / "build.json"));
    ASSERT_TRUE(build.is_array());
    for (const auto& scene : build) {
        const fs::path file = kAssets / "scenes" / scene.get<std::string>();
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        std::vector<std::pair<std::string, std::string>> names;
        assetNames(nlohmann::json::parse(readFile(file)), "$", names);
        // A scene that yields no names at all fails, since the loop below would then check
        // nothing.
        EXPECT_FALSE(names.empty()) << file;
        for (const auto& [path, name] : names)
            EXPECT_TRUE(fs::is_regular_file(kAssets / name)) << scene << " " << path << ": no file \"" << name << "\"";
    }
}

// A sprite is found only when its whole path stands in one string literal; a name put together at
// run time is not seen.
TEST(AssetIntegrityTest, EverySpriteTheCodeDrawsIsThere) {
    // The local ad networks draw their banner and cards from sprites no scene names.
    const std::regex literal(R"re("(sprites/[^"]+\.svg)")re");
    int found = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TT_SOURCE_DIR) / "src")) {
        if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
        // The text needs a named variable that outlives the loop below, because the regex iterator
        // and its matches point into it.
        const std::string text = readFile(e.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
            ++found;
            EXPECT_TRUE(fs::is_regular_file(kAssets / (*it)[1].str()))
                << fs::relative(e.path(), TT_SOURCE_DIR).string() << " draws missing " << (*it)[1];
        }
    }
    // No match at all would mean that the pattern no longer fits the sources, and the test would
    // otherwise pass without checking a file.
    EXPECT_GT(found, 0);
}
