// The persistent store under crashes and failing disks: a writer killed at random moments,
// saves cut short by a file size limit, and damaged files found at start.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>

#include "app/session.h"
#include "platform/engine/log.h"
#include "platform/services/services.h"
#include "platform/services/store.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "tt-store-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        m_path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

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

/// Runs `body` in a child process (a file size limit or a crash must not touch the test
/// runner) and returns the faults it reported, plus one if it did not end normally.
std::vector<std::string> inChild(const std::function<void(const std::function<void(std::string)>&)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {"pipe failed"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body([&](const std::string& fault) {
            const std::string line = fault + "\n";
            if (::write(fds[1], line.data(), line.size()) < 0) ::_exit(3);
        });
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;)
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<std::string> faults;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) faults.push_back(l);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        faults.push_back("the child ended abnormally (status " + std::to_string(status) + ")");
    return faults;
}

class StoreTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().setEcho(false);
        engine::Log::instance().clear();
    }
    TempDir m_dir;
    const std::string m_file = (m_dir.path() / "prefs.json").string();
};

}  // namespace

// A child sets "isRated" to 1, 2, 3 ... and reports each value once setInt returned. It is
// killed at a random moment; the value read back must be the last one reported or the one
// after it (the save in flight), and the rest of the store must be whole.
TEST_F(StoreTest, AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewValue) {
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

struct LimitCase {
    const char* what;
    long limit;  // bytes; -1 = one less than the file that would be written
    enum Recovery { Flush, NextSet, Destructor } recovery;
};

class StoreFullDisk : public StoreTest, public testing::WithParamInterface<LimitCase> {};

// With a file size limit the save is cut short (or cannot write at all): the old file stays
// as it was, the value lives on in memory, one warning covers the run of failures, and the
// value is written once the limit is lifted.
TEST_P(StoreFullDisk, KeepsTheOldFileAndTheValueInMemoryAndSavesWhenItCan) {
    {
        services::FileStore s(m_file);
        s.setInt("volume", 7);
        s.setInt("isRated", 0);
    }
    const std::string before = slurp(m_file);
    const LimitCase c = GetParam();
    const auto faults = inChild([&](const std::function<void(std::string)>& fault) {
        ::signal(SIGXFSZ, SIG_IGN);
        engine::Log::instance().clear();
        auto store = std::make_unique<services::FileStore>(m_file);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = static_cast<rlim_t>(c.limit >= 0 ? c.limit : static_cast<long>(before.size()) - 1);
        ::setrlimit(RLIMIT_FSIZE, &small);

        store->setInt("isRated", 1);
        store->setInt("isRated", 1);
        if (store->getInt("isRated") != 1) fault("the value was not kept in memory");
        if (!store->unsaved()) fault("the store does not know the value is unsaved");
        if (store->flush()) fault("flush reported success under the limit");
        if (slurp(m_file) != before) fault("the old file was changed");
        if (temporaries(m_dir.path()) != 0) fault("a temporary file was left behind");
        const auto warnings = storeWarnings();
        if (warnings.size() != 1) fault(std::to_string(warnings.size()) + " warnings for one run of failures");

        ::setrlimit(RLIMIT_FSIZE, &old);
        switch (c.recovery) {
            case LimitCase::Flush:
                if (!store->flush()) fault("flush failed once the limit was lifted");
                break;
            case LimitCase::NextSet: store->setInt("volume", 8); break;
            case LimitCase::Destructor: break;
        }
        store.reset();
        services::FileStore back(m_file);
        if (back.getInt("isRated") != 1) fault("the value was not written once the limit was lifted");
        if (fs::exists(m_file + ".bad")) fault("the saved file was not accepted");
    });
    for (const auto& f : faults) ADD_FAILURE() << c.what << ": " << f;
}

INSTANTIATE_TEST_SUITE_P(Limits, StoreFullDisk,
                         testing::Values(LimitCase{"no room at all", 0, LimitCase::Flush},
                                         LimitCase{"room for one byte", 1, LimitCase::NextSet},
                                         LimitCase{"a short write", 40, LimitCase::Destructor},
                                         LimitCase{"one byte short", -1, LimitCase::Flush}));

struct BadFile {
    const char* what;
    std::function<std::string(const std::string& good)> make;
};

class StoreBadFile : public StoreTest, public testing::WithParamInterface<BadFile> {};

// A file the store cannot use at start: the store starts empty (every key reads 0), says so
// once, keeps the file aside byte for byte and saves a good file on the next set.
TEST_P(StoreBadFile, StartsEmptyWithOneWarningAndKeepsTheFileAside) {
    {
        services::FileStore s(m_file);
        s.setInt("isRated", 1);
    }
    const std::string bad = GetParam().make(slurp(m_file));
    spit(m_file, bad);
    engine::Log::instance().clear();

    services::FileStore s(m_file);
    EXPECT_TRUE(s.values().empty());
    EXPECT_FALSE(s.hasKey("isRated"));
    EXPECT_EQ(s.getInt("isRated"), 0);
    const auto warnings = storeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(m_file), std::string::npos) << warnings[0];
    ASSERT_TRUE(fs::exists(m_file + ".bad"));
    EXPECT_EQ(slurp(m_file + ".bad"), bad) << "the file kept aside differs from the one found";

    s.setInt("isRated", 1);
    EXPECT_EQ(services::FileStore(m_file).getInt("isRated"), 1);
    EXPECT_EQ(slurp(m_file + ".bad"), bad);
    EXPECT_EQ(storeWarnings().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoreBadFile,
    testing::Values(
        BadFile{"empty", [](const std::string&) { return std::string(); }},
        BadFile{"truncated", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        BadFile{"garbage", [](const std::string&) { return std::string("\x00\xff\x13{{\"\x80", 7); }},
        BadFile{"huge", [](const std::string& g) { return g + std::string(services::FileStore::kMaxFileBytes, ' '); }},
        BadFile{"a changed value",
                [](const std::string& g) {
                    std::string t = g;
                    t[t.find("\"isRated\": 1") + 11] = '5';
                    return t;
                }},
        BadFile{"another program's JSON", [](const std::string&) { return std::string("{\"isRated\": 1}"); }}),
    [](const testing::TestParamInfo<BadFile>& info) {
        std::string n;
        for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// The game starts and plays over a damaged file: the defaults are used and one warning said so.
TEST_F(StoreTest, TheGamePlaysOverADamagedFile) {
    const std::string garbage = "{\"version\": 1, \"values\": {\"isRated\": ";
    spit(m_file, garbage);
    app::SessionOptions o;
    o.assetRoot = HeadlessGame::shippedAssets();
    o.prefsFile = m_file;
    app::Session session(o);
    session.start(0);
    for (int i = 0; i < 120; ++i) session.step();
    EXPECT_EQ(storeWarnings().size(), 1u);
    EXPECT_EQ(services::current().prefs->getInt("isRated"), 0);
    EXPECT_EQ(slurp(m_file + ".bad"), garbage);
    services::current().prefs->setInt("isRated", 1);
    EXPECT_EQ(services::FileStore(m_file).getInt("isRated"), 1);
}
