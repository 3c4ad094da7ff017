// The language tables: which shipped language a locale or a browser's preference gets, a
// language read over English, bad tables refused with the file and the key named, and the
// shipped tables complete in every language.

#include "platform/engine/texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// A list of its own for the matching tests, not the one in the assets. It has both pt and pt-br,
// so an exact regional match can be told from a fall back to the base language.
const std::vector<std::string> kShipped = {"en", "de", "fr", "pt", "pt-br"};

/// An asset root with the given tables (file name -> JSON text) under lang/.
struct Tables {
    ScratchFolder folder{"tt-texts"};
    // A file left out of the list does not exist in the folder, which is how a test gets a table
    // that cannot be read.
    explicit Tables(const std::vector<std::pair<std::string, std::string>>& files) {
        fs::create_directories(folder.path() / "lang");
        // The temporary stream closes at the end of the statement, so each file is complete on
        // disk before anything loads it.
        for (const auto& [name, text] : files) std::ofstream(folder.path() / "lang" / name) << text;
    }
    engine::DirectoryAssets assets() const { return engine::DirectoryAssets(folder.path().string()); }
};

// The German table used below leaves out c, which makes that key the one that must come from here.
const char* kEnglish = R"({"language": "English", "texts": {"a": "Hello", "b": "Tap {1}, {2}, {3}", "c": "Bye"}})";

// Gives an empty string when the load succeeds, so a search for the expected message then fails.
// Exceptions of another type pass through and fail the test.
std::string loadError(const Tables& t, const std::string& language) {
    try {
        engine::Texts::load(t.assets(), language);
    } catch (const engine::LoadError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Texts, ALocaleOrABrowsersTagGetsItsLanguageElseEnglish) {
    const struct {
        std::vector<std::string> preferred;
        std::string chosen;
    } cases[] = {
        {{"de_DE.UTF-8"}, "de"}, {{"de_AT@euro"}, "de"},
        {{"FR-ca"}, "fr"},       {{"pt-BR"}, "pt-br"},
        {{"pt_PT.UTF-8"}, "pt"}, {{"C", "fr"}, "fr"},
        {{"POSIX"}, "en"},       {{"ja-JP", "xx", ""}, "en"},
        {{"ja-JP", "de"}, "de"}, {{}, "en"},
    };
    // Preferences are tried in order and letter case does not matter. For de_AT@euro there is no
    // Austrian table, so the base language de is chosen; C names no language, so the fr after it
    // wins; with nothing left to try the result is en.
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& p : c.preferred) shown += p + " ";
        EXPECT_EQ(engine::Texts::choose(c.preferred, kShipped), c.chosen) << shown;
    }
    // match reports that nothing fits with an empty string; falling back to English is left to
    // choose.
    EXPECT_EQ(engine::Texts::match("ja", kShipped), "");
}

