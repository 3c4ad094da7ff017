#include "platform/engine/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
    // The largest unit that divides evenly is used, so the limit is printed exactly: 65536 becomes
    // 64 KiB, while 1536 stays 1536 bytes.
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
    // Asking the descriptor rather than the path ties the checks to the very file that is read
    // below, even if the path is replaced in between.
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    // This also clears any text the caller left in `why`; from here on, empty means the file may
    // be read.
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
        // The loop condition keeps the requested count at 1 or more, so a result of 0 can only
        // mean the end of the file. For a 64 KiB limit, four full reads reach the cap and a fifth
        // asks for one byte: getting it refuses the file, getting none accepts it.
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
    // write may take only part of the bytes, so `done` advances by what was accepted and the rest
    // is offered again. An interrupted call is simply repeated.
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

/// True for a link that names one of this process's own open streams: /dev/stdout,
/// /dev/stderr, /dev/fd/N, /proc/self/fd/N (a pipe or terminal the caller handed over).
/// Those are written through, as the caller asked; no other link is.
static bool ownStream(const std::string& path) {
    struct stat link {
    }, target{};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
    if (::stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode) || S_ISDIR(target.st_mode)) return false;
    if (path.starts_with("/dev/fd/") || path.starts_with("/proc/self/fd/")) return true;
    for (const int fd : {1, 2}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && stream.st_dev == target.st_dev && stream.st_ino == target.st_ino) return true;
    }
    return false;
}

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
    struct stat st {};
    // lstat: a link is not looked through. It is replaced like a regular file, by the rename.
    const bool stream = ownStream(path);
    if (stream || (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))) {
        // O_NONBLOCK: a FIFO with no reader fails at once instead of hanging the run.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (stream ? 0 : O_NOFOLLOW));
        if (fd < 0) return errnoText("open");
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        std::string why = writeAll(fd, bytes);
        if (::close(fd) != 0 && why.empty()) why = errnoText("close");
        return why;
    }
    // Beside the name given, not beside a link's target: rename() then replaces the name itself.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errnoText("open");
    std::string why = writeAll(fd, bytes);
    if (::close(fd) != 0 && why.empty()) why = errnoText("close");
    if (why.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) why = errnoText("rename");
    if (!why.empty()) ::unlink(tmp.c_str());
    return why;
}

int openForWriting(const std::string& path, bool append, std::string& why) {
    const int common =
        O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (ownStream(path) ? 0 : O_NOFOLLOW) | (append ? O_APPEND : 0);
    int fd = ::open(path.c_str(), common);
    if (fd < 0 && errno == ELOOP) {
        // A link at the name: it goes (the file it points to stays as it is), and a file of
        // our own takes its place. O_EXCL: a link planted again meanwhile is not followed either.
        if (::unlink(path.c_str()) != 0) {
            why = errnoText("unlink the link");
            return -1;
        }
        errno = ENOENT;
    }
    if (fd < 0 && errno == ENOENT) fd = ::open(path.c_str(), common | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st {};
    if (!append && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        why = errnoText("ftruncate");
        ::close(fd);
        return -1;
    }
    return fd;
}

int removeStaleTemporaries(const std::string& dir, const std::string& prefix) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (!name.starts_with(prefix)) continue;
        const std::size_t mark = name.rfind(".tmp.");
        if (mark == std::string_view::npos || mark == 0) continue;
        const std::string_view digits = name.substr(mark + 5);
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        // A live process (this one, or another run writing into the same folder) is not disturbed.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const std::string full = (dir.empty() ? std::string(".") : dir) + "/" + std::string(name);
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
        if (::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

}  // namespace engine
