/*
 * Replaces the start tag of an SVG's root and copies the text before and after it unchanged. The
 * tag's attributes are gathered first, the extent is taken from the viewBox or else from the pixel
 * width and height, and the wanted fractions are scaled by it into a new viewBox. A root tag that
 * does not read as quoted name and value pairs gives nothing rather than a guess.
 */
#include "platform/picture/svg_root.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace picture {

namespace {

struct Attribute {
    std::string_view name, value;
};

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

/// The numbers of a viewBox ("0 0 200 100", commas allowed); false unless exactly four.
bool readViewBox(std::string_view v, double out[4]) {
    const std::string text(v);
    const char* p = text.c_str();
    int n = 0;
    for (;;) {
        while (*p && (isSpace(*p) || *p == ',')) ++p;
        if (!*p) break;
        char* end = nullptr;
        const double d = std::strtod(p, &end);
        // Both tests come before the store, so a fifth number cannot write past `out`. On false
        // `out` may be partly filled, and narrowSvg then overwrites all of it.
        if (end == p || n == 4) return false;
        out[n++] = d;
        p = end;
    }
    return n == 4 && out[2] > 0 && out[3] > 0;
}

/// A length in plain pixels ("120" or "120px"); nothing for other units or percentages.
std::optional<double> readPixels(std::string_view v) {
    const std::string text(v);
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // Refuses text with no number in front, and also zero, negatives and NaN, for which `d > 0` is
    // false.
    if (end == text.c_str() || !(d > 0)) return std::nullopt;
    std::string_view rest(end);
    while (!rest.empty() && isSpace(rest.back())) rest.remove_suffix(1);
    if (rest.empty() || rest == "px") return d;
    return std::nullopt;
}

std::string number(double d) {
    char buf[32];
    // Nine significant digits hide rounding noise: 0.1 + 0.2 is written as 0.3. The longest such
    // text, with sign and exponent, fits the buffer.
    std::snprintf(buf, sizeof buf, "%.9g", d);
    return buf;
}

}  // namespace

std::optional<std::string> narrowSvg(std::string_view svg, const SvgPart& part, int width, int height) {
    // The negations turn away a NaN size as well. x and y are not limited, so a part may reach
    // outside the picture.
    if (width < 1 || height < 1 || !(part.w > 0) || !(part.h > 0)) return std::nullopt;
    // The root element: the first "<svg" followed by a space or the end of the tag.
    std::size_t open = 0;
    for (;; ++open) {
        open = svg.find("<svg", open);
        if (open == std::string_view::npos) return std::nullopt;
        const std::size_t next = open + 4;
        // A longer name such as "<svgfoo" fails this test, and the search resumes one character
        // further on.
        if (next < svg.size() && (isSpace(svg[next]) || svg[next] == '>' || svg[next] == '/')) break;
    }
    std::vector<Attribute> attributes;
    std::size_t i = open + 4;
    for (;;) {
        while (i < svg.size() && isSpace(svg[i])) ++i;
        if (i >= svg.size()) return std::nullopt;
        // `i` stays on the '>' or '/', so the tail copied at the end closes the new tag just as
        // the old one was closed, self-closing or not.
        if (svg[i] == '>' || svg[i] == '/') break;
        const std::size_t nameStart = i;
        while (i < svg.size() && svg[i] != '=' && !isSpace(svg[i]) && svg[i] != '>') ++i;
        const std::string_view name = svg.substr(nameStart, i - nameStart);
        while (i < svg.size() && isSpace(svg[i])) ++i;
        if (i >= svg.size() || svg[i] != '=') return std::nullopt;
        ++i;
        while (i < svg.size() && isSpace(svg[i])) ++i;
        if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) return std::nullopt;
        const char quote = svg[i++];
        const std::size_t close = svg.find(quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        attributes.push_back({name, svg.substr(i, close - i)});
        i = close + 1;
    }
    double box[4] = {0, 0, 0, 0};
    bool haveBox = false;
    std::optional<double> w, h;
    // A later duplicate replaces an earlier one. A width or height in other units leaves its
    // optional empty, which matters only without a usable viewBox.
    for (const Attribute& a : attributes) {
        if (a.name == "viewBox") haveBox = readViewBox(a.value, box);
        if (a.name == "width") w = readPixels(a.value);
        if (a.name == "height") h = readPixels(a.value);
    }
    if (!haveBox) {
        // Without a viewBox the user units are the pixels of the width and height.
        if (!w || !h) return std::nullopt;
        box[0] = 0, box[1] = 0, box[2] = *w, box[3] = *h;
    }

    std::string out;
    out.reserve(svg.size() + 96);
    out.append(svg.substr(0, open));
    out.append("<svg");
    for (const Attribute& a : attributes) {
        // These four are written anew below, and an attribute may not appear twice in a tag. The
        // rest, such as xmlns, is kept in its order.
        if (a.name == "viewBox" || a.name == "width" || a.name == "height" || a.name == "preserveAspectRatio") continue;
        out.append(" ").append(a.name).append("=\"").append(a.value).append("\"");
    }
    out.append(" width=\"").append(std::to_string(width)).append("\" height=\"").append(std::to_string(height));
    // Offsets start from the box's own origin: the right half (x 0.5, w 0.5) of "10 0 200 100"
    // becomes "110 0 100 100". With "none" for the aspect ratio the part fills the whole size,
    // where the default would fit it in with margins.
    out.append("\" viewBox=\"")
        .append(number(box[0] + part.x * box[2]))
        .append(" ")
        .append(number(box[1] + part.y * box[3]))
        .append(" ")
        .append(number(part.w * box[2]))
        .append(" ")
        .append(number(part.h * box[3]))
        .append("\" preserveAspectRatio=\"none\"");
    out.append(svg.substr(i));
    return out;
}

}  // namespace picture
