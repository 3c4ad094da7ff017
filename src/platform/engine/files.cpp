#include "platform/engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

std::size_t maxFileBytes(FileKind kind) {
    constexpr std::size_t kKiB = 1024, kMiB = 1024 * kKiB;
    switch (kind) {
        case FileKind::Scene: return 8 * kMiB;
        case FileKind::Config: return 1 * kMiB;
        // Every command is held parsed, so the text's size bounds the run's memory.
        case FileKind::Script: return 1 * kMiB;
        case FileKind::Sound: return 64 * kKiB;
        case FileKind::Sprite: return 4 * kMiB;
        case FileKind::Font: return 32 * kMiB;
        case FileKind::Store: return 64 * kKiB;
        case FileKind::Texts: return 256 * kKiB;
    }
    return 0;
}

std::string_view fileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Scene: return "a scene file";
        case FileKind::Config: return "a configuration file";
        case FileKind::Script: return "a script";
        case FileKind::Sound: return "a sound description";
        case FileKind::Sprite: return "a sprite";
        case FileKind::Font: return "a font";
        case FileKind::Store: return "the settings file";
        case FileKind::Texts: return "a table of texts";
    }
    return "a file";
}

std::string notARegularFile(unsigned mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

namespace {

std::string sizeText(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path, FileKind kind, std::string& why) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errno == ENOENT ? "no such file" : std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    why = notARegularFile(st.st_mode);
    const std::size_t cap = maxFileBytes(kind);
    if (why.empty() && static_cast<unsigned long long>(st.st_size) > cap)
        why = "larger than " + sizeText(cap) + ", the limit for " + std::string(fileKindName(kind));
    if (!why.empty()) {
        ::close(fd);
        return std::nullopt;
    }
    // Reading stops one byte past the limit, so a file that grows while it is read is refused too.
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    while (out.size() <= cap) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, cap + 1 - out.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (out.size() > cap) {
        why = "larger than " + sizeText(cap) + ", the limit for " + std::string(fileKindName(kind));
        return std::nullopt;
    }
    return out;
}

namespace {

std::string errnoText(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

std::string writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errnoText("write");
        if (n == 0) return "write: no progress";
        done += static_cast<std::size_t>(n);
    }
    return "";
}

}  // namespace

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
    std::string target = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            // O_NONBLOCK: a FIFO with no reader fails at once instead of hanging the run.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) return errnoText("open");
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            std::string why = writeAll(fd, bytes);
            if (::close(fd) != 0 && why.empty()) why = errnoText("close");
            return why;
        }
        // Replace the file a link points to, not the link.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const std::string tmp = target + ".tmp." + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errnoText("open");
    std::string why = writeAll(fd, bytes);
    if (::close(fd) != 0 && why.empty()) why = errnoText("close");
    if (why.empty() && ::rename(tmp.c_str(), target.c_str()) != 0) why = errnoText("rename");
    if (!why.empty()) ::unlink(tmp.c_str());
    return why;
}

}  // namespace engine
