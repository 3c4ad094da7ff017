/*
 * Turns JSON text from memory, an asset or a file into a parsed value, or into an error that names
 * its source. All routes end in the parser that returns a bool, which measures nesting before the
 * JSON library sees the text. The throwing variants wrap that result in a LoadError, adding the
 * file name.
 */
#include "platform/engine/json_input.h"

#include <nlohmann/json.hpp>

#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/engine/text.h"

namespace engine {

namespace {

/// How deep `text` nests arrays and objects goes over kMaxJsonNesting (strings skipped).
bool nestsTooDeep(std::string_view text) {
    // Only the depth is judged here; mismatched brackets are left to the parser. Brackets inside
    // strings do not count, and `escaped` stops a quote after a backslash from ending the string
    // early. The 256th open bracket still passes and the 257th is refused.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > kMaxJsonNesting) return true;
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

bool parseJsonInput(std::string_view text, nlohmann::json& out, std::string& why) {
    if (nestsTooDeep(text)) {
        why = "nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
        return false;
    }
    try {
        // parse throws before the assignment happens, so `out` keeps its earlier value on failure.
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, or a number too large to hold (1e999). The parser quotes the last
        // token it read, which may be a whole long string of the input.
        const std::string_view what = e.what();
        why = "not valid JSON (" + printable(what.substr(0, 160)) + (what.size() > 160 ? "...)" : ")");
        return false;
    }
}

std::string jsonPathKey(std::string_view key) {
    constexpr std::size_t kMax = 64;
    // A key of 64 bytes comes back unchanged; one of 65 loses its last byte and gains the dots.
    if (key.size() <= kMax) return std::string(key);
    return printable(key.substr(0, kMax)) + "...";
}

nlohmann::json parseJsonInput(std::string_view text, std::string_view file) {
    nlohmann::json out;
    std::string why;
    // The $ stands where a JSON path would, as the failure concerns the whole document.
    if (!parseJsonInput(text, out, why)) throw LoadError(std::string(file) + ": $: " + why);
    return out;
}

nlohmann::json readJsonAsset(const Assets& assets, std::string_view path, FileKind kind) {
    std::string why;
    const auto text = assets.read(path, kind, why);
    if (!text) throw LoadError(std::string(path) + ": cannot read the file (" + why + ")");
    return parseJsonInput(*text, path);
}

nlohmann::json readJsonFile(const std::string& path, FileKind kind) {
    std::string why;
    const auto text = readRegularFile(path, kind, why);
    if (!text) throw LoadError(path + ": cannot read the file (" + why + ")");
    return parseJsonInput(*text, path);
}

}  // namespace engine
