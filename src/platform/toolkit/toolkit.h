#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/object_ref.h"
#include "platform/engine/registry.h"

namespace toolkit {

/// A sprite with a tint and a frame chosen by name from its own collection.
class Sprite final : public engine::Renderer {
public:
    static constexpr std::string_view kTypeName = "ToolkitSprite";
    std::vector<engine::NamedAsset> frames;  ///< the collection: frame name -> SVG
    std::string frame;                       ///< the frame shown

    std::string_view typeName() const override { return kTypeName; }
    /// Shows the frame named `name`; throws LookupError if the collection has none.
    void setFrame(std::string_view name);
    /// The SVG of the frame shown, or "" when the frame is not in the collection.
    const std::string& currentSprite() const;
};

/// A line (or lines) of text drawn in the game's font. A scene authors it as `text` (shown as
/// written: numbers, names) or as `textKey`, a key of the language table whose text in the
/// run's language it holds from the moment the scene is read. `size` is the room the layout
/// gives it, which every language's text must fit (the fit test holds them to it).
class TextMesh final : public engine::Renderer {
public:
    static constexpr std::string_view kTypeName = "TextMesh";
    std::string text;
    float fontSize = 0.6f;  ///< world units, cap height
    std::string_view typeName() const override { return kTypeName; }
};

/// A press-able button: a press and a release on its collider call `method` (with `arg` when
/// `hasArg`) on every component of `target`. While disabled nothing happens.
class Button final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Button";
    bool enabled = true;
    engine::ObjectRef target;
    std::string method;
    bool hasArg = false;
    int arg = 0;
    /// How much the button shrinks while held; 1 for none.
    float pressScale = 1;

    void onPointerDown() override;
    void onPointerUp() override;
    std::string_view typeName() const override { return kTypeName; }

    bool held() const { return m_held; }

private:
    bool m_held = false;
    engine::Vector3 m_restScale{1, 1, 1};
};

// Building views in code (the test advertisements, the parental gate, the page for grown-ups):
/// A child of `parent` at local `at` that draws the SVG `sprite` at `size`.
engine::GameObject& addSpriteChild(engine::GameObject& parent, std::string name, std::string sprite,
                                   engine::Vector2 size, engine::Vector3 at, int order,
                                   engine::Color color = {1, 1, 1, 1});
/// A child of `parent` at local `at` with a text mesh.
TextMesh& addTextChild(engine::GameObject& parent, std::string name, std::string text, float fontSize,
                       engine::Vector3 at, engine::Vector2 size, int order, engine::Color color);

/// The least side, in density-independent pixels, of anything a finger presses in a view built
/// in code, on any screen.
inline constexpr float kMinTouchDp = 48;
/// A collider on `o` that takes presses over `size` (in `o`'s units), grown to kMinTouchDp on a
/// small screen.
engine::BoxCollider2D& addTouchBox(engine::GameObject& o, engine::Vector2 size);
/// Makes `o` a control that calls `method` on `target` when pressed: a touch box of `size` (see
/// addTouchBox) and a button that shrinks a little while held.
Button& addButton(engine::GameObject& o, engine::GameObject& target, std::string method, engine::Vector2 size);

/// Registers the toolkit's components.
void registerToolkitComponents(engine::ComponentRegistry& registry);

}  // namespace toolkit
