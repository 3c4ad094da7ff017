/*
 * Checks that parseAdsConfig picks the "ads" object out of a whole configuration text, fills an
 * AdsConfig from it, and refuses bad values with a LoadError. The text is passed in directly, and
 * "game.json" is the name the errors must show.
 */
#include <gtest/gtest.h>

#include "platform/engine/errors.h"
#include "platform/services/ads_config.h"

using services::parseAdsConfig;

TEST(AdsConfigTest, ReadsEveryBehaviourAndKeepsDefaultsForWhatIsLeftOut) {
    const auto c = parseAdsConfig(R"({"other": 1, "ads": {
        "vistraGameId": "1234567", "cardSeconds": 2.5,
        "nimbal": {"interstitial": {"loads": false, "failMessage": "Network error"}, "rewardAmount": 5},
        "vistra": {"supported": false, "showResult": "skipped"}}})",
                                  "game.json");
    EXPECT_EQ(c.vistraGameId, "1234567");
    EXPECT_FLOAT_EQ(c.cardSeconds, 2.5f);
    EXPECT_FALSE(c.nimbalInterstitial.loads);
    EXPECT_EQ(c.nimbalInterstitial.failMessage, "Network error");
    EXPECT_DOUBLE_EQ(c.rewardAmount, 5);
    EXPECT_FALSE(c.vistraSupported);
    // The word in the JSON is stored as a number: "skipped" becomes 1.
    EXPECT_EQ(c.vistraShowResult, 1);
    EXPECT_TRUE(c.nimbalBanner.loads);
    EXPECT_TRUE(c.quorrel.loads);

    const auto none = parseAdsConfig(R"({"links": {}})", "game.json");
    // Compared with a default-constructed AdsConfig, so the test still holds if the default id
    // changes.
    EXPECT_EQ(none.vistraGameId, services::AdsConfig{}.vistraGameId);
}

TEST(AdsConfigTest, RefusesBadValuesNamingThePath) {
    struct Case {
        const char* json;
        const char* path;
    };
    // An id has to be a string of digits, and six are too few. A misspelt key such as "load" is an
    // error too, and text that isn't JSON is reported at the root, "$".
    const Case cases[] = {
        {R"({"ads": {"vistraGameId": "123456"}})", "$.ads.vistraGameId"},
        {R"({"ads": {"vistraGameId": "12345a7"}})", "$.ads.vistraGameId"},
        {R"({"ads": {"vistraGameId": 1234567}})", "$.ads.vistraGameId"},
        {R"({"ads": {"cardSeconds": -1}})", "$.ads.cardSeconds"},
        {R"({"ads": {"nimbal": {"interstitial": {"load": true}}}})", "$.ads.nimbal.interstitial.load"},
        {R"({"ads": {"vistra": {"showResult": "great"}}})", "$.ads.vistra.showResult"},
        {R"({"ads": {"quorrel": {"loads": "yes"}}})", "$.ads.quorrel.loads"},
        {R"({"ads": []})", "$.ads"},
        {R"({"ads": )", "$"},
    };
    for (const Case& c : cases) {
        try {
            parseAdsConfig(c.json, "game.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const engine::LoadError& e) {
            // The colon after the path marks its end, so an error at $.ads.cardSeconds can't pass
            // for one at $.ads.
            EXPECT_NE(std::string(e.what()).find(std::string("game.json: ") + c.path + ":"), std::string::npos)
                << e.what();
        }
    }
}
