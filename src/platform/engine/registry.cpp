/*
 * Fills a component registry with the engine's own types and looks types up by the name a scene
 * file gives. Each add<T>() creates an entry and returns a builder, whose field() calls bind a
 * scene key to a member. The strings here are therefore part of the scene format: renaming one
 * makes scenes that use the old name fail to load.
 */
#include "platform/engine/registry.h"

#include "platform/engine/components.h"

namespace engine {

// Scans in registration order and returns the first exact match, so a second type added under the
// same name is never found. The pointer stays valid while more types are added, because the vector
// holds owning pointers and not the entries themselves.
const ComponentType* ComponentRegistry::find(std::string_view name) const {
    for (const auto& t : m_types)
        if (t->name == name) return t.get();
    return nullptr;
}

void registerEngineComponents(ComponentRegistry& r) {
    r.add<SpriteRenderer>()
        .field("sprite", &SpriteRenderer::sprite, FieldCheck::Asset)
        .field("size", &SpriteRenderer::size)
        .field("color", &SpriteRenderer::color)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
    r.add<UiImage>()
        .field("sprite", &UiImage::sprite, FieldCheck::Asset)
        .field("size", &UiImage::size)
        .field("color", &UiImage::color)
        .field("sortingOrder", &UiImage::sortingOrder)
        .field("enabled", &UiImage::enabled);
    r.add<BoxCollider2D>()
        .field("size", &BoxCollider2D::size)
        .field("offset", &BoxCollider2D::offset)
        .field("minDp", &BoxCollider2D::minDp);
    // The scene key "size" is bound to the member particleSize; for the other fields key and
    // member share a name.
    r.add<ParticleSystem>()
        .field("sortingOrder", &ParticleSystem::sortingOrder)
        .field("count", &ParticleSystem::count)
        .field("speed", &ParticleSystem::speed)
        .field("spread", &ParticleSystem::spread)
        .field("direction", &ParticleSystem::direction)
        .field("gravity", &ParticleSystem::gravity)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("size", &ParticleSystem::particleSize)
        .field("sizeEnd", &ParticleSystem::sizeEnd)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("shape", &ParticleSystem::shape)
        .field("playOnAwake", &ParticleSystem::playOnAwake);
    r.add<AudioSource>()
        .field("clip", &AudioSource::clip, FieldCheck::Asset)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("volume", &AudioSource::volume);
    r.add<Camera>().field("orthographicSize", &Camera::orthographicSize, FieldCheck::Positive);
    r.add<ModalLayer>()
        .field("order", &ModalLayer::order)
        .field("backTarget", &ModalLayer::backTarget)
        .field("backMethod", &ModalLayer::backMethod);
}

}  // namespace engine
