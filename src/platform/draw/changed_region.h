#pragma once

#include <vector>

#include "platform/draw/draw_list.h"

namespace draw {

/// Where the picture of `before` (what the screen shows) must be drawn again to become the
/// picture of `now`, as boxes of `screen` to clear and redraw each with every command of
/// `now` that meets it; empty when nothing changed.
///
/// Commands equal in every field are matched in order (a walk of `now`, each taking the first
/// equal command of `before` after the last one taken); each command left unmatched, of either
/// frame, puts its bounds in the region. A pixel outside the region is then changed by the
/// same commands in the same order in both frames, so it keeps its value. A box that meets a
/// command of `now` that is not clip-safe grows to hold all of that command, until no box
/// does; boxes that meet, or that cost less as one box than as two passes, become one. When
/// the boxes add up to most of the screen the answer is the whole screen, in one box.
std::vector<ScreenBox> changedBoxes(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& now,
                                    const ScreenBox& screen);

}  // namespace draw
