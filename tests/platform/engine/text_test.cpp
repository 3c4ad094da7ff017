/*
 * Checks how text is made fit for one line of output: control bytes and invalid UTF-8 are escaped,
 * long strings are quoted in shortened form, and a log entry stays on one line in the file. The
 * log test changes the process-wide Log, so it puts the echo back on when it ends.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/text.h"
#include "support/files.h"

using namespace std::string_literals;

TEST(Text, PrintableEscapesWhatWouldCutOrSteerALine) {
    // The s suffix keeps what follows an embedded \0, where a plain literal would end. "\xc2\x9b"
    // is split from "31m" because a hex escape would swallow the digits 3 and 1.
    const std::pair<std::string, std::string> cases[] = {
        {"plain text, tab\tkept", "plain text, tab\tkept"},
        {"a\0b"s, "a\\0b"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
        {"caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},  // UTF-8 stays as it is
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},                                                // a C1 control sequence introducer
        {"bad \xff\xc3 \xed\xa0\x80", "bad \\xff\\xc3 \\xed\\xa0\\x80"},  // not UTF-8, a surrogate
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(engine::printable(in), out);
}

TEST(Text, QuotedCutsAtACharacterBoundaryAndSaysTheSize) {
    EXPECT_EQ(engine::quoted("say \"hi\"\\\t"), "\"say \\\"hi\\\"\\\\\\t\"");
    EXPECT_EQ(engine::quoted(std::string(60, 'x')), "\"" + std::string(60, 'x') + "\"");
    // 20 << 20 is 20 * 1048576 = 20971520 bytes: the size reported is that of the full input, not
    // of the 60 bytes shown.
    EXPECT_EQ(engine::quoted(std::string(20 << 20, 'x')), "\"" + std::string(60, 'x') + "...\" (20971520 bytes)");
    // A two-byte character across the cut is left out whole.
    EXPECT_EQ(engine::quoted(std::string(59, 'x') + "\xc3\xa9", 60), "\"" + std::string(59, 'x') + "...\" (61 bytes)");
}

TEST(Text, TheLogFileKeepsOneWholeLinePerEntry) {
    // The process id keeps test processes running side by side from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("tt-log-" + std::to_string(::getpid()) + ".txt");
    engine::Log& log = engine::Log::instance();
    log.clear();
    log.setEcho(false);
    ASSERT_TRUE(log.openFile(path.string()));
    engine::log::error("no active object named \"a\0b\" here\nnot a second entry"s);
    engine::log::info("next");
    // Closed before it is read back, so the file is complete.
    log.closeFile();
    EXPECT_EQ(readFile(path), "error\tno active object named \"a\\0b\" here\\nnot a second entry\ninfo\tnext\n");
    // The kept entry (the state dump's) is the text as it was.
    EXPECT_EQ(log.entries().front().text, "no active object named \"a\0b\" here\nnot a second entry"s);
    log.clear();
    log.setEcho(true);
    std::filesystem::remove(path);
}
