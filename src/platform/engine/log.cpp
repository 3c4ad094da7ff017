#include "platform/engine/log.h"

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
            std::fwrite(line.data(), 1, line.size(), m_file);
            std::fflush(m_file);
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
    m_file = std::fopen(path.c_str(), "w");
    return m_file != nullptr;
}

void Log::closeFile() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace engine
