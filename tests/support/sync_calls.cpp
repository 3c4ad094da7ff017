/*
 * Puts its own fsync and rename in front of the C library's, noting calls in one shared record
 * while recording is on. Apart from an fsync chosen to fail, each call goes on to the real
 * function.
 */
#include "support/sync_calls.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

SyncCalls& syncCalls() {
    static SyncCalls calls;
    return calls;
}

namespace {

std::string pathOf(int fd) {
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("?");
}

template <typename F>
F next(const char* name) {
    // RTLD_NEXT looks past this binary's own definition; otherwise the wrapper would find and call
    // itself.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    SyncCalls& s = syncCalls();
    if (s.recording) {
        const std::string path = pathOf(fd);
        s.calls.push_back("fsync " + path);
        if (path == s.failSyncOf) {
            errno = EIO;
            return -1;
        }
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    if (syncCalls().recording) syncCalls().calls.push_back(std::string("rename ") + from + " -> " + to);
    return real(from, to);
}
