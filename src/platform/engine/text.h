#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// `text` made safe to print on one line of a terminal or a log file: control characters
/// (a tab excepted), C1 controls and bytes that are not UTF-8 become escapes (`\n`, `\0`,
/// `\x1b`), so a NUL cannot cut a line short and an escape sequence cannot reach the terminal.
std::string printable(std::string_view text);

/// `text` in double quotes for a message that echoes input: printable, with `"`, `\` and tabs
/// escaped too, and cut after `maxBytes` at a character boundary, with the full size said
/// (`"abc..." (20971520 bytes)`), so a huge bad word gives a short message.
std::string quoted(std::string_view text, std::size_t maxBytes = 60);

}  // namespace engine
