#pragma once

#include <string>
#include <vector>

/// The fsync and rename calls of this test binary. A binary that uses this gets sync_calls.cpp
/// linked in, whose fsync and rename take precedence over the C library's for all code linked
/// into it: they record each call while `recording` is on, and fsync fails with EIO for the
/// path `failSyncOf`. Crashes can only be simulated for the process, not for the machine, so
/// the order of these calls is what tells whether a save survives a power cut.
struct SyncCalls {
    bool recording = false;
    std::vector<std::string> calls;  ///< "fsync PATH", "rename FROM -> TO"
    std::string failSyncOf;
};

SyncCalls& syncCalls();
