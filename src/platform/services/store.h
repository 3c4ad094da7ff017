#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/log.h"

namespace services {

/// The persistent integer key-value store the game keeps its settings in. Keys are
/// case-sensitive; a missing key reads as 0.
class KeyValueStore {
public:
    using Values = std::map<std::string, int, std::less<>>;

    virtual ~KeyValueStore() = default;
    /// True when `key` was ever set (a stored 0 counts).
    virtual bool hasKey(std::string_view key) const = 0;
    /// Stores `value` under `key`; a file-backed store makes it lasting before returning.
    virtual void setInt(std::string_view key, int value) = 0;
    /// The value under `key`, or 0 when there is none.
    virtual int getInt(std::string_view key) const = 0;
    /// Makes every value lasting; false when that failed (the values stay in memory).
    virtual bool flush() = 0;
    /// Every key and value, in key order (the state dump lists them).
    virtual const Values& values() const = 0;
    /// Saves that failed since the values were last all saved (0 while nothing is unsaved),
    /// and the warning of the first of them: a run ending with some reports them.
    virtual int failedSaves() const { return 0; }
    virtual const engine::WriteFailure* firstSaveFailure() const { return nullptr; }
};

/// Keeps the values in memory only: for tests and runs that must leave no trace.
class MemoryStore final : public KeyValueStore {
public:
    bool hasKey(std::string_view key) const override { return m_values.find(key) != m_values.end(); }
    void setInt(std::string_view key, int value) override;
    int getInt(std::string_view key) const override;
    bool flush() override { return true; }
    const Values& values() const override { return m_values; }

private:
    Values m_values;
};

/// Keeps the values in one small JSON file (a version, the values and their checksum).
///
/// Every set rewrites the whole file: it goes to `<file>.tmp.<pid>` next to it, is synced,
/// renamed over the old file, and the directory is synced, so a crash leaves either the old
/// or the new file, never a mix. A save that fails (disk full, file size limit) leaves the
/// old file as it was, logs one warning for the run of failures, keeps the value in memory
/// and is tried again on the next set or flush.
///
/// A file that cannot be used at start (empty, truncated, not JSON, wrong version or
/// checksum, larger than kMaxFileBytes) is renamed to `<file>.bad` (or, when an earlier one
/// is there, the first free `<file>.bad.N`), logged as one warning, and the store starts empty. Left-over temporary
/// files of earlier runs are removed.
///
/// A file that exists but cannot be read (no permission, a read error) may hold values this
/// run cannot see, so it is never overwritten: the store says so once and keeps every value
/// in memory for the run.
class FileStore final : public KeyValueStore {
public:
    /// Larger files are not settings written by this store.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr int kVersion = 1;
    /// Damaged files kept aside at most (`<file>.bad`, `<file>.bad.1` …).
    static constexpr int kBadCopies = 10;

    /// Loads `path`; its directory is created when missing.
    explicit FileStore(std::string path);
    /// Tries once more to save values a failed save left unsaved.
    ~FileStore() override;
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    bool hasKey(std::string_view key) const override { return m_values.find(key) != m_values.end(); }
    void setInt(std::string_view key, int value) override;
    int getInt(std::string_view key) const override;
    bool flush() override;
    const Values& values() const override { return m_values; }

    const std::string& path() const { return m_path; }

    /// Why the store must not use `path`, or "" when it may: something that is not a regular
    /// file (a device, a FIFO, a folder) is never read or replaced. Checked before the store is
    /// made, so that nothing that can block is opened.
    static std::string refusal(const std::string& path);
    /// True while some value is in memory only because its save failed.
    bool unsaved() const { return m_dirty; }
    int failedSaves() const override { return m_dirty ? m_failedSaves : 0; }
    const engine::WriteFailure* firstSaveFailure() const override { return m_dirty ? &m_firstFailure : nullptr; }

private:
    void load();
    void setAside(const std::string& why);
    void removeStaleTemporaries() const;
    bool save();

    std::string m_path;
    Values m_values;
    bool m_dirty = false;
    bool m_failing = false;    // one warning per run of failed saves
    bool m_leaveFile = false;  // the file exists but could not be read: it is never written
    int m_failedSaves = 0;     // since the last save that took every value
    engine::WriteFailure m_firstFailure;
    engine::WriteFailure m_unreadable;  // the warning that the file could not be read
};

/// The game's own folder for lasting data: $XDG_DATA_HOME/tidytruck, else
/// ~/.local/share/tidytruck, created when missing. Empty (and one warning) when neither
/// variable is set or the folder cannot be created.
std::string userDataDir();

/// `userDataDir()/prefs.json`, or empty when there is no data folder.
std::string defaultPrefsPath();

}  // namespace services
