/*
 * Turns a configuration's "ads" object into an AdsConfig, starting from the defaults and
 * overwriting a field only when its key is present. One entry point takes JSON text and looks the
 * object up in it, the other takes an object parsed earlier; both end in the same walk, so checks
 * and messages agree. The first unknown key or unfit value throws a LoadError, and no partly
 * filled config reaches the caller.
 */
#include "platform/services/ads_config.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/errors.h"
#include "platform/engine/json_input.h"
#include "platform/services/ads_object.h"

namespace services {

namespace {

using nlohmann::json;

// Holds just the file name; the JSON path is passed down and grows by one key a level, so a
// message reads like "game.json: $.ads.nimbal.banner.seconds: must not be negative".
class Reader {
public:
    explicit Reader(std::string_view file) : m_file(file) {}

    // Being noreturn, it lets the checks below use the value straight after a failed test without
    // a return of their own.
    [[noreturn]] void fail(const std::string& path, const std::string& why) const {
        throw engine::LoadError(std::string(m_file) + ": " + path + ": " + why);
    }

    /// Hands each key of `obj` to `handle(key, value, path)`, which reads the keys it knows and
    /// returns false for any other; a key it does not know refuses the file. (One function a
    /// level rather than a table of std::function handlers, which was code of its own to make
    /// for each key at every start.)
    template <class Handle>
    void keys(const json& obj, const std::string& path, Handle&& handle) const {
        if (!obj.is_object()) fail(path, "expected an object");
        // The library keeps object keys sorted, so with several bad entries the alphabetically
        // first is reported, whatever their order in the file.
        for (const auto& [key, value] : obj.items())
            if (!handle(std::string_view(key), value, path + "." + key))
                fail(path + "." + engine::jsonPathKey(key), "unknown key");
    }

    // With `nonNegative` the result lies between 0 and infinity. A value such as 1e39 passes the
    // type check, exceeds the float range and comes back as infinity.
    float number(const json& v, const std::string& path, bool nonNegative) const {
        if (!v.is_number()) fail(path, "expected a number");
        const double d = v.get<double>();
        if (nonNegative && d < 0) fail(path, "must not be negative");
        // A span too long for a float means "never": its infinity, reached without the
        // undefined conversion of an out-of-range double.
        if (std::abs(d) > std::numeric_limits<float>::max())
            return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return static_cast<float>(d);
    }
    bool boolean(const json& v, const std::string& path) const {
        if (!v.is_boolean()) fail(path, "expected true or false");
        return v.get<bool>();
    }
    std::string string(const json& v, const std::string& path) const {
        if (!v.is_string()) fail(path, "expected a string");
        return v.get<std::string>();
    }

    // Writes just the fields whose keys are present, so `out` must already hold the defaults.
    // Returning false makes `keys` refuse the key.
    void load(const json& v, const std::string& path, AdLoadBehaviour& out) const {
        keys(v, path, [&](std::string_view k, const json& x, const std::string& p) {
            if (k == "loads")
                out.loads = boolean(x, p);
            else if (k == "seconds")
                out.seconds = number(x, p, true);
            else if (k == "failMessage")
                out.failMessage = string(x, p);
            else
                return false;
            return true;
        });
    }

    // Maps the three names to the ShowResult numbers, "finished" to 2 for instance, and lets other
    // integers through, so 7 stays 7. A number written with a fraction, such as 2.0, is refused.
    int showResult(const json& v, const std::string& path) const {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (s == "failed") return 0;
            if (s == "skipped") return 1;
            if (s == "finished") return 2;
            fail(path, "expected \"failed\", \"skipped\", \"finished\" or a number");
        }
        if (!v.is_number_integer()) fail(path, "expected \"failed\", \"skipped\", \"finished\" or a number");
        // The library stores non-negative parsed integers as unsigned, and each kind has to be
        // compared in its own type: 18446744073709551615 read as a signed 64-bit value would
        // become -1 and pass. After this test the conversion to int loses nothing.
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                                   : v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                         v.get<std::int64_t>() > std::numeric_limits<int>::max())
            fail(path, "integer out of range");
        return v.get<int>();
    }

private:
    // A view, not a copy: the caller's file name must outlive the reader.
    std::string_view m_file;
};