// The environment belongs to the whole process, so the four variables are saved first and put back
// at the end. The checks are EXPECT, which go on after a failure, so the restoring lines are still
// reached.
TEST(Texts, TheSystemsPreferencesFollowGettextsOrder) {
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names)
        if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    auto set = [&](const char* language, const char* all, const char* messages, const char* lang) {
        // Must keep the order of names, as the loop pairs the two arrays by index. A null pointer
        // unsets the variable, while an empty string leaves it set but empty.
        const char* values[] = {language, all, messages, lang};
        for (int i = 0; i < 4; ++i)
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
    };
    using V = std::vector<std::string>;
    set(nullptr, nullptr, nullptr, "de_DE.UTF-8");
    EXPECT_EQ(engine::Texts::systemPreferences(), V{"de_DE.UTF-8"});
    set(nullptr, "fr_FR.UTF-8", "it_IT", "de_DE.UTF-8");
    // LC_ALL hides both LC_MESSAGES and LANG.
    EXPECT_EQ(engine::Texts::systemPreferences(), V{"fr_FR.UTF-8"});
    set(nullptr, "", "it_IT", "de_DE.UTF-8");
    // An empty LC_ALL counts as not set, so LC_MESSAGES is next in line.
    EXPECT_EQ(engine::Texts::systemPreferences(), V{"it_IT"});
    set("nl:pt_BR", nullptr, nullptr, "de_DE.UTF-8");
    // LANGUAGE is a list split at the colons, and the locale follows as the last choice. The extra
    // parentheses keep the macro from splitting its arguments at the commas in the braces.
    EXPECT_EQ(engine::Texts::systemPreferences(), (V{"nl", "pt_BR", "de_DE.UTF-8"}));
    // Under the C locale gettext shows no translation, LANGUAGE or not.
    set("nl", nullptr, nullptr, "C.UTF-8");
    EXPECT_EQ(engine::Texts::systemPreferences(), V{});
    set(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(engine::Texts::systemPreferences(), V{});
    // Unset first, because a variable that did not exist before has no saved value to overwrite
    // the test's.
    for (const char* n : names) unsetenv(n);
    for (const auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
}

TEST(Texts, ALanguageIsReadOverEnglishAndFillsItsMarks) {
    const Tables t({{"languages.json", R"(["en", "de"])"},
                    {"en.json", kEnglish},
                    {"de.json", R"({"language": "Deutsch", "texts": {"a": "Hallo", "b": "Tippe {1}, {2}, {3}"}})"}});
    const engine::Texts de = engine::Texts::load(t.assets(), "de");
    EXPECT_EQ(de.language(), "de");
    EXPECT_EQ(de.languageName(), "Deutsch");
    EXPECT_EQ(de.get("a"), "Hallo");
    EXPECT_EQ(de.get("c"), "Bye");  // not translated yet: English
    // The first value goes to {1}, the second to {2} and the third to {3}.
    EXPECT_EQ(de.format("b", {"neun", "vier", "sieben"}), "Tippe neun, vier, sieben");
    // An unknown key comes back as its own text.
    EXPECT_EQ(de.get("nothing"), "nothing");
    EXPECT_EQ(engine::Texts::load(t.assets(), "en").get("a"), "Hello");
    EXPECT_EQ(engine::Texts::shipped(t.assets()), (std::vector<std::string>{"en", "de"}));
}

TEST(Texts, ABadTableIsRefusedWithTheFileAndTheKeyNamed) {
    const struct {
        std::string de, message;
    } cases[] = {
        {R"({"language": "Deutsch", "texts": {"zz": "Hallo"}})",
         "lang/de.json: $.texts.zz: no such key in lang/en.json"},
        {R"({"language": "Deutsch", "texts": {"a": 5}})", "lang/de.json: $.texts.a: expected a text"},
        {R"({"texts": {}})", "lang/de.json: $.language: expected the language's own name"},
        {R"({"language": "Deutsch", "text": {}})", "lang/de.json: $.text: unknown key"},
        {R"({"language": "Deutsch", "texts": {"a": "Hallo")", "lang/de.json: $: not valid JSON"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case; only the German table is bad, so the error must name that
        // file.
        const Tables t({{"languages.json", R"(["en", "de"])"}, {"en.json", kEnglish}, {"de.json", c.de}});
        const std::string why = loadError(t, "de");
        EXPECT_NE(why.find(c.message), std::string::npos) << c.de << " -> " << why;
    }
    const Tables t({{"languages.json", R"(["en", "de"])"}, {"en.json", kEnglish}});
    // Two different reasons: fr is not in the list of languages, while de is listed but has no
    // file.
    EXPECT_NE(loadError(t, "fr").find("no texts for the language \"fr\" (shipped: en de)"), std::string::npos);
    EXPECT_NE(loadError(t, "de").find("lang/de.json: cannot read the file"), std::string::npos);
    // The list does not start with en and has an entry that is no language code. It is refused
    // even when en is asked for, whose own table is good.
    const Tables list({{"languages.json", R"(["de", "../x"])"}, {"en.json", kEnglish}});
    EXPECT_NE(loadError(list, "en").find("lang/languages.json: $: expected an array of language codes, \"en\" first"),
              std::string::npos);
}

// The shipped tables: each language has every English key (none falls back to English
// unnoticed) and keeps the English text's marks {1}, {2}, {3}.
TEST(Texts, EveryShippedLanguageHasEveryTextWithItsMarks) {
    const engine::DirectoryAssets assets(std::string(TT_SOURCE_DIR) + "/assets");
    const std::vector<std::string> languages = engine::Texts::shipped(assets);
    // Compares the order too, so adding or moving a language in the assets needs the same change
    // here.
    EXPECT_EQ(languages, (std::vector<std::string>{"en", "de", "fr", "es", "pt", "it", "nl", "pl", "tr"}));
    const std::regex mark(R"(\{\d\})");
    // Lists the marks in the order they stand, so Tap {1}, {2} gives {1} then {2}. A translation
    // that swaps two marks therefore fails, not just one that loses a mark. The pattern takes a
    // single digit.
    auto marks = [&](const std::string& s) {
        std::vector<std::string> out;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), mark); it != std::sregex_iterator(); ++it)
            out.push_back(it->str());
        return out;
    };
    const engine::Texts english = engine::Texts::load(assets, "en");
    for (const std::string& language : languages) {
        // Read straight from the JSON, because Texts fills a missing key from English and would
        // hide the gap.
        const nlohmann::json own =
            nlohmann::json::parse(readFile(std::string(TT_SOURCE_DIR) + "/assets/lang/" + language + ".json"))["texts"];
        const engine::Texts texts = engine::Texts::load(assets, language);
        for (const auto& [key, en] : english.all()) {
            SCOPED_TRACE(language + " " + key);
            EXPECT_TRUE(own.contains(key)) << "not translated";
            const std::string text = texts.get(key);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(marks(text), marks(en));
            EXPECT_EQ(text.find("  "), std::string::npos);
        }
    }
}
