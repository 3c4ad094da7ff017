#include "platform/services/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/files.h"
#include "platform/engine/json_input.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"

namespace services {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string errnoText(const char* call, int err) { return std::string(call) + ": " + std::strerror(err); }

// FNV-1a, 32 bits: enough to tell a damaged file from one this store wrote.
std::uint32_t fnv1a(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// The checksum covers the compact form of the values, which is the same however the file was spaced.
std::uint32_t checksumOf(const json& values) {
    return fnv1a(values.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string parentOf(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// Writes all of `data`, going on after short writes and interrupted calls; returns "" or the failure.
std::string writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errnoText("write", errno);
        }
        if (n == 0) return "write: no progress";
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Replaces `path` by `text` so that a crash at any point leaves the old or the new file whole.
// Returns "" on success or what failed; on failure the temporary file is gone and `path` untouched.
std::string replaceDurably(const std::string& path, const std::string& text) {
    // Only a regular file is ever replaced: renaming over a device (/dev/null) would put a
    // file in its place.
    if (const std::string why = FileStore::refusal(path); !why.empty()) return why;
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    // A fresh file every time: whatever lies at the temporary name (a FIFO, a link) is not
    // opened, which could block or write elsewhere.
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errnoText("open", errno);
    std::string why = writeAll(fd, text);
    // A failed fsync is a failed save: retrying it may "succeed" after the kernel dropped the pages.
    if (why.empty() && ::fsync(fd) != 0) why = errnoText("fsync", errno);
    if (::close(fd) != 0 && why.empty()) why = errnoText("close", errno);
    if (why.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) why = errnoText("rename", errno);
    if (!why.empty()) {
        ::unlink(tmp.c_str());
        return why;
    }
    // Without this the rename itself may be lost in a power cut.
    const int dir = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errnoText("open directory", errno);
    if (::fsync(dir) != 0) why = errnoText("fsync directory", errno);
    ::close(dir);
    return why;
}

// Reads at most `cap` + 1 bytes, so an oversized file is noticed without reading all of it.
enum class ReadResult { Ok, Missing, NotAFile, Failed };
ReadResult readCapped(const std::string& path, std::size_t cap, std::string& out, std::string& why) {
    // O_NONBLOCK: a FIFO put in the file's place must not hang the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = errnoText("open", errno);
        return ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::NotAFile;
    }
    out.clear();
    char buf[4096];
    while (out.size() <= cap) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = errnoText("read", errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

// Why `text` is not a file this store wrote, or "" with `values` filled in.
std::string parseStoreFile(const std::string& text, KeyValueStore::Values& values) {
    if (text.empty()) return "the file is empty";
    json doc;
    std::string why;
    if (!engine::parseJsonInput(text, doc, why)) return why;
    if (!doc.is_object()) return "not a JSON object";
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<long long>() != FileStore::kVersion)
        return "missing or unknown version (expected " + std::to_string(FileStore::kVersion) + ")";
    const auto vals = doc.find("values");
    if (vals == doc.end() || !vals->is_object()) return "no \"values\" object";
    const auto sum = doc.find("checksum");
    if (sum == doc.end() || !sum->is_number_unsigned() || sum->get<std::uint64_t>() != checksumOf(*vals))
        return "checksum does not match the values";
    for (const auto& [key, value] : vals->items()) {
        if (!value.is_number_integer()) return "value of " + engine::quoted(key) + " is not an integer";
        const long long v = value.get<long long>();
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
            return "value of " + engine::quoted(key) + " is out of range";
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return "value of " + engine::quoted(key) + " is out of range";
        values.insert_or_assign(key, static_cast<int>(v));
    }
    return {};
}

}  // namespace

void MemoryStore::setInt(std::string_view key, int value) { m_values.insert_or_assign(std::string(key), value); }

int MemoryStore::getInt(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? 0 : it->second;
}

FileStore::FileStore(std::string path) : m_path(std::move(path)) {
    assert(!m_path.empty());
    std::error_code ec;
    fs::create_directories(parentOf(m_path), ec);  // a failure shows up as a failed save
    removeStaleTemporaries();
    load();
}

FileStore::~FileStore() {
    if (m_dirty) save();
}

void FileStore::setInt(std::string_view key, int value) {
    m_values.insert_or_assign(std::string(key), value);
    m_dirty = true;
    save();
}

int FileStore::getInt(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? 0 : it->second;
}

bool FileStore::flush() { return !m_dirty || save(); }

void FileStore::load() {
    std::string text, why;
    switch (readCapped(m_path, kMaxFileBytes, text, why)) {
        case ReadResult::Missing: return;  // the first run
        case ReadResult::NotAFile:
            why = refusal(m_path);
            if (why.empty()) why = "not a regular file";
            [[fallthrough]];
        case ReadResult::Failed:
            // It may hold values (a stored rating) this run cannot see: it is never written.
            m_leaveFile = true;
            engine::log::warning("STORE: [" + m_path + "] cannot be read (" + why +
                                 "); playing with the settings in memory, the file is left as it is");
            m_unreadable = engine::Log::instance().lastAsFailure();
            return;
        case ReadResult::Ok: break;
    }
    if (text.size() > kMaxFileBytes) {
        setAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return;
    }
    Values loaded;
    why = parseStoreFile(text, loaded);
    if (!why.empty()) {
        setAside(why);
        return;
    }
    m_values = std::move(loaded);
}

void FileStore::setAside(const std::string& why) {
    // Each damaged file is kept: `.bad`, then `.bad.1` … `.bad.9`; past ten the last is replaced.
    std::string bad = m_path + ".bad";
    for (int n = 1; n < kBadCopies; ++n) {
        struct stat st {};
        if (::lstat(bad.c_str(), &st) != 0 && errno == ENOENT) break;
        bad = m_path + ".bad." + std::to_string(n);
    }
    if (::rename(m_path.c_str(), bad.c_str()) == 0)
        engine::log::warning("STORE: [" + m_path + "] " + why + "; kept as " + bad + ", starting empty");
    else
        engine::log::warning("STORE: [" + m_path + "] " + why + "; cannot keep it aside (" +
                             errnoText("rename", errno) + "), starting empty");
}

void FileStore::removeStaleTemporaries() const {
    const fs::path target(m_path);
    const std::string prefix = target.filename().string() + ".tmp.";
    const std::string mine = prefix + std::to_string(::getpid());
    std::error_code ec;
    for (fs::directory_iterator it(parentOf(m_path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0 && name != mine) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

bool FileStore::save() {
    if (m_leaveFile) {
        // The warning at start said why; it names this failure too.
        ++m_failedSaves;
        if (m_firstFailure.empty()) m_firstFailure = m_unreadable;
        m_dirty = true;
        return false;
    }
    json values = json::object();
    for (const auto& [key, value] : m_values) values[key] = value;
    const json doc = {{"version", kVersion}, {"values", values}, {"checksum", checksumOf(values)}};
    const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    // A file larger than the cap would be set aside at the next start, losing every value.
    const std::string why = text.size() > kMaxFileBytes ? "the values would take " + std::to_string(text.size()) +
                                                              " bytes, more than " + std::to_string(kMaxFileBytes)
                                                        : replaceDurably(m_path, text);
    if (!why.empty()) {
        if (!m_failing) {
            engine::log::warning("STORE: [" + m_path + "] cannot save (" + why +
                                 "); keeping the values in memory and trying again on the next change");
            if (m_firstFailure.empty()) m_firstFailure = engine::Log::instance().lastAsFailure();
        }
        ++m_failedSaves;
        m_failing = true;
        m_dirty = true;
        return false;
    }
    if (m_failing) engine::log::info("STORE: [" + m_path + "] saved again");
    m_failing = false;
    m_dirty = false;
    m_failedSaves = 0;
    m_firstFailure = {};
    return true;
}

std::string FileStore::refusal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";  // nothing there yet: it is created
    const std::string what = engine::notARegularFile(st.st_mode);
    if (what.empty()) return "";
    return what + "; the settings are written only over a regular file or where there is none";
}

std::string userDataDir() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] != '\0')
        base = std::string(home) + "/.local/share";
    if (base.empty()) {
        engine::log::warning("STORE: [userDataDir] neither XDG_DATA_HOME nor HOME is set; nothing is kept");
        return {};
    }
    const std::string dir = base + "/tidytruck";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        engine::log::warning("STORE: [" + dir + "] cannot create the folder; nothing is kept");
        return {};
    }
    return dir;
}

std::string defaultPrefsPath() {
    const std::string dir = userDataDir();
    return dir.empty() ? std::string() : dir + "/prefs.json";
}

}  // namespace services
