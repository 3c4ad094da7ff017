#include <SDL.h>

#include "platform/engine/assets.h"
#include "platform/sdl/sdl_front_end.h"

namespace sdl {

namespace {

class RwAssets final : public engine::Assets {
public:
    explicit RwAssets(std::string root) : m_root(std::move(root)) {
        while (m_root.size() > 1 && m_root.back() == '/') m_root.pop_back();
    }

    std::optional<std::string> read(std::string_view path) const override {
        SDL_RWops* rw = open(path);
        if (!rw) return std::nullopt;
        std::string out;
        const Sint64 size = SDL_RWsize(rw);
        if (size > 0) out.reserve(static_cast<std::size_t>(size));
        char buf[16384];
        for (;;) {
            const std::size_t n = SDL_RWread(rw, buf, 1, sizeof buf);
            if (n == 0) break;
            out.append(buf, n);
        }
        SDL_RWclose(rw);
        return out;
    }

    bool exists(std::string_view path) const override {
        SDL_RWops* rw = open(path);
        if (!rw) return false;
        SDL_RWclose(rw);
        return true;
    }

private:
    SDL_RWops* open(std::string_view path) const {
        if (!engine::DirectoryAssets::isSafeRelative(path)) return nullptr;
        const std::string full = m_root.empty() ? std::string(path) : m_root + "/" + std::string(path);
        return SDL_RWFromFile(full.c_str(), "rb");
    }

    std::string m_root;
};

}  // namespace

std::unique_ptr<engine::Assets> makeSdlAssets(const std::string& root) { return std::make_unique<RwAssets>(root); }

}  // namespace sdl
