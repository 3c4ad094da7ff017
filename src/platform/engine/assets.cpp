#include "platform/engine/assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

bool DirectoryAssets::isSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part == ".." || part.empty()) return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> DirectoryAssets::read(std::string_view path) const {
    if (!isSafeRelative(path)) return std::nullopt;
    std::ifstream in(m_root + "/" + std::string(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool DirectoryAssets::exists(std::string_view path) const {
    if (!isSafeRelative(path)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(m_root + "/" + std::string(path), ec);
}

}  // namespace engine
