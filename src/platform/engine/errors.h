#pragma once

#include <stdexcept>
#include <string>

namespace engine {

/// Thrown when a lookup finds nothing (an object by name, a component on an object,
/// a child by index). The engine catches it at the callback boundary, logs it with the
/// callback's name and carries on; game code never catches it.
class LookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A scene file, script or other authored input that cannot be used. The message names
/// the file, the JSON path (or line) and the reason.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
