#include "platform/engine/log.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/engine/bounded.h"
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
                if (m_failedWrites++ == 0) m_failure = std::strerror(errno);
                std::clearerr(m_file);
            }
        }
        if (m_echo && level != LogLevel::Info) {
            std::string line = std::string(name) + ": " + shown + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
    appendBounded(m_entries, LogEntry{level, std::move(text)}, kMaxEntries);
}

bool Log::openFile(const std::string& path) {
    closeFile();
    // Without blocking: a FIFO nobody reads is refused instead of hanging the start. A pipe
    // with a reader (or a terminal) is written as usual.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_file = ::fdopen(fd, "w");
    if (!m_file) ::close(fd);
    m_failedWrites = 0;
    return m_file != nullptr;
}

void Log::closeFile() {
    if (m_file && std::fclose(m_file) != 0 && m_failedWrites++ == 0) m_failure = std::strerror(errno);
    m_file = nullptr;
}

}  // namespace engine
