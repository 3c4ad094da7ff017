#include "platform/draw/changed_region.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace draw {

namespace {

/// Two passes cost about this many pixels more than one: the clip, the clearing fill and each
/// command set up again. Boxes that one box holds with less than this to spare are joined.
constexpr std::int64_t kPassPixels = 128 * 128;
/// Boxes that add up to more than this share of the screen are drawn as the whole screen.
constexpr double kWholeScreenShare = 0.6;
/// More changed commands than this are taken for a change of the whole screen.
constexpr std::size_t kMostBoxes = 1024;

}  // namespace

std::vector<ScreenBox> changedBoxes(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& now,
                                    const ScreenBox& screen) {
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> where;
    where.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) where[drawingHash(before[i])].push_back(i);

    std::vector<ScreenBox> boxes;
    auto add = [&](const ScreenBox& b) {
        const ScreenBox on = b.clipped(screen);
        if (!on.empty()) boxes.push_back(on);
    };
    std::vector<bool> kept(before.size(), false);
    std::size_t next = 0;  // the first command of `before` that may still be matched
    for (const DrawCommand& c : now) {
        bool matched = false;
        if (const auto it = where.find(drawingHash(c)); it != where.end()) {
            const std::vector<std::size_t>& at = it->second;
            for (auto i = std::lower_bound(at.begin(), at.end(), next); i != at.end(); ++i)
                if (sameDrawing(before[*i], c)) {
                    kept[*i] = matched = true;
                    next = *i + 1;
                    break;
                }
        }
        if (!matched) add(c.bounds);
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!kept[i]) add(before[i].bounds);

    // Thousands of boxes (bursts all over) are the whole screen: not worth joining one by one.
    if (boxes.size() > kMostBoxes) return {screen};
    std::vector<const DrawCommand*> whole;  // the commands that must be drawn whole
    for (const DrawCommand& c : now)
        if (!c.clipSafe) whole.push_back(&c);
    // Close the boxes under those commands, and join boxes, until neither changes anything.
    std::vector<bool> joined;
    for (bool changed = true; changed;) {
        changed = false;
        for (ScreenBox& b : boxes)
            for (const DrawCommand* c : whole)
                if (b.meets(c->bounds) && !b.contains(c->bounds)) {
                    b = b.united(c->bounds);
                    changed = true;
                }
        joined.assign(boxes.size(), false);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (joined[i]) continue;
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                if (joined[j]) continue;
                const ScreenBox both = boxes[i].united(boxes[j]);
                if (boxes[i].meets(boxes[j]) || both.area() <= boxes[i].area() + boxes[j].area() + kPassPixels) {
                    boxes[i] = both;
                    joined[j] = changed = true;
                }
            }
        }
        std::size_t kept = 0;
        std::int64_t area = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (!joined[i]) {
                boxes[kept++] = boxes[i];
                area += boxes[i].area();
            }
        boxes.resize(kept);
        if (area > kWholeScreenShare * double(screen.area())) return {screen};
    }
    return boxes;
}

}  // namespace draw
