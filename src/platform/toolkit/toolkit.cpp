/*
 * Gives game objects sprites with named frames, text and pressable buttons, and gives code-built
 * views helpers that assemble them. A press runs from onPointerDown, which saves the resting scale
 * and shrinks the object, to onPointerUp, which undoes the shrink and sends the button's message
 * if the release still counts. The last function ties field names to members, so data can fill the
 * same fields the helpers set directly.
 */
#include "platform/toolkit/toolkit.h"

#include "platform/engine/object.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"

namespace toolkit {

using engine::FieldCheck;

// The first match wins when names repeat. On failure the throw comes after the search, so the
// frame shown before stays.
void Sprite::setFrame(std::string_view name) {
    for (const auto& f : frames)
        if (f.name == name) {
            frame = f.name;
            return;
        }
    throw engine::LookupError(engine::quoted(gameObject().name()) + " has no frame " + engine::quoted(name));
}

const std::string& Sprite::currentSprite() const {
    // The function returns a reference, so the not-found case needs a string that outlives the
    // call.
    static const std::string kNone;
    for (const auto& f : frames)
        if (f.name == frame) return f.path;
    return kNone;
}

void Button::onPointerDown() {
    if (!enabled) return;
    m_held = true;
    // Taken at each press, so a button resting at any scale returns to that one.
    m_restScale = gameObject().localScale();
    if (pressScale != 1) gameObject().setLocalScale(m_restScale * pressScale);
}

void Button::onPointerUp() {
    if (!m_held) return;
    m_held = false;
    // Restores only if the scale is still the one the press set: at rest 1 and pressScale 0.9 that
    // is 0.9. Anything that rescaled the object meanwhile keeps its value.
    if (pressScale != 1 && gameObject().localScale() == m_restScale * pressScale)
        gameObject().setLocalScale(m_restScale);
    // Tested after the scale is restored, so a button disabled while held springs back but sends
    // nothing.
    if (!enabled) return;
    // A press that slid off the button before release does nothing.
    const auto* col = gameObject().findComponent<engine::BoxCollider2D>();
    engine::World& w = world();
    const engine::Vector3 p =
        w.mainCamera().screenToWorld({w.pointerScreen().x, w.pointerScreen().y, 0}, w.screenSize());
    // Without a collider there is no area to test, and the release counts wherever it lands.
    if (col && !col->contains({p.x, p.y})) return;
    w.sendMessage(target.get(), method, hasArg ? std::optional<int>(arg) : std::nullopt);
}

engine::GameObject& addSpriteChild(engine::GameObject& parent, std::string name, std::string sprite,
                                   engine::Vector2 size, engine::Vector3 at, int order, engine::Color color) {
    engine::GameObject& o = parent.createChild(std::move(name));
    o.setLocalPosition(at);
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.sprite = std::move(sprite);
    r.size = size;
    r.color = color;
    r.sortingOrder = order;
    return o;
}

TextMesh& addTextChild(engine::GameObject& parent, std::string name, std::string text, float fontSize,
                       engine::Vector3 at, engine::Vector2 size, int order, engine::Color color) {
    engine::GameObject& o = parent.createChild(std::move(name));
    o.setLocalPosition(at);
    auto& t = o.addComponent<TextMesh>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.size = size;
    t.color = color;
    t.sortingOrder = order;
    return t;
}

engine::BoxCollider2D& addTouchBox(engine::GameObject& o, engine::Vector2 size) {
    auto& box = o.addComponent<engine::BoxCollider2D>();
    box.size = size;
    box.minDp = kMinTouchDp;
    return box;
}

Button& addButton(engine::GameObject& o, engine::GameObject& target, std::string method, engine::Vector2 size) {
    addTouchBox(o, size);
    auto& b = o.addComponent<Button>();
    b.target = {target.name(), &target};
    b.method = std::move(method);
    b.pressScale = 0.9f;
    return b;
}

void registerToolkitComponents(engine::ComponentRegistry& r) {
    r.add<Sprite>()
        .field("frames", &Sprite::frames, FieldCheck::Asset)
        .field("frame", &Sprite::frame)
        .field("size", &Sprite::size)
        .field("color", &Sprite::color)
        .field("sortingOrder", &Sprite::sortingOrder);
    // Both text and textKey write the same member; they differ only in the check attached.
    r.add<TextMesh>()
        .field("text", &TextMesh::text)
        .field("textKey", &TextMesh::text, engine::FieldCheck::Text)
        .field("fontSize", &TextMesh::fontSize)
        .field("size", &TextMesh::size)
        .field("color", &TextMesh::color)
        .field("sortingOrder", &TextMesh::sortingOrder);
    r.add<Button>()
        .field("enabled", &Button::enabled)
        .field("target", &Button::target)
        .field("method", &Button::method)
        .field("hasArg", &Button::hasArg)
        .field("arg", &Button::arg)
        .field("pressScale", &Button::pressScale);
}

}  // namespace toolkit
