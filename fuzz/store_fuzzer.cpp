// Feeds arbitrary bytes to the persistent store as the file it finds at start. The store must
// either take the values (and write them back so that they read the same) or keep the file
// aside byte for byte and start empty; it must never crash.

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/log.h"
#include "platform/services/store.h"
#include "scratch_dir.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

// A scratch folder in memory when there is one: every set syncs the file. libFuzzer may leave
// without running exit handlers, so each run clears the folders of runs that are gone.
fs::path scratch() {
    const fs::path dir = freshScratchDir("tt-store-fuzz-");
    fs::create_directories(dir);
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = [] {
        engine::Log::instance().setEcho(false);
        return scratch();
    }();
    const fs::path file = dir / "prefs.json";
    const fs::path bad = dir / "prefs.json.bad";
    std::error_code ec;
    fs::remove(bad, ec);
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << input;
    }
    engine::Log::instance().clear();
    services::FileStore store(file.string());
    const std::size_t warnings = engine::Log::instance().entries().size();
    if (fs::exists(bad)) {
        if (!store.values().empty()) fail("values were taken from a file that was set aside");
        if (readFile(bad) != input) fail("the file set aside differs from the one found");
        if (warnings != 1) fail("a file set aside gave other than one warning");
    } else {
        if (warnings != 0) fail("a warning without setting the file aside");
        if (readFile(file) != input) fail("an accepted file was changed by reading it");
        // Written back, the same values must read the same.
        const services::KeyValueStore::Values before = store.values();
        store.setInt("fuzz", 1);
        services::FileStore back(file.string());
        services::KeyValueStore::Values expected = before;
        expected["fuzz"] = 1;
        if (back.values() != expected) fail("values written back read differently");
        if (fs::exists(bad)) fail("a file the store wrote was set aside");
    }
    return 0;
}
