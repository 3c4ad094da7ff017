#include "app/wiring.h"

#include <nlohmann/json.hpp>

#include "app/session.h"
#include "platform/engine/assets.h"
#include "platform/services/services.h"

namespace app {

struct Wiring::Parts {};

Wiring::Wiring(const engine::Assets& /*assets*/, const SessionOptions& /*options*/)
    : m_parts(std::make_unique<Parts>()) {
    services::current() = services::Services{};
}

Wiring::~Wiring() { services::current() = services::Services{}; }

void Wiring::flush() {}

void Wiring::describe(nlohmann::json& d) const {
    d["analytics"] = nlohmann::json::array();
    d["ads"] = nlohmann::json::array();
    d["links"] = nlohmann::json::array();
    d["prefs"] = nlohmann::json::object();
}

}  // namespace app
