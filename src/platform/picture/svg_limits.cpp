/*
 * Judges an SVG from its text alone, adding up start tags, outline numbers and an estimate of
 * outline length, then dividing that length by the shortest dash period to estimate the dashes.
 * The main scan goes from one '<' to the next; each start tag passes through readAttributes, which
 * moves the scan position past the tag, and then through the length estimate for its shape. A bad
 * root size is reported as soon as the root is read, the counts after the scan and the dashes
 * last. Names and values are views into the caller's text, so they are valid no longer than it is.
 */
#include "platform/picture/svg_limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

namespace picture {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The cast matters: the <cctype> functions are undefined for negative values, which a plain char
// can hold for bytes of UTF-8 text.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':'; }

/// The numbers in `text` in order, as a rasteriser reads them: "1.5.5-2" is 1.5, .5 and -2.
/// Letters and other separators are skipped (`letters`, when given, gets each letter met,
/// with the count of numbers read before it).
std::vector<double> numbersIn(std::string_view text, std::vector<std::pair<char, std::size_t>>* letters = nullptr) {
    std::vector<double> out;
    // strtod needs a terminated string, which a view does not promise.
    const std::string s(text);
    const char* p = s.c_str();
    while (*p) {
        const char c = *p;
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+') {
            char* end = nullptr;
            const double d = std::strtod(p, &end);
            if (end != p) {
                out.push_back(d);
                p = end;
                continue;
            }
        } else if (std::isalpha(static_cast<unsigned char>(c)) && letters) {
            // The count ties a letter to its numbers: "M0 0L5 5" gives M with 0 and L with 2. The
            // e of "1e5" does not arrive here, as strtod takes it with the number.
            letters->push_back({c, out.size()});
        }
        // Also reached when a sign or a dot starts no number, as in "- 5"; without this step the
        // loop would stay on it for ever.
        ++p;
    }
    return out;
}

struct Point {
    double x = 0, y = 0;
};
double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

/// An upper bound of the length of the outline `d` describes, in its own units: each curve
/// counts as the polygon through its control points, each arc as a whole ellipse.
double pathLength(std::string_view d, std::size_t& numbers) {
    std::vector<std::pair<char, std::size_t>> letters;
    const std::vector<double> n = numbersIn(d, &letters);
    numbers += n.size();
    double length = 0;
    Point cur, start;
    for (std::size_t li = 0; li < letters.size(); ++li) {
        const char cmd = letters[li].first;
        const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
        const char op = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        // A command owns the numbers from its own count up to the next letter's: in "M0 0L5 0 5 5"
        // M has 0 to 2 and L has 2 to 6.
        std::size_t i = letters[li].second;
        const std::size_t end = li + 1 < letters.size() ? letters[li + 1].second : n.size();
        // Relative to `cur` as it stands at the call. It moves once a segment is done, so all
        // points of one relative curve are offsets from where that curve starts.
        auto at = [&](double x, double y) { return rel ? Point{cur.x + x, cur.y + y} : Point{x, y}; };
        // Closing draws a line back to where the subpath began and leaves the pen there, so a
        // relative command after it counts from that point.
        if (op == 'Z') {
            length += distance(cur, start);
            cur = start;
            continue;
        }
        // How many numbers one segment takes. M, L and T take a pair, and so does an unknown
        // letter, which the last branch below measures as a straight line.
        const std::size_t arity = op == 'H' || op == 'V'   ? 1
                                  : op == 'C'              ? 6
                                  : op == 'S' || op == 'Q' ? 4
                                  : op == 'A'              ? 7
                                                           : 2;
        // One letter may be followed by several segments; a last group with too few numbers is
        // left out, which keeps the indexing inside `n`.
        for (bool first = true; i + arity <= end; i += arity, first = false) {
            Point next = cur;
            if (op == 'M' || op == 'L' || op == 'T') {
                next = at(n[i], n[i + 1]);
                // Only the first pair of an M moves without drawing; later pairs are lines, so "M0
                // 0 3 4" adds 5.
                if (op == 'M' && first) {
                    cur = start = next;
                    continue;
                }
                length += distance(cur, next);
            } else if (op == 'H') {
                next.x = rel ? cur.x + n[i] : n[i];
                length += distance(cur, next);
            } else if (op == 'V') {
                next.y = rel ? cur.y + n[i] : n[i];
                length += distance(cur, next);
            } else if (op == 'A') {
                next = at(n[i + 5], n[i + 6]);
                const double chord = distance(cur, next);
                // Half the chord serves as the least radius, so zero radii still count: over a
                // chord of 10 they give 10 + 2π × 5, about 41.4.
                length += chord + kTwoPi * std::max({std::abs(n[i]), std::abs(n[i + 1]), chord / 2});
            } else {
                // C, S and Q: through the control points to the end point.
                const std::size_t pairs = arity / 2;
                Point from = cur;
                for (std::size_t k = 0; k < pairs; ++k) {
                    const Point p = at(n[i + 2 * k], n[i + 2 * k + 1]);
                    length += distance(from, p);
                    from = p;
                }
                next = from;
            }
            cur = next;
        }
    }
    return length;
}

