#include "platform/sdl/executor.h"

#include <SDL_render.h>

#include "platform/draw/changed_region.h"

namespace sdl {

SdlExecutor::SdlExecutor(SDL_Renderer* renderer, bool partial) : m_renderer(renderer), m_partial(partial) {}

void SdlExecutor::run(draw::DrawList& list) {
    const draw::Colour bg = list.background;
    const draw::ScreenBox screen{0, 0, list.width, list.height};
    const bool whole =
        !m_partial || m_pictureLost || list.width != m_shownW || list.height != m_shownH || !(bg == m_shownBackground);
    const std::vector<draw::ScreenBox> boxes =
        whole ? std::vector<draw::ScreenBox>{screen} : draw::changedBoxes(m_shown, list.commands, screen);
    ++m_framesRun;
    m_pixelsOfFrames += static_cast<std::uint64_t>(screen.area());
    SDL_SetRenderDrawColor(m_renderer, bg.r, bg.g, bg.b, 255);
    if (boxes.size() == 1 && boxes[0] == screen) {
        SDL_RenderClear(m_renderer);
        for (const draw::DrawCommand& c : list.commands) runCommand(c);
        m_pixelsRedrawn += static_cast<std::uint64_t>(screen.area());
    } else {
        // Each box is cleared and drawn again by every command that reaches into it, clipped
        // to it; the rest of the picture is the last frame's. SDL_RenderClear would ignore the
        // clip, so the box is filled without blending instead: the same pixels.
        ++m_framesInPart;
        for (const draw::ScreenBox& box : boxes) {
            const SDL_Rect clip{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
            SDL_RenderSetClipRect(m_renderer, &clip);
            SDL_SetRenderDrawColor(m_renderer, bg.r, bg.g, bg.b, 255);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(m_renderer, &clip);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
            for (const draw::DrawCommand& c : list.commands)
                if (c.bounds.meets(box)) runCommand(c);
            m_pixelsRedrawn += static_cast<std::uint64_t>(box.area());
        }
        if (!boxes.empty()) SDL_RenderSetClipRect(m_renderer, nullptr);
    }
    m_pictureLost = false;
    m_shown.swap(list.commands);
    m_shownBackground = bg;
    m_shownW = list.width, m_shownH = list.height;
}

void SdlExecutor::runCommand(const draw::DrawCommand& c) {
    using K = draw::DrawCommand::Kind;
    if (c.kind == K::Fill) {
        SDL_SetRenderDrawColor(m_renderer, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
        if (!c.blend) SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        const SDL_FRect dst{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
        SDL_RenderFillRectF(m_renderer, &dst);
        if (!c.blend) SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        return;
    }
    auto* texture = static_cast<SDL_Texture*>(c.texture);
    if (!texture) return;
    SDL_SetTextureColorMod(texture, c.colour.r, c.colour.g, c.colour.b);
    SDL_SetTextureAlphaMod(texture, c.colour.a);
    const SDL_Rect part{c.src.x, c.src.y, c.src.w, c.src.h};
    const SDL_Rect* src = c.part ? &part : nullptr;
    const SDL_FRect dst{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
    switch (c.kind) {
        case K::Copy: SDL_RenderCopyF(m_renderer, texture, src, &dst); break;
        case K::CopyEx: {
            // The renderer reads a texture's scale mode when it runs its queued calls, not
            // when they are made: the calls before and this one are run with the mode each
            // was made under, and the texture's own mode is put back.
            SDL_ScaleMode own = SDL_ScaleModeLinear;
            if (c.nearest) {
                SDL_RenderFlush(m_renderer);
                SDL_GetTextureScaleMode(texture, &own);
                SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
            }
            SDL_RenderCopyExF(m_renderer, texture, src, &dst, c.angle, nullptr,
                              c.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
            if (c.nearest) {
                SDL_RenderFlush(m_renderer);
                SDL_SetTextureScaleMode(texture, own);
            }
            break;
        }
        case K::Geometry:
            m_vertices.clear();
            for (const draw::Vertex& v : c.vertices)
                m_vertices.push_back({{v.x, v.y}, {v.colour.r, v.colour.g, v.colour.b, v.colour.a}, {v.u, v.v}});
            SDL_RenderGeometry(m_renderer, texture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                               c.indices.data(), static_cast<int>(c.indices.size()));
            break;
        case K::Fill: break;
    }
}

}  // namespace sdl
