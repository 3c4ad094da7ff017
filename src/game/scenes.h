#pragma once

namespace game {

/// The build indices of the scenes the game's code loads by name, in the order
/// `assets/scenes/build.json` lists them (tests/scenes holds the two together). How many scenes
/// there are is the build file's to say: the monkey and the browser test read it.
namespace scenes {
inline constexpr int kMenu = 0;
inline constexpr int kCleaning = 1;
inline constexpr int kRepair = 2;
}  // namespace scenes

}  // namespace game
