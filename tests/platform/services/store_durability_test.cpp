// A crash can only be simulated for the process, not for the machine: what survives a power cut
// depends on the order of the sync calls. This binary defines fsync and rename itself, which
// takes precedence over the C library's for all code linked into it, and records each call.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/store.h"

namespace fs = std::filesystem;

namespace {

bool g_recording = false;
std::vector<std::string> g_calls;

std::string pathOfFd(int fd) {
    std::error_code ec;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto next = real<int (*)(int)>("fsync");
    if (g_recording) g_calls.push_back("fsync " + pathOfFd(fd));
    return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    if (g_recording) g_calls.push_back(std::string("rename ") + from + " -> " + to);
    return next(from, to);
}

TEST(StoreDurability, TheTemporaryIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    std::string tmpl = (fs::temp_directory_path() / "tt-durable-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = fs::canonical(tmpl);
    const std::string file = (dir / "prefs.json").string();
    const std::string tmp = file + ".tmp." + std::to_string(::getpid());
    {
        services::FileStore s(file);
        g_recording = true;
        s.setInt("isRated", 1);
        g_recording = false;
    }
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"fsync " + tmp, "rename " + tmp + " -> " + file, "fsync " + dir.string()}));
    fs::remove_all(dir);
}
