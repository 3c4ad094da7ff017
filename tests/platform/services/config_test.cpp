/*
 * Checks how the text of a game configuration becomes a GameConfig, and how bad text is refused
 * with an engine::LoadError that names the file and the place in it. Typically one valid document
 * is built, a single key in it is changed and the text goes to parseGameConfig, so that a refusal
 * can be put down to that key. Error cases turn the exception into a string and compare its
 * beginning. The shipped configuration is loaded too and its values are passed on to buildUrl,
 * which holds the rules for links against the real data.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/services/config.h"
#include "platform/services/links.h"

using services::parseGameConfig;

namespace {

// A valid configuration with one key replaced (or removed, when `value` is null).
std::string configWith(const std::string& pointer, const nlohmann::json& value) {
    // The optional keys allowHttp, parentalGate and maxPixelDensity are left out on purpose: the
    // test of the defaults relies on their absence.
    nlohmann::json doc = {{"packageId", "com.quillomar.tidytruck"},
                          {"privacy", {{"scheme", "https"}, {"host", "quillomar.example.com"}}},
                          {"store", {{"scheme", "https"}, {"host", "play.example.com"}}},
                          {"ads", nlohmann::json::object()}};
    // An empty pointer returns the document unchanged, whatever `value` is.
    if (!pointer.empty()) {
        // Assigning through a pointer adds a key that is not there yet, which is how the cases get
        // unknown keys such as /store/port. Erasing has to go through the parent: for /store/host
        // the key "host" is erased from the object at /store. As null means removal, a JSON null
        // can't be set as a value here.
        const nlohmann::json::json_pointer p(pointer);
        if (value.is_null())
            doc[p.parent_pointer()].erase(p.back());
        else
            doc[p] = value;
    }
    return doc.dump();
}

// Gives the message of the LoadError, or a marker that no expected message begins with, so text
// accepted by mistake fails its case. An exception of another type is not caught and fails the
// test.
std::string errorOf(const std::string& text) {
    try {
        parseGameConfig(text, "game.json");
    } catch (const engine::LoadError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(GameConfig, TheShippedConfigurationLoadsAndMakesValidLinks) {
    const engine::DirectoryAssets assets(TT_SOURCE_DIR "/assets");
    const services::GameConfig c = services::loadGameConfig(assets);
    EXPECT_FALSE(c.packageId.empty());
    // buildUrl returns an empty string for a scheme, host or path it refuses, so a non-empty
    // result means the shipped values pass its checks.
    EXPECT_NE(services::buildUrl(c.privacy.scheme, c.privacy.host, "/privacy-policy.html"), "");
    EXPECT_NE(services::buildUrl(c.store.scheme, c.store.host, "/store/apps/details", {{"id", c.packageId}}), "");
    EXPECT_TRUE(nlohmann::json::parse(services::adsJson(c)).is_object());
}

TEST(GameConfig, ReadsEveryFieldAndKeepsTheAdsObjectForTheAdvertisingCode) {
    // The nested braces make the object {"quorrel": {"load": "fail"}}, a key the parser has to
    // carry through without knowing it.
    const auto c = parseGameConfig(configWith("/ads", {{"quorrel", {{"load", "fail"}}}}), "game.json");
    EXPECT_EQ(c.packageId, "com.quillomar.tidytruck");
    EXPECT_EQ(c.privacy.scheme, "https");
    EXPECT_EQ(c.privacy.host, "quillomar.example.com");
    EXPECT_EQ(c.store.host, "play.example.com");
    EXPECT_EQ(nlohmann::json::parse(services::adsJson(c)), nlohmann::json({{"quorrel", {{"load", "fail"}}}}));
    // The ads key may be missing, unlike packageId, privacy and store, and then reads as an empty
    // object.
    EXPECT_EQ(services::adsJson(parseGameConfig(configWith("/ads", nullptr), "game.json")), "{}");
}

TEST(GameConfig, AcceptsEveryPackageIdentifierOfAndroidsRule) {
    // The last identifier sits exactly on the length limit: 4 characters of "com." and 251 more
    // make 255. The refused cases below have one with 252, which makes 256.
    for (const std::string& id :
         {std::string("a.b"), std::string("Com.Tidy_Truck2.x_"), "com." + std::string(251, 'a')})
        EXPECT_EQ(errorOf(configWith("/packageId", id)), "(no error)") << id;
}

TEST(GameConfig, BadValuesAreRefusedNamingTheFileAndThePlace) {
    // Each message is only the beginning of the expected one, so a case can stop at the place when
    // the wording after it doesn't matter. The first two texts are written out by hand because
    // configWith can only produce a valid JSON object.
    const struct {
        std::string text, message;
    } cases[] = {
        {"{\"packageId\": ", "game.json: $: not valid JSON"},
        {"[]", "game.json: $: expected an object"},
        {configWith("/packageId", nullptr), "game.json: $.packageId: missing"},
        {configWith("/packageId", 7), "game.json: $.packageId: expected a string"},
        {configWith("/packageId", "tidytruck"), "game.json: $.packageId: \"tidytruck\" is not a package identifier"},
        {configWith("/packageId", "com.1st.game"), "game.json: $.packageId:"},
        // Each segment whole, ASCII only, at most 255 characters in all.
        {configWith("/packageId", "com..game"), "game.json: $.packageId:"},
        {configWith("/packageId", "com.game."), "game.json: $.packageId:"},
        {configWith("/packageId", ".com.game"), "game.json: $.packageId:"},
        {configWith("/packageId", "com.tidy-truck"), "game.json: $.packageId:"},
        {configWith("/packageId", "com.tidy\u00e9"), "game.json: $.packageId:"},
        {configWith("/packageId", "com." + std::string(252, 'a')), "game.json: $.packageId:"},
        {configWith("/privcy", "x"), "game.json: $.privcy: unknown key"},
        {configWith("/store", nullptr), "game.json: $.store: missing"},
        {configWith("/store", "https://play.example.com"), "game.json: $.store: expected an object"},
        {configWith("/store/port", 443), "game.json: $.store.port: unknown key"},
        {configWith("/store/host", nullptr), "game.json: $.store.host: missing"},
        {configWith("/store/host", "play.example.com/evil"), "game.json: $.store.host: \"play.example.com/evil\""},
        {configWith("/privacy/host", "$(id).example.com"), "game.json: $.privacy.host:"},
        {configWith("/privacy/scheme", "javascript:"), "game.json: $.privacy.scheme:"},
        {configWith("/ads", nlohmann::json::array()), "game.json: $.ads: expected an object"},
        // Links leave for web pages only: no other app's scheme, and plain http only on request.
        {configWith("/store/scheme", "market"), "game.json: $.store.scheme: \"market\" is not allowed"},
        {configWith("/privacy/scheme", "http"), "game.json: $.privacy.scheme: \"http\" is not allowed"},
        {configWith("/privacy/scheme", "file"), "game.json: $.privacy.scheme: \"file\" is not allowed"},
        {configWith("/allowHttp", "yes"), "game.json: $.allowHttp: expected true or false"},
        {configWith("/parentalGate", 1), "game.json: $.parentalGate: expected true or false"},
        {configWith("/maxPixelDensity", "2"), "game.json: $.maxPixelDensity: expected a number"},
        {configWith("/maxPixelDensity", 0.5), "game.json: $.maxPixelDensity: 0.5 is outside 1.0 to 8.0"},
        {configWith("/maxPixelDensity", 80), "game.json: $.maxPixelDensity: 80 is outside"},
    };
    for (const auto& c : cases) {
        const std::string got = errorOf(c.text);
        // With position 0, rfind can match only at the very start, so this is a test for a prefix:
        // a message that holds the text further on gives npos and fails.
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << "expected \"" << c.message << "...\", got \"" << got << "\"";
    }
}

TEST(GameConfig, HttpLinksOnlyWhenAskedForAndTheGateIsOnUnlessTurnedOff) {
    // Nothing is changed in the document here, so the three values checked next are the defaults
    // for absent keys.
    const auto plain = parseGameConfig(configWith("", nullptr), "game.json");
    EXPECT_FALSE(plain.allowHttp);
    EXPECT_TRUE(plain.parentalGate);
    EXPECT_EQ(plain.maxPixelDensity, 2);
    EXPECT_EQ(parseGameConfig(configWith("/maxPixelDensity", 1.5), "game.json").maxPixelDensity, 1.5);
    // configWith only edits and serialises, so the http scheme is not refused at this point. On
    // its own it would be, as the cases above show; allowHttp has to be in the document before it
    // is parsed.
    nlohmann::json doc = nlohmann::json::parse(configWith("/privacy/scheme", "http"));
    doc["allowHttp"] = true;
    doc["parentalGate"] = false;
    const auto c = parseGameConfig(doc.dump(), "game.json");
    EXPECT_EQ(c.privacy.scheme, "http");
    EXPECT_FALSE(c.parentalGate);
    doc["store"]["scheme"] = "ftp";  // allowHttp opens the door to http, not to anything else
    EXPECT_EQ(errorOf(doc.dump()).rfind("game.json: $.store.scheme: \"ftp\" is not allowed", 0), 0u);
}

// Both ways of loading have to report the failure with the same exception type: the one that takes
// a path and the one that looks through a DirectoryAssets.
TEST(GameConfig, AMissingFileIsALoadError) {
    EXPECT_THROW(services::loadGameConfigFile("/nonexistent/game.json"), engine::LoadError);
    const engine::DirectoryAssets empty(TT_SOURCE_DIR "/tests/fixtures");
    EXPECT_THROW(services::loadGameConfig(empty), engine::LoadError);
}
