/*
 * Sorts components into renderer kinds by their dynamic type and remembers each answer. The kind
 * then travels with the component, letting the other two functions use static casts in place of
 * repeated type tests.
 */
#include "platform/draw/renderer_kinds.h"

#include "platform/engine/components.h"
#include "platform/toolkit/toolkit.h"

namespace draw {

// The scan compares addresses only; a second type_info object for a known type would just add
// another entry with the same kind. Although const, this may grow `m_seen`, so calls on one object
// must not overlap between threads.
RendererKind RendererKinds::of(const engine::Component& c) const {
    const std::type_info* type = &typeid(c);
    for (const auto& [seen, kind] : m_seen)
        if (seen == type) return kind;
    // A type not seen before: compared by name once (type_info's equality), then by address.
    RendererKind kind = RendererKind::Other;
    if (*type == typeid(engine::SpriteRenderer))
        kind = RendererKind::Sprite;
    else if (*type == typeid(engine::UiImage))
        kind = RendererKind::Image;
    else if (*type == typeid(toolkit::Sprite))
        kind = RendererKind::FrameSprite;
    else if (*type == typeid(toolkit::TextMesh))
        kind = RendererKind::Text;
    else if (dynamic_cast<const engine::Renderer*>(&c))
        kind = RendererKind::Other;
    else
        kind = RendererKind::None;
    m_seen.emplace_back(type, kind);
    return kind;
}

// `kind` must be what `of` returned for this component, since the static casts check nothing. For
// Other the cast is checked at run time, and a component that is no renderer throws std::bad_cast.
const engine::Renderer& RendererKinds::renderer(const engine::Component& c, RendererKind kind) {
    switch (kind) {
        case RendererKind::Sprite: return static_cast<const engine::SpriteRenderer&>(c);
        case RendererKind::Image: return static_cast<const engine::UiImage&>(c);
        case RendererKind::FrameSprite: return static_cast<const toolkit::Sprite&>(c);
        case RendererKind::Text: return static_cast<const toolkit::TextMesh&>(c);
        case RendererKind::Other:
        case RendererKind::None: break;
    }
    return dynamic_cast<const engine::Renderer&>(c);
}

// The result points at an existing string, not a copy, so it must not outlive that string or be
// kept across a change of sprite.
const std::string* RendererKinds::spriteOf(const engine::Renderer& r, RendererKind kind) {
    const std::string* sprite = nullptr;
    switch (kind) {
        case RendererKind::Sprite: sprite = &static_cast<const engine::SpriteRenderer&>(r).sprite; break;
        case RendererKind::Image: {
            const auto& image = static_cast<const engine::UiImage&>(r);
            sprite = image.enabled ? &image.sprite : nullptr;
            break;
        }
        case RendererKind::FrameSprite: sprite = &static_cast<const toolkit::Sprite&>(r).currentSprite(); break;
        case RendererKind::Text:
        case RendererKind::Other:
        case RendererKind::None: break;
    }
    return sprite && !sprite->empty() ? sprite : nullptr;
}

}  // namespace draw
