#include "platform/services/analytics_local.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/engine/bounded.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"

namespace services {

LocalAnalytics::LocalAnalytics(std::string eventsFile) : m_file(std::move(eventsFile)) {}

void LocalAnalytics::initialize() {
    AnalyticsEvent e{"initialize", std::nullopt, "", std::nullopt};
    engine::log::info("ANALYTICS: initialised");
    append(e);
}

void LocalAnalytics::progression(ProgressionStatus status, std::string_view name, std::optional<int> score) {
    AnalyticsEvent e{"progression", status, std::string(name), score};
    std::string line = "ANALYTICS: [" + e.name + "] " + std::string(statusName(status));
    if (score) line += ", score " + std::to_string(*score);
    engine::log::info(std::move(line));
    append(e);
}

namespace {

// Opens the events file for appending without blocking (a FIFO in its place) and only when it
// is a regular file; a link at its name is replaced by a file of its own, never appended
// through. -1 with the reason otherwise.
int openForAppend(const std::string& path, std::string& why) {
    const int fd = engine::openForWriting(path, true, why);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else {
        why = engine::notARegularFile(st.st_mode);
        if (why.empty()) return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

std::string LocalAnalytics::write(const std::string& text) {
    std::string why;
    int fd = openForAppend(m_file, why);
    if (fd < 0) return why;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<std::size_t>(st.st_size) + text.size() > kMaxFileBytes) {
        // Full: the older half of the record moves aside, replacing the one before it.
        ::close(fd);
        const std::string old = m_file + ".1";
        // Only a regular file (or a link, itself) is replaced by the rotation: never a device
        // put in its place.
        struct stat oldSt {};
        if (::lstat(old.c_str(), &oldSt) == 0 && !S_ISREG(oldSt.st_mode) && !S_ISLNK(oldSt.st_mode))
            return old + ": " + engine::notARegularFile(oldSt.st_mode) + ", so the file cannot rotate";
        if (::rename(m_file.c_str(), old.c_str()) != 0) return std::string("rename: ") + std::strerror(errno);
        fd = openForAppend(m_file, why);
        if (fd < 0) return why;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "no progress";
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
    return why;
}

void LocalAnalytics::append(const AnalyticsEvent& e) {
    engine::appendBounded(m_events, e);
    if (m_file.empty()) return;
    nlohmann::json j;
    j["event"] = e.kind;
    if (e.status) j["status"] = statusName(*e.status);
    if (e.kind == "progression") j["name"] = e.name;
    if (e.score) j["score"] = *e.score;
    j["time"] =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string why = write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    if (!why.empty()) {
        ++m_failedWrites;
        if (!m_failing) {
            engine::log::warning("ANALYTICS: [" + m_file + "] cannot append the event (" + why + ")");
            if (m_firstFailure.empty()) m_firstFailure = engine::Log::instance().lastAsFailure();
        }
    }
    m_failing = !why.empty();
}

std::string analyticsFileIn(const std::string& dir) {
    if (dir.empty()) return "";
    return dir.back() == '/' ? dir + "analytics.jsonl" : dir + "/analytics.jsonl";
}

}  // namespace services
