#pragma once

namespace game {

/// Forgets the process-wide game state (the game-state record, the music keeper, the
/// advertising facade) so that a new run starts as a freshly started process would. A
/// Session calls it when it starts: benchmarks and tests play many runs in one process, and
/// the facade would otherwise keep ad objects of a run that has ended.
void startFreshRun();

}  // namespace game