struct Attribute {
    std::string_view name, value;
};

/// The attributes of the start tag whose name ends at `i`; `i` ends past the tag.
std::vector<Attribute> readAttributes(std::string_view svg, std::size_t& i) {
    std::vector<Attribute> out;
    while (i < svg.size()) {
        while (i < svg.size() && isSpace(svg[i])) ++i;
        if (i >= svg.size()) break;
        if (svg[i] == '>') {
            ++i;
            break;
        }
        if (svg[i] == '/') {
            ++i;
            continue;
        }
        const std::size_t nameStart = i;
        while (i < svg.size() && isNameChar(svg[i])) ++i;
        const std::string_view name = svg.substr(nameStart, i - nameStart);
        if (name.empty()) {
            ++i;  // a stray character: skip it
            continue;
        }
        while (i < svg.size() && isSpace(svg[i])) ++i;
        // A name with no value is dropped, and the scan goes on from the character that was found
        // instead of '='.
        if (i >= svg.size() || svg[i] != '=') continue;
        ++i;
        while (i < svg.size() && isSpace(svg[i])) ++i;
        if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) continue;
        const char quote = svg[i++];
        // With no closing quote the value runs to the end of the text and `i` lands one past it,
        // which ends this loop and makes the caller's next find return npos.
        const std::size_t close = std::min(svg.find(quote, i), svg.size());
        out.push_back({name, svg.substr(i, close - i)});
        i = close + 1;
    }
    return out;
}

// The first of a repeated name wins. An absent attribute is told apart from an empty one, which
// badRootSize relies on.
std::optional<std::string_view> attribute(const std::vector<Attribute>& attributes, std::string_view name) {
    for (const Attribute& a : attributes)
        if (a.name == name) return a.value;
    return std::nullopt;
}

// The size of the first number, whatever follows it: "120px" gives 120. Dropping the sign keeps a
// negative radius or width from lowering the total.
double number(const std::vector<Attribute>& attributes, std::string_view name) {
    const auto v = attribute(attributes, name);
    if (!v) return 0;
    const std::vector<double> n = numbersIn(*v);
    return n.empty() ? 0 : std::abs(n.front());
}

/// The length bound of one shape element (0 for anything else), counting its path numbers.
double shapeLength(std::string_view tag, const std::vector<Attribute>& a, std::size_t& numbers) {
    if (tag == "path") return pathLength(attribute(a, "d").value_or(""), numbers);
    if (tag == "circle") return kTwoPi * number(a, "r");
    // An ellipse is no longer around than a circle of its larger radius: 3 by 5 counts as 31.4,
    // against about 25.5 in truth.
    if (tag == "ellipse") return kTwoPi * std::max(number(a, "rx"), number(a, "ry"));
    if (tag == "rect") return 2 * (number(a, "width") + number(a, "height"));
    if (tag == "line") {
        // Unlike number(), this keeps the sign, since a coordinate may be negative.
        const auto at = [&](std::string_view name) {
            const auto v = attribute(a, name);
            const std::vector<double> n = v ? numbersIn(*v) : std::vector<double>{};
            return n.empty() ? 0.0 : n.front();
        };
        return distance({at("x1"), at("y1")}, {at("x2"), at("y2")});
    }
    if (tag == "polyline" || tag == "polygon") {
        const std::vector<double> n = numbersIn(attribute(a, "points").value_or(""));
        numbers += n.size();
        double length = 0;
        // Each step joins a point to the one before. "0 0 3 4 3 0" gives 5 + 4 for a polyline, and
        // a polygon adds the closing side of 3, making 12.
        for (std::size_t i = 2; i + 1 < n.size(); i += 2) length += distance({n[i - 2], n[i - 1]}, {n[i], n[i + 1]});
        if (tag == "polygon" && n.size() >= 4) length += distance({n[n.size() - 2], n.back()}, {n[0], n[1]});
        return length;
    }
    return 0;
}