// The identifier stays text, so leading zeros count and survive. The lambda takes unsigned char
// because isdigit is undefined for negative char values.
bool sevenDigits(const std::string& s) {
    return s.size() == 7 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

namespace {

// Gives a syntax error the same "file: path: reason" shape as the errors `Reader` raises.
json parse(std::string_view text, std::string_view file, const char* path) {
    json doc;
    std::string why;
    if (!engine::parseJsonInput(text, doc, why)) throw engine::LoadError(std::string(file) + ": " + path + ": " + why);
    return doc;
}

// The path starts at "$.ads" for both callers, even when the object arrives without its document.
AdsConfig readAds(const Reader& r, const json& adsObject) {
    const json* ads = &adsObject;
    AdsConfig c;
    r.keys(*ads, "$.ads", [&](std::string_view k, const json& v, const std::string& p) {
        if (k == "vistraGameId") {
            c.vistraGameId = r.string(v, p);
            // The field is already assigned here, which does no harm: a failure throws and `c` is
            // discarded.
            if (!sevenDigits(c.vistraGameId)) r.fail(p, "expected seven decimal digits");
        } else if (k == "cardSeconds") {
            c.cardSeconds = r.number(v, p, true);
        } else if (k == "closeDelaySeconds") {
            c.closeDelaySeconds = r.number(v, p, true);
        } else if (k == "quorrel") {
            r.load(v, p, c.quorrel);
        } else if (k == "nimbal") {
            r.keys(v, p, [&](std::string_view n, const json& x, const std::string& q) {
                if (n == "banner")
                    r.load(x, q, c.nimbalBanner);
                else if (n == "interstitial")
                    r.load(x, q, c.nimbalInterstitial);
                else if (n == "rewardedVideo")
                    r.load(x, q, c.nimbalRewardedVideo);
                else if (n == "rewardType")
                    c.rewardType = r.string(x, q);
                else if (n == "rewardAmount")
                    c.rewardAmount = r.number(x, q, false);
                else
                    return false;
                return true;
            });
        } else if (k == "vistra") {
            r.keys(v, p, [&](std::string_view n, const json& x, const std::string& q) {
                if (n == "supported")
                    c.vistraSupported = r.boolean(x, q);
                else if (n == "readySeconds")
                    c.vistraReadySeconds = r.number(x, q, true);
                else if (n == "showResult")
                    c.vistraShowResult = r.showResult(x, q);
                else
                    return false;
                return true;
            });
        } else {
            // Reaches the "unknown key" failure in `keys`; the nested lambdas do the same one
            // level down, with paths such as "$.ads.vistra.foo".
            return false;
        }
        return true;
    });
    return c;
}

}  // namespace

AdsConfig parseAdsConfig(std::string_view jsonText, std::string_view fileName) {
    const Reader r(fileName);
    const json doc = parse(jsonText, fileName, "$");
    // Needed because `find` on a non-object just reports nothing found, so a document like []
    // would otherwise quietly give the defaults.
    if (!doc.is_object()) r.fail("$", "expected an object");
    const auto ads = doc.find("ads");
    // Other top-level keys are not looked at here. An "ads" that is present but null does not
    // count as absent: `keys` refuses it.
    if (ads == doc.end()) return AdsConfig{};
    return readAds(r, *ads);
}

AdsConfig readAdsObject(const AdsObject* ads, std::string_view fileName) {
    if (!ads) return AdsConfig{};
    const Reader r(fileName);
    return readAds(r, ads->value);
}

}  // namespace services
