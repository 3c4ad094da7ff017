/*
 * Reads the game's configuration from text, an asset or a file into a GameConfig; the three
 * loaders differ only in where the JSON comes from and which name errors carry. One function then
 * checks the top-level keys and fills the fields, throwing a LoadError at the first problem. The
 * "ads" object is only checked to be an object and kept as parsed JSON, so its contents are
 * validated later, when the advertising code reads it.
 */
#include "platform/services/config.h"

#include <nlohmann/json.hpp>

#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/engine/json_input.h"
#include "platform/engine/text.h"
#include "platform/services/ads_object.h"
#include "platform/services/links.h"

namespace services {

using nlohmann::json;

namespace {

[[noreturn]] void fail(std::string_view file, const std::string& path, const std::string& why) {
    throw engine::LoadError(std::string(file) + ": " + path + ": " + why);
}

// Only the keys listed may appear, so a misspelt key is reported instead of silently ignored.
void requireKeys(const json& obj, std::string_view file, const std::string& path,
                 std::initializer_list<std::string_view> keys) {
    // Comes first because `items()` on a plain value would still iterate, and the lookups after
    // this call rely on having an object.
    if (!obj.is_object()) fail(file, path, "expected an object");
    for (const auto& [key, value] : obj.items()) {
        bool known = false;
        for (auto k : keys) known = known || key == k;
        if (!known) fail(file, path + "." + engine::jsonPathKey(key), "unknown key");
    }
}

// For required keys: absence is an error. An empty string passes here, so any rule on the content
// is the caller's.
std::string stringAt(const json& obj, std::string_view file, const std::string& path, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end()) fail(file, path + "." + key, "missing");
    if (!it->is_string()) fail(file, path + "." + key, "expected a string");
    return it->get<std::string>();
}

// Only a missing key gives `absent`; a key present with null is refused like any other wrong type.
bool boolAt(const json& obj, std::string_view file, const std::string& path, const char* key, bool absent) {
    const auto it = obj.find(key);
    if (it == obj.end()) return absent;
    if (!it->is_boolean()) fail(file, path + "." + key, "expected true or false");
    return it->get<bool>();
}

// Both bounds are inclusive, and `absent` is returned without being checked against them.
double numberAt(const json& obj, std::string_view file, const std::string& path, const char* key, double absent,
                double low, double high) {
    const auto it = obj.find(key);
    if (it == obj.end()) return absent;
    if (!it->is_number()) fail(file, path + "." + key, "expected a number");
    const double v = it->get<double>();
    // Written as a negated "inside" test so that NaN, which fails every comparison, would be
    // refused too.
    if (!(v >= low && v <= high))
        fail(file, path + "." + key, it->dump() + " is outside " + json(low).dump() + " to " + json(high).dump());
    return v;
}

// Checks run from shape to meaning: the keys, both strings, the form of the scheme, whether it is
// permitted, then the host. The first failure decides the message.
LinkTarget linkTargetAt(const json& doc, std::string_view file, const char* key, bool allowHttp) {
    const std::string path = std::string("$.") + key;
    const auto it = doc.find(key);
    if (it == doc.end()) fail(file, path, "missing");
    requireKeys(*it, file, path, {"scheme", "host"});
    // Braces evaluate left to right, so when both are missing it is "scheme" that gets reported.
    LinkTarget t{stringAt(*it, file, path, "scheme"), stringAt(*it, file, path, "host")};
    if (!isValidScheme(t.scheme))
        fail(file, path + ".scheme", engine::quoted(t.scheme) + " is not a lower-case URL scheme such as \"https\"");
    // The system hands any other scheme to whatever app claims it (a dialer, a shop, a file
    // manager): a link out of a children's game goes to a web page and nowhere else.
    if (t.scheme != "https" && !(allowHttp && t.scheme == "http"))
        fail(file, path + ".scheme",
             engine::quoted(t.scheme) +
                 " is not allowed: links open \"https\" pages (\"http\" only with \"allowHttp\": true)");
    if (!isValidHost(t.host))
        fail(file, path + ".host", engine::quoted(t.host) + " is not a plain host name such as \"example.org\"");
    return t;
}

// For "com.example.game" the outer loop starts segments at 0, 4 and 12, counts three and accepts
// at the end of the string. "com" alone ends with one segment and is refused.
bool isPackageId(const std::string& id) {
    // Android's rule: two or more dot-separated segments, each a letter then letters, digits or
    // "_" (ASCII only). Read by hand: std::regex was a tenth of the browser's start before the
    // first scene, and much of the program's size.
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto rest = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; };
    if (id.size() > 255) return false;
    int segments = 0;
    for (std::size_t i = 0;; ++i) {  // i: the start of a segment
        // The bounds test also catches an empty id and a trailing dot, while the letter test
        // catches "a..b" and segments such as "1x".
        if (i >= id.size() || !letter(id[i])) return false;
        // The increment comes first, stepping over the letter just checked; the loop leaves `i` on
        // the first character that cannot continue the segment, or at the end.
        while (++i < id.size() && rest(id[i])) {
        }
        ++segments;
        if (i == id.size()) return segments >= 2;
        // Only a dot may separate segments; the loop's own increment then steps past it to the
        // next start.
        if (id[i] != '.') return false;
    }
}

}  // namespace

namespace {

// Required are "packageId", "privacy" and "store"; the other keys may be left out.
GameConfig readGameConfig(const json& doc, std::string_view file) {
    requireKeys(doc, file, "$",
                {"packageId", "privacy", "store", "allowHttp", "parentalGate", "ads", "maxPixelDensity"});
    GameConfig c;
    c.packageId = stringAt(doc, file, "$", "packageId");
    if (!isPackageId(c.packageId))
        fail(file, "$.packageId",
             engine::quoted(c.packageId) + " is not a package identifier such as \"com.example.game\"");
    // Must be read before the two links, which take it as permission for "http".
    c.allowHttp = boolAt(doc, file, "$", "allowHttp", false);
    c.parentalGate = boolAt(doc, file, "$", "parentalGate", true);
    // Defaults to 2 and accepts 1 to 8, so 8.5 is refused.
    c.maxPixelDensity = numberAt(doc, file, "$", "maxPixelDensity", 2, 1, 8);
    c.privacy = linkTargetAt(doc, file, "privacy", c.allowHttp);
    c.store = linkTargetAt(doc, file, "store", c.allowHttp);
    if (const auto ads = doc.find("ads"); ads != doc.end()) {
        if (!ads->is_object()) fail(file, "$.ads", "expected an object");
        // Copies the object, so it outlives `doc`; copies of the GameConfig share this one
        // immutable value.
        c.ads = std::make_shared<const AdsObject>(AdsObject{*ads});
    }
    return c;
}

}  // namespace

// Without an "ads" object the pointer is null, and an empty object stands in for it.
std::string adsJson(const GameConfig& config) { return config.ads ? config.ads->value.dump() : "{}"; }

GameConfig parseGameConfig(std::string_view text, std::string_view file) {
    return readGameConfig(engine::parseJsonInput(text, file), file);
}

GameConfig loadGameConfig(const engine::Assets& assets) {
    return readGameConfig(engine::readJsonAsset(assets, kGameConfigAsset, engine::FileKind::Config), kGameConfigAsset);
}

GameConfig loadGameConfigFile(const std::string& path) {
    return readGameConfig(engine::readJsonFile(path, engine::FileKind::Config), path);
}

}  // namespace services
