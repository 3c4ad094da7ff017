#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/bounded.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// "info", "warning" or "error", as the state dump and the log file spell it.
std::string_view levelName(LogLevel level);

/// The first write of one kind that failed (a picture, the settings, …): the log line that
/// said so and the log's serial when it was written, so that the first of several kinds is known.
struct WriteFailure {
    std::uint64_t serial = 0;
    std::string line;
    bool empty() const { return line.empty(); }
};

struct LogEntry {
    LogLevel level;
    std::string text;
};

/// The debug log: every entry is kept in memory (the state dump lists them) and
/// optionally written to a file as `LEVEL<TAB>text`, one line per entry.
class Log {
public:
    /// The process-wide log.
    static Log& instance();

    void write(LogLevel level, std::string text);
    const std::vector<LogEntry>& entries() const { return m_entries; }
    /// Forgets the kept entries; the file sink stays.
    void clear() { m_entries.clear(); }
    /// Mirrors every later entry to `path`; returns false when it cannot be opened.
    bool openFile(const std::string& path);
    void closeFile();
    /// How many entries could not be written to the file since it was opened (a full disk).
    int failedWrites() const { return m_failedWrites; }
    /// Why the first of them failed, and the serial of its entry.
    const std::string& writeFailure() const { return m_failure; }
    std::uint64_t writeFailureSerial() const { return m_failureSerial; }
    /// How many entries were ever written (counting those the bound let go): the next one's serial.
    std::uint64_t serial() const { return m_serial; }
    /// A WriteFailure for the entry just written (the last of `entries()`).
    WriteFailure lastAsFailure() const;
    /// Also prints each entry to stderr (on by default for warnings and errors).
    void setEcho(bool on) { m_echo = on; }

    /// Bounds the in-memory list so endless runs stay flat; the oldest entries go first.
    static constexpr std::size_t kMaxEntries = kMaxRecordEntries;

private:
    std::vector<LogEntry> m_entries;
    std::FILE* m_file = nullptr;
    int m_failedWrites = 0;
    std::string m_failure;
    std::uint64_t m_failureSerial = 0;
    std::uint64_t m_serial = 0;
    bool m_echo = true;
};

namespace log {
inline void info(std::string text) { Log::instance().write(LogLevel::Info, std::move(text)); }
inline void warning(std::string text) { Log::instance().write(LogLevel::Warning, std::move(text)); }
inline void error(std::string text) { Log::instance().write(LogLevel::Error, std::move(text)); }
}  // namespace log

}  // namespace engine
