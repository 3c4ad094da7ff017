#pragma once

#include <cstdint>

#include "platform/draw/draw_list.h"
#include "platform/engine/math.h"

namespace draw {

class TextureSource;

/// The picture shown while the view is upright and the game is held: the hero truck on a
/// phone (`kTurnPhoneSprite`, drawn lying sideways) that turns from upright to sideways, gives
/// a little hop when it lands, rests, and turns back to begin again; a curved arrow above it
/// (`kTurnArrowSprite`) shows the way it turns. No words: a child who cannot read sees what to do.
inline constexpr const char* kTurnPhoneSprite = "sprites/common/turn_phone.svg";
inline constexpr const char* kTurnArrowSprite = "sprites/common/turn_arrow.svg";
/// One round of the animation, in frames of 1/60 s.
inline constexpr std::int64_t kTurnCycleFrames = 180;

/// Where the picture's parts are on a `screen`-sized view (pixels, origin top left), `tick`
/// frames into the animation.
struct TurnPose {
    engine::Vector2 phoneCentre;
    float phoneWidth = 0, phoneHeight = 0;  ///< the phone's picture as drawn lying sideways, pixels
    float angle = 0;                        ///< degrees clockwise on screen: 90 upright, 0 sideways
    engine::Vector2 arrowCentre;
    float arrowWidth = 0, arrowHeight = 0;
    float arrowAlpha = 0;  ///< 0..1: it shows while the phone waits upright and turns
};

TurnPose turnPose(std::int64_t tick, const engine::Vector2& screen);

/// The turn picture `tick` frames into its animation as a draw list on a `list.width` x
/// `list.height` screen: the sky, the grass, the arrow and the phone, rasterised through
/// `textures` at the size they are drawn.
void buildTurnPicture(std::int64_t tick, TextureSource& textures, DrawList& list);

}  // namespace draw
