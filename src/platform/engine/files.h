#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The kinds of file the game reads, each with its own size limit. A file larger than its
/// kind allows is refused unread, so a wrong or hostile file cannot take the memory.
enum class FileKind {
    Scene,   ///< a scene or the build list (JSON)
    Config,  ///< the game's configuration (JSON)
    Script,  ///< an input script
    Sound,   ///< a sound description
    Sprite,  ///< an SVG picture
    Font,    ///< a TrueType font
    Store,   ///< the persistent settings (JSON)
    Texts,   ///< a language's table of texts, or the list of languages (JSON)
};

/// The largest file of `kind` that is read.
std::size_t maxFileBytes(FileKind kind);
/// "a scene file", "a sound description" … for messages.
std::string_view fileKindName(FileKind kind);

/// Why a file with this `st_mode` is not a regular file ("a folder, not a file", "a device,
/// not a file", …), or "" for a regular file.
std::string notARegularFile(unsigned mode);

/// The whole regular file at `path`, or nullopt with the reason in `why` ("no such file",
/// "a folder, not a file", "larger than 64 KiB, the limit for a sound description", or the
/// system's reason). Folders, devices, FIFOs and sockets are refused without reading from
/// them: the file is opened without blocking and checked before the first read, and never
/// more than `maxFileBytes(kind)` + 1 bytes are read.
std::optional<std::string> readRegularFile(const std::string& path, FileKind kind, std::string& why);

/// Writes `bytes` as the whole of the file at `path`; "" on success, else why it failed.
/// A regular file (or a new one) is replaced whole: the bytes go to `<path>.tmp.<pid>` beside
/// it, which is renamed over it only once everything was written, so a failed write (a full
/// disk) leaves the previous file as it was and no partial file behind. A symbolic link at
/// `path` is never followed: the new file takes the link's place and what it pointed to is
/// left alone (someone else's file in a shared folder must not be overwritten); only a link
/// to one of this process's own streams (/dev/stdout, /dev/stderr, /dev/fd/N) is written
/// through, as a device is. Anything
/// else that already exists there (a device, a FIFO with a reader, a terminal) is written
/// into directly, never replaced.
std::string writeWholeFile(const std::string& path, std::string_view bytes);

/// Opens the file at `path` for writing without following a symbolic link there: a link is
/// removed and a new file made in its place, so nothing is ever written through it (but for a
/// link to one of this process's own streams, /dev/stdout and the like). A FIFO
/// without a reader fails at once instead of blocking. `append` keeps what is there; else a
/// regular file is emptied. The descriptor, or -1 with the reason in `why`.
int openForWriting(const std::string& path, bool append, std::string& why);

/// Removes the temporary files (`<name>.tmp.<pid>`, see writeWholeFile) that a run which
/// ended before its rename (killed, out of file size) left in `dir`: only those whose name
/// starts with `prefix` and whose process is gone. Returns how many were removed.
int removeStaleTemporaries(const std::string& dir, const std::string& prefix = "");

}  // namespace engine
