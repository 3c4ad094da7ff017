#pragma once

#include <iosfwd>
#include <optional>

#include "app/runner.h"

namespace app {

/// Reads `tidytruck`'s command line into `options`. Returns nothing when the game should run;
/// otherwise the exit code, after printing the help on `out` (0) or, on `err`, one line that
/// names the flag and what is wrong with its value (2). Every value is checked before the run
/// starts: none may be empty, numbers are decimal, finite and in range, `--script` and
/// `--config` name regular files and `--assets` an asset root.
std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& options, std::ostream& out,
                                    std::ostream& err);

}  // namespace app
