#pragma once

#include <nlohmann/json.hpp>

namespace services {

/// A configuration's "ads" object as the configuration's parse left it, for the advertising
/// code to check (config.h and ads_config.h name it without the JSON library).
struct AdsObject {
    nlohmann::json value;
};

}  // namespace services
