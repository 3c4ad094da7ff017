#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/assets.h"

/// A directory of assets with some files replaced by texts held in memory, so a mutated
/// scene can be read while its sprites and sounds still come from the real asset root.
class OverlayAssets final : public engine::Assets {
public:
    explicit OverlayAssets(std::string root) : m_dir(std::move(root)) {}

    void put(std::string path, std::string text) { m_files.insert_or_assign(std::move(path), std::move(text)); }

    std::optional<std::string> read(std::string_view path, engine::FileKind kind, std::string& why) const override {
        if (auto it = m_files.find(path); it != m_files.end()) return it->second;
        return m_dir.read(path, kind, why);
    }
    std::string problem(std::string_view path) const override {
        return m_files.find(path) != m_files.end() ? "" : m_dir.problem(path);
    }

private:
    engine::DirectoryAssets m_dir;
    std::map<std::string, std::string, std::less<>> m_files;
};
