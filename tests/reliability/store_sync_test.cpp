// What the store does when a sync fails (the order of its syncs is checked in the services
// tests); support/sync_calls.h wraps fsync for the whole binary.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/services/store.h"
#include "support/files.h"
#include "support/sync_calls.h"

namespace {

namespace fs = std::filesystem;

class StoreSync : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().setEcho(false);
        m_file = (m_dir / "prefs.json").string();
        m_tmp = m_file + ".tmp." + std::to_string(::getpid());
        services::FileStore(m_file).setInt("isRated", 0);
        engine::Log::instance().clear();
    }
    void TearDown() override { syncCalls() = {}; }
    static std::size_t indexOf(const std::vector<std::string>& calls, const std::string& call) {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call) return i;
        return calls.size();
    }
    std::size_t warnings() const {
        std::size_t n = 0;
        for (const auto& e : engine::Log::instance().entries()) n += e.level == engine::LogLevel::Warning;
        return n;
    }

    ScratchFolder m_scratch{"tt-sync"};
    fs::path m_dir = m_scratch.path();
    std::string m_file, m_tmp;
};

}  // namespace

// A failed fsync is a failed save, not something to retry into a false success: the old file
// stays, the value stays in memory and unsaved, and the next save writes it.
TEST_F(StoreSync, AFailedSyncOfTheNewFileIsAFailedSave) {
    const std::string before = readFile(m_file);
    services::FileStore store(m_file);
    syncCalls().recording = true;
    syncCalls().failSyncOf = m_tmp;
    store.setInt("isRated", 1);
    EXPECT_EQ(store.getInt("isRated"), 1);
    EXPECT_TRUE(store.unsaved());
    EXPECT_EQ(readFile(m_file), before);
    EXPECT_FALSE(fs::exists(m_tmp));
    EXPECT_EQ(warnings(), 1u);
    syncCalls().failSyncOf.clear();
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.unsaved());
    EXPECT_EQ(services::FileStore(m_file).getInt("isRated"), 1);
}

// The rename has happened but may not last: the store says the value is unsaved and syncs again.
TEST_F(StoreSync, AFailedSyncOfTheFolderIsTriedAgain) {
    services::FileStore store(m_file);
    syncCalls().recording = true;
    syncCalls().failSyncOf = m_dir.string();
    store.setInt("isRated", 1);
    EXPECT_TRUE(store.unsaved());
    EXPECT_EQ(warnings(), 1u);
    syncCalls().failSyncOf.clear();
    syncCalls().calls.clear();
    EXPECT_TRUE(store.flush());
    EXPECT_LT(indexOf(syncCalls().calls, "fsync " + m_dir.string()), syncCalls().calls.size());
    EXPECT_EQ(services::FileStore(m_file).getInt("isRated"), 1);
}
