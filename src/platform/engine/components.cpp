/*
 * Turns component data and object transforms into answers about geometry, sound and effects. Hit
 * tests, bounds and the modal check read the object's world transform afresh on each call, so
 * nothing here has to be refreshed after a move. Playing a sound or burst only records the play
 * and pushes an event to the world; for a sound, later questions are answered from the frame
 * counter and the clip length that Awake loaded. The camera conversions all rest on one visible
 * extent, which keeps them consistent.
 */
#include "platform/engine/components.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/sound.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"

namespace engine {

Bounds Renderer::bounds() const {
    const Affine t = gameObject().worldTransform();
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    const Vector3 corners[4] = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
    // Seeded with a real corner, not zeros, or the box of an object far from the origin would
    // stretch back to it.
    Bounds b{t.apply(corners[0]), t.apply(corners[0])};
    for (const Vector3& c : corners) {
        const Vector3 p = t.apply(c);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

bool BoxCollider2D::contains(const Vector2& world) const {
    const Affine t = gameObject().worldTransform();
    // An object scaled to zero in x or y (a closed panel) covers no area; its inverse would
    // map every point onto the collider's centre.
    for (int j = 0; j < 2; ++j)
        if (t.linear.m[0][j] == 0 && t.linear.m[1][j] == 0 && t.linear.m[2][j] == 0) return false;
    const Affine inv = t.inverse();
    // The point goes into the object's own space, so a turned box is tested as an upright one.
    // Taking the object's z puts the point level with it.
    const Vector3 p = inv.apply({world.x, world.y, gameObject().position().z});
    const Vector2 s = effectiveSize();
    return std::abs(p.x - offset.x) <= s.x * 0.5f && std::abs(p.y - offset.y) <= s.y * 0.5f;
}

Vector2 BoxCollider2D::effectiveSize() const {
    if (minDp <= 0) return size;
    const float perDp = world().unitsPerDp();
    if (perDp <= 0) return size;
    // The object's own scale along each axis of the box, turned or not.
    const Matrix3& m = gameObject().worldTransform().linear;
    const float sx = std::hypot(m.m[0][0], m.m[1][0]), sy = std::hypot(m.m[0][1], m.m[1][1]);
    // The minimum is in world units, so dividing by the scale brings it into the object's units:
    // minDp 48 at 0.01 units per dp is 0.48, and at scale 0.5 the side becomes at least 0.96.
    const float least = minDp * perDp;
    return {sx > 0 ? std::max(size.x, least / sx) : size.x, sy > 0 ? std::max(size.y, least / sy) : size.y};
}

bool ModalLayer::up() const {
    const GameObject& o = gameObject();
    if (removed() || o.destroyed() || !o.activeInHierarchy()) return false;
    // A panel closed by scaling it to zero (the privacy notice) is not up.
    const Affine t = o.worldTransform();
    for (int j = 0; j < 2; ++j)
        if (t.linear.m[0][j] == 0 && t.linear.m[1][j] == 0 && t.linear.m[2][j] == 0) return false;
    return true;
}

// Scene data may bind a button straight to a sound or a burst.
const MessageTable<ParticleSystem> ParticleSystem::kMessages{{"Play", &ParticleSystem::play}};
const MessageTable<AudioSource> AudioSource::kMessages{{"Play", &AudioSource::play}, {"Stop", &AudioSource::stop}};

void ParticleSystem::Start() {
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    ++m_plays;
    world().pushEffect({EffectEvent::Kind::Particles, this});
}

void AudioSource::Awake() {
    // Only the length is needed here; the front end synthesises the samples.
    if (clip.empty()) return;
    std::string why;
    if (auto text = world().assets().read(clip, FileKind::Sound, why)) {
        try {
            // If reading or parsing fails, the length stays 0 and the clip can still be played.
            m_length = parseSound(*text, clip).duration();
        } catch (const LoadError& e) {
            log::warning(std::string("AUDIO: ") + e.what());
        }
    } else {
        log::warning("AUDIO: [" + clip + "] cannot read the clip (" + why + ")");
    }
}

void AudioSource::Start() {
    if (playOnAwake) play();
}

void AudioSource::play() {
    ++m_plays;
    m_startFrame = world().frame();
    m_stopped = false;
    world().pushEffect({EffectEvent::Kind::Sound, this});
}

void AudioSource::stop() { m_stopped = true; }

bool AudioSource::isPlaying() const {
    if (m_stopped || m_startFrame < 0) return false;
    if (loop) return true;
    // At least one frame, so a clip of length 0 still counts as playing in the frame it started. A
    // 30-frame clip started at frame 100 plays through frame 129.
    return world().frame() < m_startFrame + std::max<std::int64_t>(secondsToFrames(m_length), 1);
}

Vector2 Camera::halfExtents(const Vector2& screen) const {
    const float aspect = screen.y > 0 ? screen.x / screen.y : kSafeAspect;
    if (aspect >= kSafeAspect) return {orthographicSize * aspect, orthographicSize};
    // Narrower than 16:9: the width is fixed and the height grows. With size 5, a 4:3 screen shows
    // half extents of about 8.89 by 6.67.
    const float halfW = orthographicSize * kSafeAspect;
    return {halfW, halfW / aspect};
}

Vector3 Camera::screenToWorld(const Vector3& s, const Vector2& screen) const {
    const Vector2 h = halfExtents(screen);
    const Vector3 c = gameObject().position();
    // Screen y runs down and world y up, hence the swapped subtraction; the screen's centre lands
    // on the camera.
    return {c.x + (s.x / screen.x - 0.5f) * 2 * h.x, c.y + (0.5f - s.y / screen.y) * 2 * h.y, c.z + s.z};
}

Vector2 Camera::worldToScreen(const Vector3& w, const Vector2& screen) const {
    const Vector2 h = halfExtents(screen);
    const Vector3 c = gameObject().position();
    return {((w.x - c.x) / (2 * h.x) + 0.5f) * screen.x, (0.5f - (w.y - c.y) / (2 * h.y)) * screen.y};
}

}  // namespace engine
