#pragma once

#include <string_view>

#include "platform/engine/component.h"

namespace game {

/// An empty component scene files may name; it does nothing at all, and no shipped scene uses it.
class test final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "test";
    void Start() override {}
    std::string_view typeName() const override { return kTypeName; }
};

}  // namespace game
