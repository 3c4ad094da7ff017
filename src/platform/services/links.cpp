/*
 * Builds web addresses from checked parts and hands finished ones to an opener. `buildUrl` checks
 * scheme, host and path, then percent-encodes path and query; a refused part yields an empty
 * string, which both `open` methods turn into false, so callers can pass the result straight on.
 * `SystemLinks::open` checks every character again, because it also takes addresses that were not
 * built here.
 */
#include "platform/services/links.h"
#include "platform/engine/bounded.h"

#include "platform/engine/log.h"
#include "platform/services/config.h"

namespace services {

namespace {

// Plain ASCII ranges, independent of the locale: bytes of 0x80 and above match neither test,
// whether char is signed or not.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool isSafeUrlChar(char c) {
    if (isUnreserved(c)) return true;
    switch (c) {
        case '%':
        case ':':
        case '/':
        case '?':
        case '#':
        case '[':
        case ']':
        case '@':
        case '&':
        case '=':
        case '+':
        case ',':
        case ';': return true;
        default: return false;
    }
}

// Encodes one path, keeping its "/" separators.
std::string encodePath(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    // `<=` gives the empty piece after a final "/" its own pass: "/a/" yields "", "a" and "", and
    // comes out unchanged. An empty path ends after one pass.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        // A "%" already in the path becomes "%25", so callers must pass it unencoded.
        out += percentEncode(path.substr(start, slash - start));
        if (slash < path.size()) out += '/';
        start = slash + 1;
    }
    return out;
}

}  // namespace

bool RecordingLinks::open(const std::string& url) {
    if (url.empty()) return false;
    engine::appendBounded(m_opened, url);
    return true;
}

bool SystemLinks::open(const std::string& url) {
    if (url.empty()) return false;
    for (char c : url) {
        if (!isSafeUrlChar(c)) {
            engine::log::error("LINKS: [open] refused an address with characters outside the URL set: " + url);
            return false;
        }
    }
    // Calling an empty std::function would throw, so a missing opener is reported like a failed
    // one.
    if (m_open && m_open(url)) return true;
    engine::log::warning("LINKS: [open] the system could not open " + url);
    return false;
}

std::string percentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (isUnreserved(c)) {
            out += c;
        } else {
            // Where char is signed, a byte above 0x7F would be negative and index outside `kHex`.
            // The two UTF-8 bytes of "é", C3 A9, become "%C3%A9".
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || scheme.size() > 32 || !(scheme[0] >= 'a' && scheme[0] <= 'z')) return false;
    for (char c : scheme)
        if (!((c >= 'a' && c <= 'z') || isDigit(c) || c == '+' || c == '-' || c == '.')) return false;
    return true;
}

bool isValidHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    // Runs once more after a final dot, so "example.com." ends in an empty label and is refused,
    // as is "a..b".
    while (start <= host.size()) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!(isAlpha(c) || isDigit(c) || c == '-')) return false;
        start = dot + 1;
    }
    return true;
}

std::string buildUrl(std::string_view scheme, std::string_view host, std::string_view path, const QueryParams& query) {
    if (!isValidScheme(scheme)) {
        engine::log::error("LINKS: [buildUrl] refused the scheme \"" + std::string(scheme) + "\"");
        return {};
    }
    if (!isValidHost(host)) {
        engine::log::error("LINKS: [buildUrl] refused the host \"" + std::string(host) + "\"");
        return {};
    }
    if (!path.empty() && path.front() != '/') {
        engine::log::error("LINKS: [buildUrl] refused the path \"" + std::string(path) + "\": it must start with /");
        return {};
    }
    std::string url = std::string(scheme) + "://" + std::string(host) + encodePath(path);
    // "?" goes before the first pair and "&" before later ones; an empty query adds neither.
    char sep = '?';
    for (const auto& [key, value] : query) {
        url += sep;
        url += percentEncode(key);
        url += '=';
        url += percentEncode(value);
        sep = '&';
    }
    return url;
}

std::string storePageUrl(const GameConfig& config) {
    return buildUrl(config.store.scheme, config.store.host, "/store/apps/details", {{"id", config.packageId}});
}

}  // namespace services
