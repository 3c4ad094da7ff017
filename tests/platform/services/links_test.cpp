/*
 * Covers the way of a link from its parts to the platform: percentEncode escapes text, buildUrl
 * checks the parts and joins them, and SystemLinks checks the finished address again before its
 * callback gets it. A refusal shows as an empty string or false, and the tests count log entries
 * to see that it is reported the right number of times. The log is one instance shared by the
 * whole process, so the fixture empties it before a test that counts.
 */
#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/services/links.h"

using services::buildUrl;
using services::percentEncode;

namespace {

/// Clears the log and keeps the expected errors off the console.
class LinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().clear();
        engine::Log::instance().setEcho(false);
    }
    // The echo setting belongs to the shared log and would otherwise stay off for later tests in
    // the same process.
    void TearDown() override { engine::Log::instance().setEcho(true); }
    // Counts the entries of exactly this level since the last clear; higher or lower levels are
    // not included.
    static std::size_t count(engine::LogLevel level) {
        std::size_t n = 0;
        for (const auto& e : engine::Log::instance().entries()) n += e.level == level;
        return n;
    }
};

}  // namespace

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    const struct {
        // Strings rather than char pointers, because the last case contains a zero byte: it is
        // built with an explicit length of 3, without which it would end before its first
        // character.
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"com.quillomar.tidytruck", "com.quillomar.tidytruck"},
        {"a b", "a%20b"},
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"/?#%", "%2F%3F%23%25"},
        {"'$(x)`;", "%27%24%28x%29%60%3B"},
        {"\xc3\xa9", "%C3%A9"},  // UTF-8 bytes, upper-case hex
        {std::string("\0\n\xff", 3), "%00%0A%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncode(c.in), c.out) << c.in;
}

TEST_F(LinksTest, BuildsAddressesFromCheckedSchemeAndHost) {
    EXPECT_EQ(buildUrl("https", "quillomar.example.com", "/privacy-policy.html"),
              "https://quillomar.example.com/privacy-policy.html");
    EXPECT_EQ(buildUrl("https", "play.example.com", "/store/apps/developer", {{"id", "Quillomar"}}),
              "https://play.example.com/store/apps/developer?id=Quillomar");
    // Names in the query are escaped like values, so "q r" becomes q%20r and the & and = inside a
    // value can't start another parameter. The empty path is accepted here.
    EXPECT_EQ(buildUrl("market", "details", "", {{"id", "com.quillomar.tidytruck"}, {"q r", "a b&c=d"}}),
              "market://details?id=com.quillomar.tidytruck&q%20r=a%20b%26c%3Dd");
    // Slashes in a path stay as separators, but a question mark becomes %3F, so a path can't open
    // a query of its own.
    EXPECT_EQ(buildUrl("http", "localhost", "/a b/c?/"), "http://localhost/a%20b/c%3F/");
    EXPECT_EQ(buildUrl("https", "xn--bcher-kva.Example.ORG", "/"), "https://xn--bcher-kva.Example.ORG/");
    EXPECT_EQ(count(engine::LogLevel::Error), 0u);
}

TEST_F(LinksTest, RefusesASchemeHostOrPathOutsideThePatterns) {
    const struct {
        const char *scheme, *host, *path;
    } cases[] = {
        {"", "example.org", "/"},
        {"HTTPS", "example.org", "/"},
        {"https:", "example.org", "/"},
        {"java script", "example.org", "/"},
        {"1http", "example.org", "/"},
        {"https", "", "/"},
        {"https", "example.org:8080", "/"},
        {"https", "user@example.org", "/"},
        {"https", "example.org/evil", "/"},
        {"https", "example.org?x=1", "/"},
        {"https", "a..b", "/"},
        {"https", "example.org.", "/"},
        {"https", "-example.org", "/"},
        {"https", "example-.org", "/"},
        {"https", "ex ample.org", "/"},
        {"https", "ex'ample.org", "/"},
        {"https", "exa$(id)mple.org", "/"},
        {"https", "xn--bcher-kva.example.org", "privacy.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " | " + c.host + " | " + c.path);
        // Cleared for each case, so the count below shows that this one refusal logged exactly one
        // error.
        engine::Log::instance().clear();
        EXPECT_EQ(buildUrl(c.scheme, c.host, c.path, {{"id", "x"}}), "");
        EXPECT_EQ(count(engine::LogLevel::Error), 1u);
    }
    // A host label may have up to 63 characters, the limit in DNS; one more is refused.
    const std::string label63(63, 'a'), label64(64, 'a');
    EXPECT_NE(buildUrl("https", label63 + ".org", "/"), "");
    EXPECT_EQ(buildUrl("https", label64 + ".org", "/"), "");
}

TEST_F(LinksTest, SystemLinksPassOnlyUrlCharactersToThePlatform) {
    std::vector<std::string> handed;
    bool accept = true;
    // The callback stands in for the platform: it notes what reaches it and answers with the
    // current value of `accept`, captured by reference so that the test can switch it to failure
    // later.
    services::SystemLinks links([&](const std::string& url) {
        handed.push_back(url);
        return accept;
    });
    // The space and the apostrophe arrive as %20 and %27, so an address from buildUrl passes the
    // character check that refuses both in raw form below.
    const std::string good = buildUrl("https", "play.example.com", "/store/apps/details", {{"id", "a b'c"}});
    EXPECT_TRUE(links.open(good));
    EXPECT_FALSE(links.open(""));  // a refused buildUrl: nothing to open, nothing more to say
    for (const char* bad : {"https://x.org/'$(reboot)'", "https://x.org/a b", "https://x.org/\n", "https://x.org/`id`",
                            "https://x.org/\"", "https://x.org/!x"})
        EXPECT_FALSE(links.open(bad));
    EXPECT_EQ(handed, std::vector<std::string>{good});
    // One error for each of the six bad addresses; the empty one adds none, since buildUrl has
    // already logged its refusal.
    EXPECT_EQ(count(engine::LogLevel::Error), 6u);

    accept = false;
    EXPECT_FALSE(links.open(good));
    // The second entry shows that the address did reach the platform, so the false comes from its
    // answer and not from the character check.
    EXPECT_EQ(handed.size(), 2u);
    EXPECT_EQ(count(engine::LogLevel::Warning), 1u) << "the platform's failure is logged";
}

// Repeated addresses are kept and nothing is sorted: 2, 1, 2 comes back as 2, 1, 2. The empty
// address is refused and leaves no entry.
TEST(RecordingLinks, KeepsEveryAddressInOrder) {
    services::RecordingLinks links;
    links.open("https://b.example/2");
    EXPECT_FALSE(links.open(""));
    links.open("https://a.example/1");
    links.open("https://b.example/2");
    EXPECT_EQ(links.opened(),
              (std::vector<std::string>{"https://b.example/2", "https://a.example/1", "https://b.example/2"}));
}
