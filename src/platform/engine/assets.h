#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Where the game's files come from: one asset root. Paths are relative ("scenes/1-x.json")
/// and never leave the root. The front end can supply its own reader (SDL_RWops on Android).
class Assets {
public:
    virtual ~Assets() = default;
    /// The whole file, or nullopt if it cannot be read or the path is not a plain relative path.
    virtual std::optional<std::string> read(std::string_view path) const = 0;
    virtual bool exists(std::string_view path) const { return read(path).has_value(); }
};

/// Reads from a directory of the file system.
class DirectoryAssets final : public Assets {
public:
    explicit DirectoryAssets(std::string root) : m_root(std::move(root)) {}
    std::optional<std::string> read(std::string_view path) const override;
    bool exists(std::string_view path) const override;
    const std::string& root() const { return m_root; }

    /// A relative path with no "..", no leading "/" and no backslash.
    static bool isSafeRelative(std::string_view path);

private:
    std::string m_root;
};

}  // namespace engine
