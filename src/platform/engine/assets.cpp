/*
 * Serves files below one root directory, judging a path by its text before touching the file
 * system. Both read and problem start with that check; the first then loads the file, the second
 * only inspects it with stat.
 */
#include "platform/engine/assets.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool DirectoryAssets::isSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The `<=` admits one last pass at the end of the text, so "a/" yields "a" and then an empty
    // part, and is refused. "a/b" ends with start at 4, past its size of 3.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part == ".." || part.empty()) return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> DirectoryAssets::read(std::string_view path, FileKind kind, std::string& why) const {
    if (!isSafeRelative(path)) {
        why = "not a plain relative path";
        return std::nullopt;
    }
    return readRegularFile(m_root + "/" + std::string(path), kind, why);
}

std::string DirectoryAssets::problem(std::string_view path) const {
    if (!isSafeRelative(path)) return "not a plain relative path";
    struct stat st {};
    if (::stat((m_root + "/" + std::string(path)).c_str(), &st) != 0)
        return errno == ENOENT ? "no such file" : std::strerror(errno);
    return notARegularFile(st.st_mode);
}

}  // namespace engine
