#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ComponentRegistry;
class GameObject;
class World;

/// The scenes of the build, by build index, and the registry that reads them.
struct SceneLibrary {
    const ComponentRegistry* registry = nullptr;
    std::vector<std::string> paths;  ///< asset paths, index = build index

    /// Lists "scenes/<index>-<name>.json" from "scenes/build.json" (an array of file names).
    static SceneLibrary fromBuildFile(const class Assets& assets, const ComponentRegistry& registry);
};

/// Reads a scene file into detached objects without waking them; throws LoadError naming
/// the file, the JSON path and the reason. Nothing is added to the world on failure.
struct LoadedScene {
    std::vector<std::unique_ptr<GameObject>> roots;
    float background[4] = {0.55f, 0.8f, 0.95f, 1};
    bool hasBack = false;
    std::string backTarget, backMethod;
    bool hasBackArg = false;
    int backArg = 0;
};
LoadedScene readScene(World& world, const ComponentRegistry& registry, std::string_view path);

/// Replaces the world's scene (kept objects stay) with the file at `path` and wakes it.
void loadSceneFile(World& world, const ComponentRegistry& registry, std::string_view path, int buildIndex);

}  // namespace engine
