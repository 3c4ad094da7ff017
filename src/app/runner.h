#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

/// The command line of `tidytruck`; see the README for the contract.
struct RunOptions {
    bool headless = false;
    int scene = 0;
    double seconds = 0;
    long long frames = 0;
    std::uint64_t seed = 0;
    std::string script, dump, prefs, log, config, assets, record;
    int recordEvery = 0;
    std::string size;
    std::string lang;  ///< "" = English headless, the system's language in a window; "system"; a code
    bool fullscreen = false;
    double monkey = 0;    ///< seconds of random play with invariant checks
    bool timing = false;  ///< print when the first frame was presented
};

/// The exit status of a run that played to its end but could not write some of its output
/// (pictures, a dump, the log, the analytics events), say on a full disk.
inline constexpr int kExitUnwritten = 4;

/// Runs the game; returns the process exit code. Errors are one line on stderr.
int run(const RunOptions& options, const char* argv0);

/// Reads "WxH" (each side 64..8192) into `width` and `height`; false (leaving them) otherwise.
bool parseSize(const std::string& text, int& width, int& height);

/// The language a run shows: `lang` ("" or "system" as above, or a code such as "de" or "pt-BR")
/// matched against the shipped `languages`; "" when a code asked for matches none.
std::string runLanguage(const std::string& lang, bool headless, const std::vector<std::string>& languages);

/// The asset root: the one given, else the assets next to the binary, else those of an
/// installed game (../share/tidytruck/assets from the binary), else the source tree's.
std::string findAssetRoot(const std::string& given, const char* argv0);

}  // namespace app
