#include "platform/engine/log.h"

#include "platform/engine/bounded.h"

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
    if (m_file) {
        std::fprintf(m_file, "%s\t%s\n", std::string(levelName(level)).c_str(), text.c_str());
        std::fflush(m_file);
    }
    if (m_echo && level != LogLevel::Info)
        std::fprintf(stderr, "%s: %s\n", std::string(levelName(level)).c_str(), text.c_str());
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
