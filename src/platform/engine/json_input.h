#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/engine/files.h"

namespace engine {

class Assets;

/// The deepest nesting of arrays and objects any JSON input of the game may have. Walking a
/// value (and printing it) recurses, so deeper input is refused before it is parsed.
inline constexpr int kMaxJsonNesting = 256;

/// The one guarded JSON read every input goes through (scenes, the build list, the
/// configuration and its ads object, the settings file). Parses `text`; on failure returns
/// false with the reason in `why`: nested deeper than kMaxJsonNesting, not valid JSON, or a
/// number too large for a double (1e999). The parser's message is cut short and escaped, so
/// no input is ever quoted whole.
bool parseJsonInput(std::string_view text, nlohmann::json& out, std::string& why);

/// As above, but throws LoadError "FILE: $: reason".
nlohmann::json parseJsonInput(std::string_view text, std::string_view file);

/// `key` as an error message's JSON path shows it: whole when short, else cut after 64 bytes.
std::string jsonPathKey(std::string_view key);

/// Reads the asset `path` as a file of `kind` and parses it; throws LoadError naming the
/// file: "PATH: cannot read the file (a folder, not a file)", "PATH: $: not valid JSON (…)".
nlohmann::json readJsonAsset(const Assets& assets, std::string_view path, FileKind kind);

/// The same for a file of the file system (--config FILE).
nlohmann::json readJsonFile(const std::string& path, FileKind kind);

}  // namespace engine
