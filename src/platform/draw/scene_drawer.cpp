#include "platform/draw/scene_drawer.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/particles.h"
#include "platform/engine/components.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace draw {

namespace {

std::uint8_t to8(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

void SceneDrawer::build(const engine::World& world, const std::vector<const Burst*>& bursts, TextureSource& textures,
                        std::uint64_t draw, DrawList& out) {
    m_settling = false;
    m_gameFrame = world.frame();
    m_draw = draw;
    m_out = &out;
    m_textures = &textures;
    out.commands.clear();
    const engine::Color bg = world.background();
    out.background = {to8(bg.r), to8(bg.g), to8(bg.b), 255};
    const engine::Camera* camera = world.tryMainCamera();
    if (!camera) {
        if (m_cameraSceneWarned != world.sceneIndex())
            engine::log::warning("VIDEO: [camera] the scene has no active camera: only its background is drawn");
        m_cameraSceneWarned = world.sceneIndex();
        return;
    }
    textures.setScreen(out.width, out.height);
    m_screen = {static_cast<float>(out.width), static_cast<float>(out.height)};
    m_view = screenView(m_screen, camera->orthographicSize);
    const engine::Vector3 c = camera->gameObject().position();
    m_camera = {c.x, c.y};

    collectItems(world, bursts);
    for (std::size_t i = findCovers(); i < m_items.size(); ++i) {
        m_drawing = i;
        const Item& it = m_items[i];
        if (!it.renderer) {
            drawBurst(*it.burst);
        } else if (it.kind == RendererKind::Text) {
            drawText(*it.renderer);
        } else if (const std::string* sprite = RendererKinds::spriteOf(*it.renderer, it.kind)) {
            drawSprite(*it.renderer, *sprite);
        }
    }
}

void SceneDrawer::collectItems(const engine::World& world, const std::vector<const Burst*>& bursts) {
    m_items.clear();
    int seq = 0;
    m_kinds.forEachShown(world, [&](const engine::Renderer& r, RendererKind kind) {
        m_items.push_back({r.sortingOrder, seq++, &r, kind, nullptr});
    });
    // Bursts draw above the sprites of their own sorting order, in the order they began.
    for (const Burst* b : bursts) m_items.push_back({b->style.sortingOrder, seq++, nullptr, RendererKind::None, b});
    std::stable_sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
}

std::size_t SceneDrawer::findCovers() {
    // Whatever lies under an opaque layer that fills the screen is never seen, nor what lies
    // under the opaque parts of large sprites: looked for from the top down.
    m_covers.clear();
    for (std::size_t i = m_items.size(); i-- > 0;) {
        const Item& it = m_items[i];
        if (!it.renderer) continue;
        if (m_optimisations.hiddenLayers && hidesBelow(*it.renderer, it.kind, i)) return i;
        if (m_optimisations.covers && i > 0) addCovers(*it.renderer, it.kind, i);
    }
    return 0;
}

void SceneDrawer::record(DrawCommand c, int sourceW, int sourceH) {
    measure(c, sourceW, sourceH, m_out->width, m_out->height);
    if (!c.bounds.empty()) m_out->commands.push_back(std::move(c));
}

SceneDrawer::SizeTrack& SceneDrawer::track(const engine::Renderer& r, int w, int h) {
    SizeTrack& t = m_sizes.try_emplace(&r, SizeTrack{w, h, m_gameFrame - kSteadyFrames, 0}).first->second;
    if (t.w != w || t.h != h) t = {w, h, m_gameFrame, 0};
    t.seen = m_draw;
    return t;
}

void SceneDrawer::forgetUnseen(std::uint64_t draw) {
    std::erase_if(m_sizes, [&](const auto& kv) { return kv.second.seen + 2 < draw; });
}

double SceneDrawer::countQuad(const Placement& p) {
    // The pixels the renderer touches: the part of the box on screen.
    const float x0 = std::max(p.centre.x - p.width / 2, 0.0f), x1 = std::min(p.centre.x + p.width / 2, m_screen.x);
    const float y0 = std::max(p.centre.y - p.height / 2, 0.0f), y1 = std::min(p.centre.y + p.height / 2, m_screen.y);
    ++m_quads;
    const double pixels = x1 > x0 && y1 > y0 ? double(x1 - x0) * double(y1 - y0) : 0.0;
    m_quadPixels += pixels;
    return pixels;
}

void SceneDrawer::drawBurst(const Burst& b) {
    const TextureRef tex = m_textures->shape(b.style.shape);
    const bool turns = b.style.shape == "star" || b.style.shape == "square";
    // Stars (the bursts of a fitted part or a seated cap) carry a rim of the art's outline
    // ink: the colour shows on a dark ground, the rim on a light one or on one of the
    // star's own colour.
    const bool rimmed = b.style.shape == "star";
    constexpr engine::Color kInk{0x4a / 255.0f, 0x2d / 255.0f, 0x5c / 255.0f, 1};
    constexpr float kRim = 1.4f;
    for (const Particle& p : b.particles) {
        const float side = std::max(b.sizeAt(p), 0.0f) * m_view.pixelsPerUnit;
        Placement at;
        at.centre = {m_screen.x / 2 + (p.position.x - m_camera.x) * m_view.pixelsPerUnit,
                     m_screen.y / 2 - (p.position.y - m_camera.y) * m_view.pixelsPerUnit};
        at.angle = turns ? -p.angle : 0;
        const engine::Color colour = b.colorAt(p);
        at.width = at.height = side * (rimmed ? kRim : 1);  // the rim, if any, is the larger
        if (hidden(at)) continue;
        if (rimmed) copy(tex, at, {to8(kInk.r), to8(kInk.g), to8(kInk.b), to8(colour.a)});
        at.width = at.height = side;
        copy(tex, at, {to8(colour.r), to8(colour.g), to8(colour.b), to8(colour.a)});
    }
}

}  // namespace draw
