#pragma once

namespace game {

/// The build indices of the game's scenes, in the order `assets/scenes/build.json` lists them.
namespace scenes {
inline constexpr int kMenu = 0;
inline constexpr int kCleaning = 1;
inline constexpr int kRepair = 2;
inline constexpr int kCount = 3;
}  // namespace scenes

}  // namespace game
