#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

/// Hands web addresses to the system, which shows them outside the game. Only whether the
/// system took the address comes back.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    /// Opens `url`; an empty address (a refused `buildUrl`) is ignored. Returns whether the
    /// address was handed on (false for an empty, refused or failed one).
    virtual bool open(const std::string& url) = 0;
};

/// Keeps every address in order and opens nothing: the headless runner and the tests use it.
class RecordingLinks final : public LinkOpener {
public:
    bool open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return m_opened; }

private:
    std::vector<std::string> m_opened;
};

/// Passes addresses to a function of the platform (the front end injects SDL_OpenURL), never to
/// a shell. Because the system's opener may itself be a shell script, only addresses made of
/// letters, digits and the URL characters - . _ ~ % : / ? # [ ] @ & = + , ; are passed on
/// (none of them means anything to a shell in a quoted word); anything else is refused with an
/// error in the log, as is a failure the function reports.
class SystemLinks final : public LinkOpener {
public:
    /// Returns false when the system could not take the address.
    using OpenFunction = std::function<bool(const std::string& url)>;

    explicit SystemLinks(OpenFunction open) : m_open(std::move(open)) {}
    bool open(const std::string& url) override;

private:
    OpenFunction m_open;
};

using QueryParams = std::vector<std::pair<std::string, std::string>>;

/// Percent-encodes every byte of `value` except the unreserved characters A-Z a-z 0-9 - . _ ~
std::string percentEncode(std::string_view value);

/// A lower-case scheme: a letter, then letters, digits, "+", "-" or ".", at most 32 characters.
bool isValidScheme(std::string_view scheme);
/// A DNS host name: dot-separated labels of letters, digits and inner hyphens, no port or user.
bool isValidHost(std::string_view host);

/// `scheme://host/path?key=value&...`, with the path's segments and the query percent-encoded.
/// Returns an empty string and logs an error when the scheme or host does not pass the checks
/// above, or a non-empty path does not start with "/".
std::string buildUrl(std::string_view scheme, std::string_view host, std::string_view path,
                     const QueryParams& query = {});

struct GameConfig;
/// The app's own page in the store: "/store/apps/details?id=<package>" on the store host.
std::string storePageUrl(const GameConfig& config);

}  // namespace services
