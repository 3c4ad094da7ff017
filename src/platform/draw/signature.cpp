/*
 * Folds the screen size, background, number of bursts, main camera and each shown renderer into
 * one running 64-bit value. Every byte is mixed into the value left by the one before, so the
 * order of the calls, and the order in which renderers are visited, counts as much as the data.
 */
#include "platform/draw/scene_drawer.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"

namespace draw {

std::uint64_t SceneDrawer::signature(const engine::World& world, std::size_t bursts, int width, int height) const {
    // FNV-1a over everything a draw reads.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    // The length goes in ahead of the characters, so where a string ends counts too: "ab" then "c"
    // feeds in different bytes from "a" then "bc".
    auto mixString = [&](const std::string& text) {
        const std::size_t n = text.size();
        mix(&n, sizeof n);
        mix(text.data(), n);
    };
    mix(&width, sizeof width);
    mix(&height, sizeof height);
    const engine::Color bg = world.background();
    mix(&bg, sizeof bg);
    // The frame after the last burst ends is a change too.
    mix(&bursts, sizeof bursts);
    if (const engine::Camera* camera = world.tryMainCamera()) {
        const engine::Vector3 c = camera->gameObject().position();
        mix(&c, sizeof c);
        mix(&camera->orthographicSize, sizeof camera->orthographicSize);
    }
    m_kinds.forEachShown(world, [&](const engine::Renderer& r, RendererKind kind) {
        // The address tells apart two renderers with equal fields, and makes the value comparable
        // only within one run of the program.
        const void* self = &r;
        mix(&self, sizeof self);
        mix(&r.sortingOrder, sizeof r.sortingOrder);
        mix(&r.color, sizeof r.color);
        mix(&r.size, sizeof r.size);
        const engine::Affine t = r.gameObject().worldTransform();
        mix(&t, sizeof t);
        if (kind == RendererKind::Text) {
            const auto& text = static_cast<const toolkit::TextMesh&>(r);
            mixString(text.text);
            mix(&text.fontSize, sizeof text.fontSize);
        } else if (const std::string* sprite = RendererKinds::spriteOf(r, kind)) {
            mixString(*sprite);
        }
    });
    return h;
}

}  // namespace draw
