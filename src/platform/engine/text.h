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

/// White space as the C locale has it (space, tab, line feed, vertical tab, form feed, return):
/// where a stream's `>>` ends a word.
inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// The next word of `rest` into `word`, split at white space as a stream's `>>` splits them,
/// and `rest` moved past it; false (and `word` as it was) when `rest` holds no more words.
/// The text files read at start (sounds, scripts) are split in place with it, not through
/// string streams.
bool nextWord(std::string_view& rest, std::string_view& word);

}  // namespace engine
