#include "platform/engine/log.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/engine/bounded.h"
#include "platform/engine/files.h"
#include "platform/engine/text.h"

namespace engine {

std::string_view levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

Log& Log::instance() {
    static Log log;
    return log;
}

void Log::write(LogLevel level, std::string text) {
    // The sinks get the text escaped: a NUL would cut the line short, a newline would make
    // two entries of one, and an escape sequence in a name would reach the terminal. The
    // kept entry (and so the state dump) holds the text as it was.
    if (m_file || (m_echo && level != LogLevel::Info)) {
        const std::string shown = printable(text);
        const std::string_view name = levelName(level);
        if (m_file) {
            std::string line = std::string(name) + "\t" + shown + "\n";
            bool ok = std::fwrite(line.data(), 1, line.size(), m_file) == line.size();
            ok = std::fflush(m_file) == 0 && ok;
            if (!ok) {
                // The entry stays in memory (and in the dump); the run reports the loss at its end.
                if (m_failedWrites++ == 0) {
                    m_failure = std::strerror(errno);
                    m_failureSerial = m_serial;
                }
                std::clearerr(m_file);
            }
        }
        if (m_echo && level != LogLevel::Info) {
            std::string line = std::string(name) + ": " + shown + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
    appendBounded(m_entries, LogEntry{level, std::move(text)}, kMaxEntries);
    ++m_serial;
}

WriteFailure Log::lastAsFailure() const {
    if (m_entries.empty()) return {};
    return {m_serial - 1, m_entries.back().text};
}

bool Log::openFile(const std::string& path) {
    closeFile();
    // Without blocking: a FIFO nobody reads is refused instead of hanging the start. A pipe
    // with a reader (or a terminal) is written as usual; a link at the name is replaced by
    // the log, never written through.
    std::string why;
    const int fd = openForWriting(path, false, why);
    if (fd < 0) return false;
    m_file = ::fdopen(fd, "w");
    if (!m_file) ::close(fd);
    m_failedWrites = 0;
    return m_file != nullptr;
}

void Log::closeFile() {
    if (m_file && std::fclose(m_file) != 0 && m_failedWrites++ == 0) {
        m_failure = std::strerror(errno);
        m_failureSerial = m_serial;
    }
    m_file = nullptr;
}

}  // namespace engine
