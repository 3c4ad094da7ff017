#pragma once

#include <string>

#include "platform/engine/errors.h"

namespace engine {

class GameObject;

/// A reference to another object of the same scene, authored by name and resolved when the
/// scene loads (inactive objects included). A dangling name refuses the load.
struct ObjectRef {
    std::string name;
    GameObject* object = nullptr;

    explicit operator bool() const { return object != nullptr; }
    /// The object; throws LookupError when the reference is empty.
    GameObject& get() const {
        if (!object) throw LookupError("reference \"" + name + "\" is not set");
        return *object;
    }
};

}  // namespace engine
