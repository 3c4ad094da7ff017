/*
 * Loads the game's text tables, picks the language to load and looks texts up by key. A start can
 * take the shipped codes from the language list, match the desktop's locale settings against them,
 * and load the chosen code. Loading reads English first and lays the other language over it in the
 * same map, which is how missing translations fall back to English. Bad input files stop the load
 * with a LoadError that names the file and the JSON path, while a missing key at lookup only logs
 * a warning.
 */
#include "platform/engine/texts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/engine/json_input.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr const char* kList = "lang/languages.json";

/// A code is a language tag of letters, digits and dashes: it names a file under lang/.
bool plainCode(std::string_view code) {
    // Dots and slashes are refused, so the path that load builds from a code stays directly under
    // lang/.
    return !code.empty() && code.size() <= 16 && std::all_of(code.begin(), code.end(), [](unsigned char c) {
        return std::islower(c) || std::isdigit(c) || c == '-';
    });
}

/// Reads the table `file` into `texts`; keys not in `known` (when given) are refused.
std::string readTable(const Assets& assets, const std::string& file,
                      std::map<std::string, std::string, std::less<>>& texts, bool onlyKnown) {
    const json doc = readJsonAsset(assets, file, FileKind::Texts);
    if (!doc.is_object()) throw LoadError(file + ": $: expected an object with \"language\" and \"texts\"");
    // An unknown key is an error, so a misspelt "texts" is reported by its own name.
    for (const auto& [k, v] : doc.items())
        if (k != "language" && k != "texts" && k != "comment")
            throw LoadError(file + ": $." + jsonPathKey(k) + ": unknown key (expected language, texts, comment)");
    // The contains test has to come first: indexing a const json object with a key it lacks is
    // undefined.
    if (!doc.contains("language") || !doc["language"].is_string() || doc["language"].get<std::string>().empty())
        throw LoadError(file + ": $.language: expected the language's own name");
    if (!doc.contains("texts") || !doc["texts"].is_object())
        throw LoadError(file + ": $.texts: expected an object of KEY: TEXT");
    for (const auto& [k, v] : doc["texts"].items()) {
        const std::string where = file + ": $.texts." + jsonPathKey(k);
        if (!v.is_string()) throw LoadError(where + ": expected a text");
        // `texts` must already hold English here, as it serves as the list of permitted keys.
        if (onlyKnown && texts.find(k) == texts.end()) throw LoadError(where + ": no such key in lang/en.json");
        texts[k] = v.get<std::string>();
    }
    return doc["language"].get<std::string>();
}

std::string lowered(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for a negative char, which a byte
    // above 0x7F can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::vector<std::string> Texts::shipped(const Assets& assets) {
    // An asset root with no tables (a test's own) has English only, every key shown as itself.
    if (!assets.exists(kList)) return {"en"};
    const json doc = readJsonAsset(assets, kList, FileKind::Texts);
    // English must lead because it is the base table that load lays the others over.
    if (!doc.is_array() || doc.empty() || doc[0] != "en")
        throw LoadError(std::string(kList) + ": $: expected an array of language codes, \"en\" first");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        if (!doc[i].is_string() || !plainCode(doc[i].get<std::string>()))
            throw LoadError(std::string(kList) + ": $[" + std::to_string(i) +
                            "]: expected a language code (lower-case letters, digits, dashes)");
        out.push_back(doc[i].get<std::string>());
    }
    return out;
}

Texts Texts::load(const Assets& assets, std::string_view language) { return load(assets, language, shipped(assets)); }

Texts Texts::load(const Assets& assets, std::string_view language, const std::vector<std::string>& codes) {
    // Checked before any path is built from `language`, so an unlisted code never becomes a file
    // name.
    if (std::find(codes.begin(), codes.end(), language) == codes.end()) {
        std::string list;
        for (const std::string& c : codes) list += (list.empty() ? "" : " ") + c;
        throw LoadError("no texts for the language " + quoted(language) + " (shipped: " + list + ")");
    }
    Texts t;
    // With no list the result keeps its defaults: language "en", an empty name and an empty table.
    if (!assets.exists(kList)) return t;
    t.m_name = readTable(assets, "lang/en.json", t.m_texts, false);
    t.m_language = std::string(language);
    // The second read replaces the texts it has and also the language name that the English table
    // gave.
    if (language != "en") t.m_name = readTable(assets, "lang/" + t.m_language + ".json", t.m_texts, true);
    return t;
}

std::string Texts::match(const std::string& preference, const std::vector<std::string>& shipped) {
    auto isShipped = [&](const std::string& c) {
        return std::find(shipped.begin(), shipped.end(), c) != shipped.end();
    };
    // "pt_BR.UTF-8@euro" -> "pt-br", then "pt".
    std::string tag = lowered(preference.substr(0, preference.find_first_of(".@")));
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty() || tag == "c" || tag == "posix") return "";
    if (isShipped(tag)) return tag;
    // Only the preference is shortened, not the shipped codes: "pt-br" is served by a shipped
    // "pt", but "pt" is not served by a shipped "pt-br".
    const std::string base = tag.substr(0, tag.find('-'));
    return isShipped(base) ? base : "";
}

std::string Texts::choose(const std::vector<std::string>& preferred, const std::vector<std::string>& shipped) {
    for (const std::string& p : preferred)
        if (std::string m = match(p, shipped); !m.empty()) return m;
    return "en";
}

std::vector<std::string> Texts::systemPreferences() {
    std::string locale;
    // A variable that is set but empty counts as unset, so the next one is tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            locale = v;
            break;
        }
    const std::string tag = locale.substr(0, locale.find_first_of(".@"));
    // Tested before LANGUAGE is read, so "C.UTF-8" gives no preferences even when LANGUAGE names
    // some.
    if (tag.empty() || tag == "C" || tag == "POSIX") return {};
    std::vector<std::string> out;
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        const std::string l = list;
        for (std::size_t start = 0; start <= l.size();) {
            // Without a further colon, find gives npos and min turns it into the end of the list.
            // "de::fr" yields "de" and "fr"; the empty part is passed over.
            const std::size_t end = std::min(l.find(':', start), l.size());
            if (end > start) out.push_back(l.substr(start, end - start));
            start = end + 1;
        }
    }
    // Kept with its encoding suffix, which match strips.
    out.push_back(locale);
    return out;
}

std::string Texts::get(std::string_view key) const {
    const auto it = m_texts.find(key);
    if (it != m_texts.end()) return it->second;
    log::warning("TEXT: [" + std::string(key) + "] not in lang/en.json: shown as its key");
    return std::string(key);
}

std::string Texts::format(std::string_view key, const std::vector<std::string>& args) const {
    std::string text = get(key);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "{" + std::to_string(i + 1) + "}";
        // Replaces the first occurrence of each mark; an argument whose mark is not in the text is
        // dropped.
        if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), args[i]);
    }
    return text;
}

}  // namespace engine
