/*
 * Serves read-only assets from under one root folder, as whole strings or as a yes-or-no check
 * with a reason. Both paths first refuse a name that is not plainly relative, then join it to the
 * root and ask stat. Only when stat says ENOENT does SDL get to open the name.
 */
#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/engine/assets.h"
#include "platform/sdl/sdl_front_end.h"

namespace sdl {

namespace {

class RwAssets final : public engine::Assets {
public:
    // "a/b//" becomes "a/b", while a lone "/" stays, since fullPath takes an empty root to mean no
    // prefix.
    explicit RwAssets(std::string root) : m_root(std::move(root)) {
        while (m_root.size() > 1 && m_root.back() == '/') m_root.pop_back();
    }

    std::optional<std::string> read(std::string_view path, engine::FileKind kind, std::string& why) const override {
        if (!engine::DirectoryAssets::isSafeRelative(path)) {
            why = "not a plain relative path";
            return std::nullopt;
        }
        const std::string full = fullPath(path);
        // Where the asset is a file of the file system, the shared reader checks it is a
        // regular file before anything is read (SDL reports a folder's size as INT64_MAX).
        struct stat st {};
        // A stat failure other than ENOENT also goes to the shared reader, so SDL is not tried for
        // it.
        if (::stat(full.c_str(), &st) == 0 || errno != ENOENT) return engine::readRegularFile(full, kind, why);
        // Not on the file system: an Android package's asset, which SDL reads.
        SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
        if (!rw) {
            why = "no such file";
            return std::nullopt;
        }
        const std::size_t cap = engine::maxFileBytes(kind);
        std::string out;
        char buf[16384];
        // Reads at most one byte past the cap: with a cap of 100, a 100-byte asset passes and a
        // longer one stops at 101, enough to be refused.
        while (out.size() <= cap) {
            const std::size_t n = SDL_RWread(rw, buf, 1, std::min(sizeof buf, cap + 1 - out.size()));
            if (n == 0) break;
            out.append(buf, n);
        }
        SDL_RWclose(rw);
        if (out.size() > cap) {
            why = "larger than the limit for " + std::string(engine::fileKindName(kind));
            return std::nullopt;
        }
        return out;
    }

    // Looks in the same order as read but loads no content, so an oversized asset is not reported
    // here.
    std::string problem(std::string_view path) const override {
        if (!engine::DirectoryAssets::isSafeRelative(path)) return "not a plain relative path";
        const std::string full = fullPath(path);
        struct stat st {};
        if (::stat(full.c_str(), &st) == 0) return engine::notARegularFile(st.st_mode);
        if (errno != ENOENT) return std::strerror(errno);
        SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
        if (!rw) return "no such file";
        SDL_RWclose(rw);
        return "";
    }

private:
    std::string fullPath(std::string_view path) const {
        return m_root.empty() ? std::string(path) : m_root + "/" + std::string(path);
    }

    std::string m_root;
};

}  // namespace

std::unique_ptr<engine::Assets> makeSdlAssets(const std::string& root) { return std::make_unique<RwAssets>(root); }

}  // namespace sdl
