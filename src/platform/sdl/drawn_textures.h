#pragma once

#include "platform/draw/texture_source.h"

struct SDL_Texture;

namespace sdl {

class TextureCache;

/// The texture cache as the scene drawer asks for pictures: SDL textures handed out as
/// draw::TextureRef (the texture, its serial and size).
class DrawnTextures final : public draw::TextureSource {
public:
    explicit DrawnTextures(TextureCache& cache) : m_cache(cache) {}

    draw::TextureRef svg(const std::string& path, int width, int height) override;
    draw::TextureRef svgPart(const std::string& path, int width, int height, const draw::PixelBox& part,
                             bool* opaque = nullptr, draw::PixelBox* core = nullptr) override;
    void covered(const std::string& path, int width, int height, const draw::PixelBox& part) override;
    std::optional<draw::Colour> flatColour(const std::string& path) override;
    draw::TextureRef text(const std::string& text, int pointSize) override;
    draw::TextureRef text(const std::string& text, int pointSize, int width, int height) override;
    draw::TextureRef shape(const std::string& name) override;
    void setScreen(int width, int height) override;
    std::int64_t pixelBudget() const override;
    void fitPixelBudget(int& width, int& height) const override;

    /// `t` as the drawer takes it; none for nullptr.
    static draw::TextureRef ref(SDL_Texture* t);

private:
    TextureCache& m_cache;
};

}  // namespace sdl
