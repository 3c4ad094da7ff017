#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/draw_list.h"

struct SDL_Renderer;
struct SDL_Vertex;

namespace sdl {

/// Runs draw lists on an SDL renderer: the background, then each command as one SDL call.
///
/// Partial redraw, its option: the software renderer draws into the window's surface, which
/// keeps its pixels from one frame to the next, so a frame can be drawn only where it differs
/// from the list the picture on screen was drawn from (draw::changedBoxes), each box cleared
/// and drawn again by the commands that reach into it. An accelerated renderer's back buffer
/// is not kept after presenting: there every frame is drawn whole.
class SdlExecutor {
public:
    /// `partial`: draw only what changed (only right for a renderer that keeps its picture).
    SdlExecutor(SDL_Renderer* renderer, bool partial);

    /// Draws `list` and keeps its commands as what the picture shows (`list.commands` is left
    /// with the commands of the picture before).
    void run(draw::DrawList& list);
    /// What was on screen may be gone (a window exposed, resized, restored, a lost render
    /// target): the next list is drawn whole.
    void losePicture() { m_pictureLost = true; }
    bool partial() const { return m_partial; }

    /// Makes the SDL calls of `c`: the texture's colour and alpha mod, the draw colour and
    /// blend mode of a fill (put back to blending after), then the drawing call itself (a
    /// nearest turned copy with its texture sampling the nearest texel for that call only).
    void runCommand(const draw::DrawCommand& c);

    std::uint64_t framesRun() const { return m_framesRun; }
    std::uint64_t framesInPart() const { return m_framesInPart; }
    std::uint64_t pixelsRedrawn() const { return m_pixelsRedrawn; }
    std::uint64_t pixelsOfFrames() const { return m_pixelsOfFrames; }

private:
    SDL_Renderer* m_renderer;
    bool m_partial;
    bool m_pictureLost = true;               ///< the next draw must draw every pixel
    std::vector<draw::DrawCommand> m_shown;  ///< what the picture on screen was drawn from
    draw::Colour m_shownBackground{0, 0, 0, 0};
    int m_shownW = 0, m_shownH = 0;
    std::vector<SDL_Vertex> m_vertices;  ///< a geometry command's corners as SDL takes them
    std::uint64_t m_framesRun = 0;       ///< lists run
    std::uint64_t m_framesInPart = 0;    ///< draws that redrew only what changed
    std::uint64_t m_pixelsRedrawn = 0;   ///< pixels cleared and drawn again, over all draws
    std::uint64_t m_pixelsOfFrames = 0;  ///< pixels of the screen, over all draws
};

}  // namespace sdl
