// The persistent store under crashes: a writer killed at random moments, and the whole game
// started over a damaged file. (Short writes, full disks and each kind of damaged file are
// covered store by store in the services tests.)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "app/session.h"
#include "game/scenes.h"
#include "platform/engine/log.h"
#include "platform/services/services.h"
#include "platform/services/store.h"
#include "support/files.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

int temporaries(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp.") != std::string::npos) ++n;
    return n;
}

std::vector<std::string> storeWarnings() {
    std::vector<std::string> out;
    for (const auto& e : engine::Log::instance().entries())
        if (e.level == engine::LogLevel::Warning && e.text.starts_with("STORE:")) out.push_back(e.text);
    return out;
}

bool readInt(int fd, int& v) {
    std::size_t got = 0;
    auto* p = reinterpret_cast<char*>(&v);
    while (got < sizeof v) {
        const ssize_t n = ::read(fd, p + got, sizeof v - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void writeInt(int fd, int v) {
    if (::write(fd, &v, sizeof v) != sizeof v) ::_exit(3);
}

class StoreCrash : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().setEcho(false);
        engine::Log::instance().clear();
    }
    ScratchFolder m_dir{"tt-store"};
    const std::string m_file = (m_dir.path() / "prefs.json").string();
};

}  // namespace

// A child sets "isRated" to 1, 2, 3 ... and reports each value once setInt returned. It is
// killed at a random moment; the value read back must be the last one reported or the one
// after it (the save in flight), and the rest of the store must be whole.
TEST_F(StoreCrash, AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewValue) {
    {
        services::FileStore s(m_file);
        s.setInt("volume", 7);
        s.setInt("isRated", 0);
    }
    const int kills = envInt("TT_STORE_KILLS", 300);
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int midWrite = 0, faults = 0;
    for (int i = 0; i < kills && faults < 5; ++i) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            services::FileStore s(m_file);
            int v = s.getInt("isRated") + 1;
            writeInt(fds[1], v);  // ready
            for (;; ++v) {
                s.setInt("isRated", v);
                writeInt(fds[1], v);
            }
        }
        ::close(fds[1]);
        int first = 0;
        ASSERT_TRUE(readInt(fds[0], first)) << "the writer did not start";
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        int acked = first - 1;
        for (int v; readInt(fds[0], v);) acked = v;
        ::close(fds[0]);
        if (temporaries(m_dir.path()) > 0) ++midWrite;

        engine::Log::instance().clear();
        services::FileStore back(m_file);
        const int v = back.getInt("isRated");
        const bool ok = back.hasKey("isRated") && (v == acked || v == acked + 1) && back.getInt("volume") == 7 &&
                        storeWarnings().empty() && !fs::exists(m_file + ".bad") && temporaries(m_dir.path()) == 0;
        if (!ok) {
            ++faults;
            ADD_FAILURE() << "kill " << i << ": last saved " << acked << ", read back " << v << " (has key "
                          << back.hasKey("isRated") << "), volume " << back.getInt("volume") << ", "
                          << storeWarnings().size() << " warnings, .bad " << fs::exists(m_file + ".bad");
        }
    }
    services::FileStore end(m_file);
    std::cout << "[ kills    ] " << kills << " kills, " << midWrite << " while a temporary file existed, "
              << end.getInt("isRated") << " saves in all\n";
    EXPECT_GT(midWrite, 0) << "no kill landed inside a save; the test proves little";
}

// The game starts and plays over a damaged file: the defaults are used and one warning said so.
TEST_F(StoreCrash, TheGamePlaysOverADamagedFile) {
    const std::string garbage = "{\"version\": 1, \"values\": {\"isRated\": ";
    spit(m_file, garbage);
    app::SessionOptions o;
    o.assetRoot = HeadlessGame::shippedAssets();
    o.prefsFile = m_file;
    app::Session session(o);
    session.start(game::scenes::kMenu);
    for (int i = 0; i < 120; ++i) session.step();
    EXPECT_EQ(storeWarnings().size(), 1u);
    EXPECT_EQ(services::current().prefs->getInt("isRated"), 0);
    EXPECT_EQ(readFile(m_file + ".bad"), garbage);
    services::current().prefs->setInt("isRated", 1);
    EXPECT_EQ(services::FileStore(m_file).getInt("isRated"), 1);
}
