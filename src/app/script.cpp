/*
 * Turns the text of a script into a list of commands, at most one per line. The parser cuts the
 * text into lines and words, picks a branch by the first word, and that branch takes its arguments
 * in order through a line reader that checks type and range. The first mistake throws a LoadError
 * naming file and line, so a caller gets the whole list or none of it.
 */
#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "platform/engine/decimal.h"
#include "platform/engine/errors.h"
#include "platform/engine/text.h"

namespace app {

namespace {

// One line's words and a cursor over them. The cursor starts at 1 because word 0 is the command
// itself. `file` is only a view, so the name behind it must outlive the reader.
struct LineReader {
    std::string_view file;
    int line;
    std::vector<std::string> words;
    std::size_t next = 1;

    [[noreturn]] void fail(const std::string& why) const {
        throw engine::LoadError(std::string(file) + ":" + std::to_string(line) + ": " + why);
    }
    // Hands out the next word and moves the cursor on, so the order of calls is the order of
    // arguments. The reference points into `words` and dies when that vector is changed.
    const std::string& word(const char* what) {
        if (next >= words.size()) fail(engine::quoted(words[0]) + " needs " + what);
        return words[next++];
    }
    double number(const char* what, double min, double max) {
        const std::string& w = word(what);
        double v = 0;
        // Infinity and NaN must go here: NaN compares false with both limits, so the range check
        // below would let it through.
        if (!engine::parseDouble(w, v) || !std::isfinite(v))
            fail(std::string(what) + " must be a number, got " + engine::quoted(w));
        if (v < min || v > max)
            fail(std::string(what) + " must lie in " + std::to_string(min) + ".." + std::to_string(max));
        return v;
    }
    long long integer(const char* what, long long min, long long max) {
        const std::string& w = word(what);
        long long v = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // from_chars stops at the first character that fits no number, so "12x" parses as 12 with
        // `p` short of the end. A value too large for long long sets `ec`.
        if (ec != std::errc{} || p != w.data() + w.size())
            fail(std::string(what) + " must be an integer, got " + engine::quoted(w));
        if (v < min || v > max) fail(std::string(what) + " out of range");
        return v;
    }
    // Called once a branch has taken its arguments: a word still left is an error, so "back 3" is
    // refused rather than played as "back".
    void end() const {
        if (next < words.size())
            fail("unexpected " + engine::quoted(words[next]) + " after " + engine::quoted(words[0]));
    }
};

constexpr double kMaxSeconds = 24 * 3600;
constexpr double kMaxCoord = 1e6;
constexpr long long kMinSide = 64, kMaxSide = 8192;  // a view's side in pixels, as --size takes it

}  // namespace

std::vector<Command> parseScript(std::string_view text, std::string_view file) {
    std::vector<Command> out;
    // Editors that save "UTF-8 with BOM" put the byte-order mark first; it is no part of the
    // first command.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    int lineNo = 0;
    // Lines end at each '\n' (no empty line after a last one), words at any white space.
    for (std::size_t pos = 0; pos < text.size();) {
        // Without a further '\n' find gives npos, which min brings down to the text's size; `pos`
        // then lands one past the end and the loop stops.
        const std::size_t newline = std::min(text.find('\n', pos), text.size());
        std::string_view raw = text.substr(pos, newline - pos);
        pos = newline + 1;
        ++lineNo;
        // A '#' starts a comment even inside a word: "tap a#b" is read as "tap a".
        if (auto hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
        LineReader r{file, lineNo, {}};
        // The system's calls would end a file name at a NUL: `screenshot a.png<NUL>x` wrote a.png.
        if (raw.find('\0') != std::string_view::npos) r.fail("a NUL byte in the line");
        for (std::string_view w; engine::nextWord(raw, w);) r.words.emplace_back(w);
        // Blank and comment lines add no command but have been counted, so error messages keep the
        // file's own line numbers.
        if (r.words.empty()) continue;
        Command c;
        c.line = lineNo;
        // "finger N COMMAND ...": the pointer command is played by finger N (0, the first finger
        // and the mouse, without it), so a script can rest one finger while another drags.
        if (r.words[0] == "finger") {
            c.finger = static_cast<int>(r.integer("a finger number", 0, kMaxScriptFinger));
            if (r.next >= r.words.size()) r.fail("\"finger\" needs a command after its number");
            static constexpr std::string_view kPointerCommands[] = {"press", "move", "release",
                                                                    "tap",   "drag", "dragto"};
            // A reference into `words`, to be used only before the erase below.
            const std::string& what = r.words[r.next];
            if (std::find(std::begin(kPointerCommands), std::end(kPointerCommands), what) == std::end(kPointerCommands))
                r.fail("\"finger\" goes before press, move, release, tap, drag or dragto, not " + engine::quoted(what));
            // Drops "finger" and its number: "finger 1 tap Door" becomes "tap Door". With the
            // cursor back at 1, the branches below read it like any other line.
            r.words.erase(r.words.begin(), r.words.begin() + 2);
            r.next = 1;
        }
        const std::string& head = r.words[0];
        using K = Command::Kind;
        if (head == "wait") {
            c.kind = K::Wait;
            c.seconds = r.number("seconds", 0, kMaxSeconds);
        } else if (head == "frames") {
            c.kind = K::Frames;
            // The same day-long limit as for seconds, at 60 frames a second: 86400 * 60 = 5184000.
            c.frames = r.integer("a frame count", 0, static_cast<long long>(kMaxSeconds) * 60);
        } else if (head == "press" || head == "move") {
            c.kind = head == "press" ? K::Press : K::Move;
            c.x = static_cast<float>(r.number("X", -kMaxCoord, kMaxCoord));
            c.y = static_cast<float>(r.number("Y", -kMaxCoord, kMaxCoord));
        } else if (head == "release") {
            c.kind = K::Release;
        } else if (head == "tap") {
            c.kind = K::Tap;
            c.name = r.word("an object name");
        } else if (head == "drag") {
            c.kind = K::Drag;
            c.name = r.word("an object name");
            c.x = static_cast<float>(r.number("X", -kMaxCoord, kMaxCoord));
            c.y = static_cast<float>(r.number("Y", -kMaxCoord, kMaxCoord));
            c.seconds = r.number("seconds", 0, kMaxSeconds);
        } else if (head == "dragto") {
            c.kind = K::DragTo;
            c.name = r.word("an object name");
            c.target = r.word("a target object name");
            c.seconds = r.number("seconds", 0, kMaxSeconds);
        } else if (head == "call") {
            c.kind = K::Call;
            c.name = r.word("an object name");
            c.method = r.word("a method name");
            // The argument is optional; without it `arg` keeps the value Command starts with. The
            // 32-bit limits keep the cast from changing the number.
            if (r.next < r.words.size()) c.arg = static_cast<int>(r.integer("the argument", INT32_MIN, INT32_MAX));
        } else if (head == "back") {
            c.kind = K::Back;
        } else if (head == "gate") {
            c.kind = K::Gate;
            c.name = r.word("pass, fail or close");
            if (c.name != "pass" && c.name != "fail" && c.name != "close")
                r.fail("\"gate\" takes pass, fail or close, got " + engine::quoted(c.name));
        } else if (head == "resize") {
            c.kind = K::Resize;
            c.width = static_cast<int>(r.integer("a width", kMinSide, kMaxSide));
            c.height = static_cast<int>(r.integer("a height", kMinSide, kMaxSide));
        } else if (head == "dump" || head == "screenshot") {
            c.kind = head == "dump" ? K::Dump : K::Screenshot;
            c.file = r.word("a file name");
        } else {
            r.fail("unknown command " + engine::quoted(head) +
                   " (wait, frames, press, move, release, tap, drag, dragto, call, back, gate, dump, screenshot, "
                   "finger, resize)");
        }
        r.end();
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace app
