#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

/// Places a full-screen overlay built for a camera 5 units high over the 16:9 safe area (the
/// parental gate, the page for grown-ups): scaled to the scene's camera and centred a little
/// below its middle, clear of the test banner along the top. Its first child, the shade, is
/// spread over just more than the screen shows. Called when it opens and at every resize.
void layoutOverlay(engine::GameObject& root, const engine::World& world);

}  // namespace game
