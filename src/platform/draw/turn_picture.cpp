/*
 * Builds an animated picture of a phone turning from upright to sideways, with an arrow above it,
 * as a draw list. The pose depends on nothing but the tick and the screen size, so no state is
 * kept between frames. The list is refilled from empty, back to front: grass, arrow, then phone,
 * each sprite rasterised at the size its pose gives.
 */
#include "platform/draw/turn_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/draw/texture_source.h"

namespace draw {

namespace {

// The round, in frames: waits upright, turns, hops as it lands, rests sideways, turns back.
constexpr double kWait = 36, kTurn = 42, kHop = 18, kRest = 54, kBack = 30;
// The wrap in turnPose uses the total and its branches use the parts: if they disagreed, the loop
// would jump where it restarts.
static_assert(kWait + kTurn + kHop + kRest + kBack == kTurnCycleFrames);
// The pictures' own shapes (turn_phone.svg, turn_arrow.svg).
constexpr float kPhoneAspect = 1000.0f / 560.0f, kArrowAspect = 280.0f / 210.0f;

// Eases from 0 to 1, slowest at both ends. Values of x outside that range are held at the ends,
// which the arrow's fade-out relies on.
double smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

}  // namespace

TurnPose turnPose(std::int64_t tick, const engine::Vector2& screen) {
    // The second remainder brings a negative tick into range: with a cycle of 180, -1 becomes 179.
    const double t = static_cast<double>(((tick % kTurnCycleFrames) + kTurnCycleFrames) % kTurnCycleFrames);
    double angle = 90, hop = 0, arrow = 0;
    if (t < kWait) {
        arrow = smooth(t / 12);
    } else if (t < kWait + kTurn) {
        const double k = (t - kWait) / kTurn;
        angle = 90 * (1 - smooth(k));
        // The argument is negative until k reaches 0.5, so the arrow stays full for half the turn;
        // at k = 0.75 it is down to 0.5.
        arrow = 1 - smooth((k - 0.5) * 2);
    } else if (t < kWait + kTurn + kHop) {
        angle = 0;
        hop = std::sin((t - kWait - kTurn) / kHop * std::numbers::pi);
    } else if (t < kWait + kTurn + kHop + kRest) {
        angle = 0;
    } else {
        angle = 90 * smooth((t - kWait - kTurn - kHop - kRest) / kBack);
    }
    TurnPose p;
    // The phone's long side fits the view's width when it lies sideways and most of its
    // height when it stands, with room above for the arrow.
    const float longSide = std::min(screen.x * 0.78f, screen.y * 0.5f);
    p.phoneWidth = longSide;
    p.phoneHeight = longSide / kPhoneAspect;
    p.angle = static_cast<float>(angle);
    const float centreY = screen.y * 0.56f;
    p.phoneCentre = {screen.x / 2, centreY - static_cast<float>(hop) * longSide * 0.08f};
    p.arrowWidth = std::min(screen.x * 0.36f, longSide * 0.45f);
    p.arrowHeight = p.arrowWidth / kArrowAspect;
    // Half of longSide reaches the top of the standing phone; 0.7 of the arrow's height leaves a
    // gap of 0.2 of it beneath the arrow.
    p.arrowCentre = {screen.x / 2, centreY - longSide / 2 - p.arrowHeight * 0.7f};
    p.arrowAlpha = static_cast<float>(arrow);
    return p;
}

void buildTurnPicture(std::int64_t tick, TextureSource& textures, DrawList& list) {
    list.commands.clear();
    const int w = list.width, h = list.height;
    textures.setScreen(w, h);
    // The sky and the grass of the truck's own pictures.
    list.background = {0x9f, 0xdc, 0xff, 255};
    DrawCommand grass;
    grass.kind = DrawCommand::Kind::Fill;
    grass.dst = {0, static_cast<float>(h - h / 6), static_cast<float>(w), static_cast<float>(h / 6 + 1)};
    grass.colour = {0x8f, 0xdc, 0x6a, 255};
    grass.blend = false;
    // Measured before the push, since the list takes a copy.
    measure(grass, 0, 0, w, h);
    list.commands.push_back(grass);
    const TurnPose pose = turnPose(tick, {static_cast<float>(w), static_cast<float>(h)});
    auto add = [&](const char* sprite, engine::Vector2 centre, float pw, float ph, float angle, float alpha) {
        const int tw = std::max(1, static_cast<int>(std::lround(pw))),
                  th = std::max(1, static_cast<int>(std::lround(ph)));
        // A fully faded arrow asks for no texture, and the empty reference ends the call.
        const TextureRef t = alpha > 0 ? textures.svg(sprite, tw, th) : TextureRef{};
        if (!t) return;
        DrawCommand c;
        c.kind = angle != 0 ? DrawCommand::Kind::CopyEx : DrawCommand::Kind::Copy;
        c.texture = t.handle;
        c.textureSerial = t.serial;
        c.dst = {std::round(centre.x - static_cast<float>(tw) / 2), std::round(centre.y - static_cast<float>(th) / 2),
                 static_cast<float>(tw), static_cast<float>(th)};
        c.angle = angle;
        c.colour = {255, 255, 255, static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255))};
        measure(c, t.w, t.h, w, h);
        if (!c.bounds.empty()) list.commands.push_back(std::move(c));
    };
    add(kTurnArrowSprite, pose.arrowCentre, pose.arrowWidth, pose.arrowHeight, 0, pose.arrowAlpha);
    add(kTurnPhoneSprite, pose.phoneCentre, pose.phoneWidth, pose.phoneHeight, pose.angle, 1);
}

}  // namespace draw
