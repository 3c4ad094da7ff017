#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/files.h"

namespace engine {

/// Where the game's files come from: one asset root. Paths are relative ("scenes/1-x.json")
/// and never leave the root. The front end can supply its own reader (SDL_RWops on Android).
class Assets {
public:
    virtual ~Assets() = default;
    /// The whole file, or nullopt with the reason in `why`: the path is not a plain relative
    /// path, there is no such file, it is not a regular file (a folder, a device, a FIFO), or
    /// it is larger than `kind` allows (`maxFileBytes`).
    virtual std::optional<std::string> read(std::string_view path, FileKind kind, std::string& why) const = 0;
    /// Why `path` is not a file that can be read ("no such file", "a folder, not a file" …),
    /// or "" when it is one.
    virtual std::string problem(std::string_view path) const = 0;
    bool exists(std::string_view path) const { return problem(path).empty(); }
};

/// Reads from a directory of the file system.
class DirectoryAssets final : public Assets {
public:
    explicit DirectoryAssets(std::string root) : m_root(std::move(root)) {}
    std::optional<std::string> read(std::string_view path, FileKind kind, std::string& why) const override;
    std::string problem(std::string_view path) const override;
    const std::string& root() const { return m_root; }

    /// A relative path with no "..", no leading "/" and no backslash.
    static bool isSafeRelative(std::string_view path);

private:
    std::string m_root;
};

}  // namespace engine
