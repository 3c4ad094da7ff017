#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

// Decimal numbers in and out without the locale. std::from_chars and std::to_chars do this
// for floating point, but the browser build's standard library (emscripten's libc++) has
// them for integers only; there the same results come from strtod and snprintf (whose
// locale is always "C" in that build).

namespace engine {

namespace detail {

/// parseDouble through strtod, after rejecting what from_chars would reject and strtod
/// accepts: leading space, a '+' sign, hexadecimal.
inline bool parseDoubleByStrtod(std::string_view text, double& out) {
    if (text.empty() || text.front() == '+') return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+' ||
              (c >= 'a' && c <= 'z' && c != 'x') || (c >= 'A' && c <= 'Z' && c != 'X')))
            return false;
    const std::string copy(text);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    out = v;
    return true;
}

/// shortestDouble through the shortest %g form that reads back as the same float.
inline double shortestDoubleBySnprintf(float f) {
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) return std::strtod(buf, nullptr);
    }
    return f;
}

}  // namespace detail

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#define TT_FLOAT_CHARCONV 0
#else
#define TT_FLOAT_CHARCONV 1
#endif

/// Reads `text` whole as a decimal number the way std::from_chars does; false, leaving
/// `out`, when it is not one.
inline bool parseDouble(std::string_view text, double& out) {
#if TT_FLOAT_CHARCONV
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || ptr != text.data() + text.size()) return false;
    out = v;
    return true;
#else
    return detail::parseDoubleByStrtod(text, out);
#endif
}

/// `f` as the double of its shortest decimal form: 0.3f gives 0.3, not 0.30000001192092896
/// (the float widened).
inline double shortestDouble(float f) {
#if TT_FLOAT_CHARCONV
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc{}) return f;
    double d = f;
    parseDouble(std::string_view(buf, static_cast<std::size_t>(end - buf)), d);
    return d;
#else
    return detail::shortestDoubleBySnprintf(f);
#endif
}

}  // namespace engine
