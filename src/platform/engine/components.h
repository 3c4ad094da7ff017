#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object_ref.h"

namespace engine {

/// A component that draws something with a box, a tint and a sorting order. Its bounds are
/// the world-space box of the transformed `size` rectangle, centred on the object, whatever
/// the alpha.
class Renderer : public Component {
public:
    static constexpr std::string_view kTypeName = "renderer";
    Color color{};         ///< tint; the game sets white with an alpha
    int sortingOrder = 0;  ///< higher draws above lower
    Vector2 size{1, 1};    ///< world units at scale 1, centred on the object

    /// World-space axis-aligned box; follows rotation and scale.
    Bounds bounds() const;
};

/// Draws one SVG sprite.
class SpriteRenderer final : public Renderer {
public:
    static constexpr std::string_view kTypeName = "SpriteRenderer";
    std::string sprite;  ///< asset path of the SVG
    std::string_view typeName() const override { return kTypeName; }
};

/// The engine's UI image: a sprite with an enabled flag (disabled draws nothing).
class UiImage final : public Renderer {
public:
    static constexpr std::string_view kTypeName = "Image";
    std::string sprite;
    bool enabled = true;
    std::string_view typeName() const override { return kTypeName; }
};

/// A 2D box collider: receives pointer presses inside it.
class BoxCollider2D final : public Component {
public:
    static constexpr std::string_view kTypeName = "BoxCollider2D";
    Vector2 size{1, 1};
    Vector2 offset{};
    /// The least side the box has on screen, in density-independent pixels (48 for a control
    /// a child presses), whatever the screen's size: the box grows about its centre on a small
    /// screen and is `size` where that is larger. 0: just `size`.
    float minDp = 0;
    std::string_view typeName() const override { return kTypeName; }
    /// Whether the world point lies inside the box (z ignored).
    bool contains(const Vector2& world) const;
    /// The box's size in its object's units at the current screen size: `size`, grown to
    /// `minDp` on screen.
    Vector2 effectiveSize() const;
};

/// Emits a burst of particles when played. The engine only counts plays; the front end
/// draws the burst from the authored parameters.
class ParticleSystem final : public Component {
public:
    static constexpr std::string_view kTypeName = "ParticleSystem";
    int sortingOrder = 0;   ///< the sorting order of its renderer
    int count = 24;         ///< particles per burst
    float speed = 3;        ///< world units per second at emission
    float spread = 360;     ///< degrees, centred on `direction`
    float direction = 90;   ///< degrees, 0 = +x, 90 = up
    float gravity = -4;     ///< world units per second squared along y
    float lifetime = 0.8f;  ///< seconds
    float particleSize = 0.25f;
    float sizeEnd = 0.05f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    std::string shape = "circle";  ///< circle, star, bubble or square
    bool playOnAwake = false;

    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
    const MessageTableBase* messages() const override { return &kMessages; }
    static const MessageTable<ParticleSystem> kMessages;

    void play();
    int plays() const { return m_plays; }

private:
    int m_plays = 0;
};

/// Plays a sound clip (a text description under assets/sounds).
class AudioSource final : public Component {
public:
    static constexpr std::string_view kTypeName = "AudioSource";
    std::string clip;  ///< asset path
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;

    void Awake() override;
    void Start() override;
    std::string_view typeName() const override { return kTypeName; }
    const MessageTableBase* messages() const override { return &kMessages; }
    static const MessageTable<AudioSource> kMessages;

    /// Starts the clip from its beginning, also when it is already playing.
    void play();
    void stop();
    /// True for the clip's length after play (for ever when looping).
    bool isPlaying() const;
    int plays() const { return m_plays; }
    /// Clip length in seconds.
    double length() const { return m_length; }

private:
    double m_length = 0;
    std::int64_t m_startFrame = -1;
    bool m_stopped = true;
    int m_plays = 0;
};

/// The orthographic camera. The design safe area is 16:9, `orthographicSize` world units
/// from its centre to its top; wider screens show more to the sides, taller screens more
/// above and below, and the safe area is never cropped.
class Camera final : public Component {
public:
    static constexpr std::string_view kTypeName = "Camera";
    float orthographicSize = 5;
    std::string_view typeName() const override { return kTypeName; }

    /// Half the visible width and height in world units for a screen of this size.
    Vector2 halfExtents(const Vector2& screen) const;
    Vector3 screenToWorld(const Vector3& screen, const Vector2& screenSize) const;
    Vector2 worldToScreen(const Vector3& world, const Vector2& screenSize) const;
};

/// Makes its object a modal layer while it is up (active in the hierarchy and not scaled to
/// zero in x or y): a press reaches only the objects under it, whatever lies beneath, and the
/// back key runs the layer's back action instead of the scene's back binding (a layer with no
/// back action swallows the key). Of several layers up, the highest `order` is on top; a tie
/// goes to the later in scene order (kept objects come last).
class ModalLayer final : public Component {
public:
    static constexpr std::string_view kTypeName = "ModalLayer";
    int order = 0;
    /// The authored back action: `backMethod` sent to `backTarget`.
    ObjectRef backTarget;
    std::string backMethod;
    /// A back action set by code; it wins over the authored one.
    std::function<void()> onBack;

    std::string_view typeName() const override { return kTypeName; }
    /// Whether the layer takes the input now.
    bool up() const;
};

inline constexpr float kSafeAspect = 16.0f / 9.0f;

}  // namespace engine
