// Feeds arbitrary bytes to the input-script parser. A script must parse or be refused with a
// LoadError "FILE:LINE: reason"; a parsed script printed back must parse to the same commands.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/script.h"
#include "platform/engine/errors.h"
#include "reliability/script_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<app::Command> commands;
    // Only a LoadError counts as a refusal. Any other exception leaves the function uncaught and
    // so ends the run as a finding.
    try {
        commands = app::parseScript(text, "fuzz.txt");
    } catch (const engine::LoadError& e) {
        const std::string msg = e.what();
        // The search starts at 9, the length of "fuzz.txt:". For "fuzz.txt:12: reason" it finds
        // the colon at 11, and the first non-digit from 9 on is also 11, so the message passes.
        // "fuzz.txt:: reason" gives 9, meaning no line number, and aborts.
        const std::size_t colon = msg.find(": ", 9);
        if (msg.compare(0, 9, "fuzz.txt:") != 0 || colon == std::string::npos || colon == 9 ||
            msg.find_first_not_of("0123456789", 9) != colon) {
            std::fprintf(stderr, "a refusal that names no file and line: %s\n", msg.c_str());
            std::abort();
        }
        return 0;
    }
    int line = 0;
    for (const app::Command& c : commands) {
        // Starting from 0, this demands line numbers of at least 1 that strictly rise, so two
        // commands sharing a line abort too.
        if (c.line <= line) {
            std::fprintf(stderr, "line numbers out of order: %d after %d\n", c.line, line);
            std::abort();
        }
        line = c.line;
    }
    const std::string printed = printScript(commands);
    std::vector<app::Command> again;
    // Unlike the first parse, a refusal here is a failure, since the text was printed from
    // commands already accepted.
    try {
        again = app::parseScript(printed, "printed.txt");
    } catch (const engine::LoadError& e) {
        std::fprintf(stderr, "the printed script does not parse: %s\n%s", e.what(), printed.c_str());
        std::abort();
    }
    if (!sameCommands(commands, again)) {
        std::fprintf(stderr, "the printed script parses to other commands:\n%s", printed.c_str());
        std::abort();
    }
    return 0;
}
