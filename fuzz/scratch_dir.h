#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

/// A fresh folder for this fuzzing process, in memory when the machine has /dev/shm, named
/// `<prefix><pid>`. libFuzzer may leave without running exit handlers, so this also clears the
/// folders of earlier runs whose process is gone.
inline std::filesystem::path freshScratchDir(const std::string& prefix) {
    namespace fs = std::filesystem;
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(base, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const long pid = std::atol(name.c_str() + prefix.size());
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
    }
    const fs::path dir = base / (prefix + std::to_string(::getpid()));
    fs::remove_all(dir, ec);
    return dir;
}
