#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/runner.h"

namespace app {

/// Reads `tidytruck`'s command line into `options`. Returns nothing when the game should run;
/// otherwise the exit code, after printing the help on `out` (0) or, on `err`, one line that
/// names the flag and what is wrong with its value (2). Every value is checked before the run
/// starts: none may be empty, numbers are decimal, finite and in range, `--script` and
/// `--config` name regular files and `--assets` an asset root.
std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& options, std::ostream& out,
                                    std::ostream& err);

/// What is wrong with `text` as a whole number written in decimal from `min` to `max`
/// ("expected a whole number from 0 to 1000, got \"-1\""), or "" with the number in `value`.
/// No sign, no exponent, no spaces; leading zeros are decimal. The command line and the
/// browser's query values share it.
std::string wholeNumberProblem(const std::string& text, std::uint64_t min, std::uint64_t max, std::uint64_t& value);

}  // namespace app