/// The shortest period of any dash pattern in the file (attributes, style attributes and
/// style sheets alike), or nothing. A pattern whose sum is next to nothing draws no dashes.
std::optional<double> shortestDashPeriod(std::string_view svg) {
    constexpr std::string_view kKey = "stroke-dasharray";
    std::optional<double> shortest;
    for (std::size_t at = svg.find(kKey); at != std::string_view::npos; at = svg.find(kKey, at + kKey.size())) {
        std::size_t i = at + kKey.size();
        while (i < svg.size() && isSpace(svg[i])) ++i;
        // The word counts as a declaration only before '=' (an attribute) or ':' (a style);
        // elsewhere it is plain text.
        if (i >= svg.size() || (svg[i] != '=' && svg[i] != ':')) continue;
        ++i;
        while (i < svg.size() && isSpace(svg[i])) ++i;
        if (i < svg.size() && (svg[i] == '"' || svg[i] == '\'')) ++i;
        const std::size_t end = std::min(svg.find_first_of(";}\"'<>", i), svg.size());
        const std::vector<double> n = numbersIn(svg.substr(i, end - i));
        double sum = 0;
        for (double d : n) sum += std::abs(d);
        // An odd list is repeated to make dashes and gaps pair up: "5 3 2" has a period of 20, not
        // 10.
        if (n.size() % 2 == 1) sum *= 2;
        // "none" holds no numbers and ends here with a sum of 0. Written as a negation, it turns
        // away NaN too, so the division in svgProblem gets a positive period.
        if (!(sum > 1e-6)) continue;
        shortest = std::min(shortest.value_or(sum), sum);
    }
    return shortest;
}

/// Why the root's `name` is not a finite positive size, or "".
std::string badRootSize(const std::vector<Attribute>& root, std::string_view name, std::size_t count) {
    const auto v = attribute(root, name);
    // A size that is not given is no problem; only one that is present is judged.
    if (!v) return "";
    std::vector<double> n = numbersIn(*v);
    // A viewBox's width and height are its last two numbers; its origin may be anything finite.
    const bool ok = n.size() == count && std::all_of(n.begin(), n.end(), [](double d) { return std::isfinite(d); }) &&
                    std::all_of(n.end() - std::min<std::size_t>(2, n.size()), n.end(), [](double d) { return d > 0; });
    // strtod reads "nan" and "inf" only where a number may start, which numbersIn skips over.
    std::string text(*v);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool word = text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
    if (ok && !word) return "";
    return "its root's " + std::string(name) + " \"" + std::string(v->substr(0, 40)) + "\" is not a positive size";
}

}  // namespace

std::string svgProblem(std::string_view svg, const SvgLimits& limits) {
    std::size_t elements = 0, numbers = 0;
    double length = 0;
    bool root = true;
    for (std::size_t i = svg.find('<'); i != std::string_view::npos; i = svg.find('<', i)) {
        ++i;
        // A comment is skipped whole, so tags inside it are not counted; one that is not closed
        // ends the scan.
        if (svg.substr(i, 3) == "!--") {
            const std::size_t close = svg.find("-->", i);
            i = close == std::string_view::npos ? svg.size() : close + 3;
            continue;
        }
        // Passes over end tags, "<?xml" and "<!DOCTYPE", whose next character is not a letter.
        if (i >= svg.size() || !std::isalpha(static_cast<unsigned char>(svg[i]))) continue;
        const std::size_t nameStart = i;
        while (i < svg.size() && isNameChar(svg[i])) ++i;
        std::string_view tag = svg.substr(nameStart, i - nameStart);
        // A namespace prefix is dropped, so "svg:path" is measured as a path.
        if (const std::size_t colon = tag.rfind(':'); colon != std::string_view::npos) tag.remove_prefix(colon + 1);
        ++elements;
        const std::vector<Attribute> attributes = readAttributes(svg, i);
        // Only the first svg element is checked for its size; nested ones are still counted and
        // measured like other tags.
        if (root && tag == "svg") {
            root = false;
            for (const auto& [name, count] : {std::pair{"width", 1}, {"height", 1}, {"viewBox", 4}})
                if (std::string why = badRootSize(attributes, name, static_cast<std::size_t>(count)); !why.empty())
                    return why;
        }
        length += shapeLength(tag, attributes, numbers);
    }
    if (elements > limits.elements)
        return std::to_string(elements) + " elements, more than the " + std::to_string(limits.elements) +
               " a sprite may have";
    if (numbers > limits.pathNumbers)
        return std::to_string(numbers) + " numbers in its outlines, more than the " +
               std::to_string(limits.pathNumbers) + " a sprite may have";
    if (const std::optional<double> period = shortestDashPeriod(svg)) {
        // The shortest period is set against the length of all shapes, dashed or not. At the
        // default limits, 1000 units with a period of 0.005 make 200,000 dashes and are refused.
        const double dashes = length / *period;
        // The negation also refuses NaN, which infinity divided by infinity gives.
        if (!(dashes <= limits.dashes)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "a dash pattern of %.3g units against outlines of %.3g units: about %.3g dashes, more than "
                          "the %.0f a sprite may have",
                          *period, length, dashes, limits.dashes);
            return text;
        }
    }
    return "";
}

}  // namespace picture
