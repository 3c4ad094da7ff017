// The order of the store's sync calls, which decides what survives a power cut.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/store.h"
#include "support/files.h"
#include "support/sync_calls.h"

namespace fs = std::filesystem;

TEST(StoreDurability, TheTemporaryIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    const ScratchFolder scratch("tt-durable");
    const fs::path& dir = scratch.path();
    const std::string file = (dir / "prefs.json").string();
    // The store names its temporary after the process id, so the expected name is computed at run
    // time.
    const std::string tmp = file + ".tmp." + std::to_string(::getpid());
    {
        services::FileStore s(file);
        // Recording covers the set alone, which keeps calls made while opening or closing the
        // store out of the list.
        syncCalls().recording = true;
        s.setInt("isRated", 1);
        syncCalls().recording = false;
    }
    // Comparing whole vectors makes a missing, extra or reordered call fail.
    EXPECT_EQ(syncCalls().calls,
              (std::vector<std::string>{"fsync " + tmp, "rename " + tmp + " -> " + file, "fsync " + dir.string()}));
}
