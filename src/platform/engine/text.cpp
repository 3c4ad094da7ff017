/*
 * Escapes arbitrary bytes for display and splits text into words. Both escaping functions run the
 * same loop, which takes one UTF-8 sequence at a time, copies it whole when it is well formed and
 * printable, and writes an escape otherwise. They differ in whether quotes, backslashes and tabs
 * are escaped too, and in whether long input is cut. The word splitter hands out views into the
 * caller's text, so a word is good only as long as that text lives.
 */
#include "platform/engine/text.h"

#include <cstdio>

namespace engine {

namespace {

/// The length of the well-formed UTF-8 sequence at the start of `s` (1..4), or 0.
std::size_t utf8Length(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Read without a size check, so `s` must not be empty; escapeInto calls this only while input
    // is left.
    const unsigned char b = byte(0);
    std::size_t n = 0;
    if (b < 0x80) return 1;
    // 0xC0 and 0xC1 are left out: they could only begin overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF)
        n = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4;
    else
        return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
    if (n == 3 && ((b == 0xE0 && byte(1) < 0xA0) || (b == 0xED && byte(1) > 0x9F))) return 0;
    if (n == 4 && ((b == 0xF0 && byte(1) < 0x90) || (b == 0xF4 && byte(1) > 0x8F))) return 0;
    return n;
}

void appendHex(std::string& out, unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", b);
    out += buf;
}

/// Appends `text` escaped; stops before the character that would pass `limit` input bytes
/// (0: no limit) and returns the input bytes taken.
std::size_t escapeInto(std::string& out, std::string_view text, bool forQuotes, std::size_t limit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = utf8Length(text.substr(i));
        // A malformed byte is taken alone, so decoding picks up again at the very next byte.
        const std::size_t step = n == 0 ? 1 : n;
        // With a limit of 60 and a three-byte character starting at offset 58, 58 + 3 = 61 passes
        // it, so the cut falls at 58 and the character is not split.
        if (limit != 0 && i + step > limit) break;
        const auto b = static_cast<unsigned char>(text[i]);
        if (n == 0) {
            appendHex(out, b);
        } else if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            appendHex(out, b);  // C1 controls (U+0080..U+009F): some terminals act on them
            appendHex(out, static_cast<unsigned char>(text[i + 1]));
        } else if (n > 1) {
            out.append(text.substr(i, n));
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\0') {
            out += "\\0";
        } else if (b == '\t') {
            out += forQuotes ? "\\t" : "\t";
        } else if (b < 0x20 || b == 0x7F) {
            appendHex(out, b);
        } else if (forQuotes && (b == '"' || b == '\\')) {
            out += '\\';
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(b);
        }
        i += step;
    }
    return i;
}

}  // namespace

bool nextWord(std::string_view& rest, std::string_view& word) {
    std::size_t i = 0;
    while (i < rest.size() && isSpace(rest[i])) ++i;
    if (i == rest.size()) {
        rest = {};
        return false;
    }
    std::size_t end = i;
    while (end < rest.size() && !isSpace(rest[end])) ++end;
    word = rest.substr(i, end - i);
    rest.remove_prefix(end);
    return true;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    escapeInto(out, text, false, 0);
    return out;
}

std::string quoted(std::string_view text, std::size_t maxBytes) {
    std::string out = "\"";
    const std::size_t taken = escapeInto(out, text, true, text.size() > maxBytes ? maxBytes : 0);
    if (taken < text.size()) {
        out += "...\" (" + std::to_string(text.size()) + " bytes)";
        return out;
    }
    out += '"';
    return out;
}

}  // namespace engine
