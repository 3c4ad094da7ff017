#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets;

/// Every word the game shows, in one language. A language is one table a translator edits,
/// `lang/<code>.json` under the asset root: {"language": "Deutsch", "texts": {KEY: TEXT, ...}}.
/// `lang/en.json` holds every key in English; another language's table is read over it, so a
/// key it lacks shows in English. `lang/languages.json` lists the shipped codes; an asset root
/// without it has English only, with no table (every key shows as itself).
class Texts {
public:
    /// The table of `language` (a shipped code) over English; throws LoadError naming the file
    /// for a bad table, a key English does not have, or a code that is not shipped.
    static Texts load(const Assets& assets, std::string_view language);
    /// The same with the shipped codes already read (`shipped`), so that a start that chose
    /// its language from them does not read the list twice.
    static Texts load(const Assets& assets, std::string_view language, const std::vector<std::string>& shipped);
    /// The shipped language codes, English first; throws LoadError for a bad list.
    static std::vector<std::string> shipped(const Assets& assets);
    /// The shipped language that serves one preference, as `choose` reads it, or "".
    static std::string match(const std::string& preference, const std::vector<std::string>& shipped);
    /// The first of `preferred` that a shipped language serves, or "en". Each preference is a
    /// locale or a language tag ("de_DE.UTF-8", "pt-BR", "fr", "C"): the whole tag is tried,
    /// then its language alone; "C", "POSIX" and empty ones are skipped.
    static std::string choose(const std::vector<std::string>& preferred, const std::vector<std::string>& shipped);
    /// The desktop's preferences in the order gettext reads them: LANGUAGE (a colon list),
    /// then the first set of LC_ALL, LC_MESSAGES and LANG. Under the "C" locale, none.
    static std::vector<std::string> systemPreferences();

    /// The language code, "en" for English.
    const std::string& language() const { return m_language; }
    /// The language's own name ("Deutsch").
    const std::string& languageName() const { return m_name; }
    bool has(std::string_view key) const { return m_texts.find(key) != m_texts.end(); }
    /// The text of `key`; the key itself, with a warning "TEXT: [key] ...", when no table has it.
    std::string get(std::string_view key) const;
    /// The text of `key` with "{1}", "{2}" ... replaced by `args` in turn.
    std::string format(std::string_view key, const std::vector<std::string>& args) const;
    /// Every key and its text.
    const std::map<std::string, std::string, std::less<>>& all() const { return m_texts; }

private:
    std::string m_language = "en";
    std::string m_name;
    std::map<std::string, std::string, std::less<>> m_texts;
};

}  // namespace engine
