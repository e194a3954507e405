#pragma once
// `quorbly --replay FILE`: plays a recorded attempt again through the real board, in the window
// or headless, and says whether it ended in the recorded state.
#include <string>

namespace engine::sdl {
class DesktopHost;
}

// Returns the process's exit status: 0 when the replay matches, 1 when it diverged, 2 when the
// file was refused. The verdict goes to standard output, a refusal to standard error.
// `paced` holds a window's frames to the game's rate; unpaced they come as fast as they are
// drawn, each still 1/60 s of game time, so the replay is the same.
int runReplayCommand(engine::sdl::DesktopHost& host, const std::string& file, bool paced = true);
