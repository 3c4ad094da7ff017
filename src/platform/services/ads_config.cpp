#include "platform/services/ads_config.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/engine/errors.h"
#include "platform/engine/json_input.h"
#include "platform/services/ads_object.h"

namespace services {

namespace {

using nlohmann::json;

class Reader {
public:
    explicit Reader(std::string_view file) : m_file(file) {}

    [[noreturn]] void fail(const std::string& path, const std::string& why) const {
        throw engine::LoadError(std::string(m_file) + ": " + path + ": " + why);
    }

    /// Calls the handler of each key of `obj`; a key with no handler refuses the file.
    void keys(const json& obj, const std::string& path,
              const std::map<std::string, std::function<void(const json&, const std::string&)>>& handlers) const {
        if (!obj.is_object()) fail(path, "expected an object");
        for (const auto& [key, value] : obj.items()) {
            const auto it = handlers.find(key);
            if (it == handlers.end()) fail(path + "." + engine::jsonPathKey(key), "unknown key");
            it->second(value, path + "." + key);
        }
    }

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

    void load(const json& v, const std::string& path, AdLoadBehaviour& out) const {
        keys(v, path,
             {{"loads", [&](const json& x, const std::string& p) { out.loads = boolean(x, p); }},
              {"seconds", [&](const json& x, const std::string& p) { out.seconds = number(x, p, true); }},
              {"failMessage", [&](const json& x, const std::string& p) { out.failMessage = string(x, p); }}});
    }

    int showResult(const json& v, const std::string& path) const {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (s == "failed") return 0;
            if (s == "skipped") return 1;
            if (s == "finished") return 2;
            fail(path, "expected \"failed\", \"skipped\", \"finished\" or a number");
        }
        if (!v.is_number_integer()) fail(path, "expected \"failed\", \"skipped\", \"finished\" or a number");
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                                   : v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                         v.get<std::int64_t>() > std::numeric_limits<int>::max())
            fail(path, "integer out of range");
        return v.get<int>();
    }

private:
    std::string_view m_file;
};

bool sevenDigits(const std::string& s) {
    return s.size() == 7 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

namespace {

json parse(std::string_view text, std::string_view file, const char* path) {
    json doc;
    std::string why;
    if (!engine::parseJsonInput(text, doc, why)) throw engine::LoadError(std::string(file) + ": " + path + ": " + why);
    return doc;
}

AdsConfig readAds(const Reader& r, const json& adsObject) {
    const json* ads = &adsObject;
    AdsConfig c;
    using H = std::function<void(const json&, const std::string&)>;
    r.keys(*ads, "$.ads",
           {{"vistraGameId",
             [&](const json& v, const std::string& p) {
                 c.vistraGameId = r.string(v, p);
                 if (!sevenDigits(c.vistraGameId)) r.fail(p, "expected seven decimal digits");
             }},
            {"cardSeconds", [&](const json& v, const std::string& p) { c.cardSeconds = r.number(v, p, true); }},
            {"closeDelaySeconds",
             [&](const json& v, const std::string& p) { c.closeDelaySeconds = r.number(v, p, true); }},
            {"quorrel", [&](const json& v, const std::string& p) { r.load(v, p, c.quorrel); }},
            {"nimbal",
             [&](const json& v, const std::string& p) {
                 r.keys(v, p,
                        {{"banner", H([&](const json& x, const std::string& q) { r.load(x, q, c.nimbalBanner); })},
                         {"interstitial",
                          H([&](const json& x, const std::string& q) { r.load(x, q, c.nimbalInterstitial); })},
                         {"rewardedVideo",
                          H([&](const json& x, const std::string& q) { r.load(x, q, c.nimbalRewardedVideo); })},
                         {"rewardType", H([&](const json& x, const std::string& q) { c.rewardType = r.string(x, q); })},
                         {"rewardAmount",
                          H([&](const json& x, const std::string& q) { c.rewardAmount = r.number(x, q, false); })}});
             }},
            {"vistra", [&](const json& v, const std::string& p) {
                 r.keys(v, p,
                        {{"supported",
                          H([&](const json& x, const std::string& q) { c.vistraSupported = r.boolean(x, q); })},
                         {"readySeconds",
                          H([&](const json& x, const std::string& q) { c.vistraReadySeconds = r.number(x, q, true); })},
                         {"showResult",
                          H([&](const json& x, const std::string& q) { c.vistraShowResult = r.showResult(x, q); })}});
             }}});
    return c;
}

}  // namespace

AdsConfig parseAdsConfig(std::string_view jsonText, std::string_view fileName) {
    const Reader r(fileName);
    const json doc = parse(jsonText, fileName, "$");
    if (!doc.is_object()) r.fail("$", "expected an object");
    const auto ads = doc.find("ads");
    if (ads == doc.end()) return AdsConfig{};
    return readAds(r, *ads);
}

AdsConfig readAdsObject(const AdsObject* ads, std::string_view fileName) {
    if (!ads) return AdsConfig{};
    const Reader r(fileName);
    return readAds(r, ads->value);
}

}  // namespace services
