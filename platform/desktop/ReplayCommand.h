#pragma once
// `quorbly --replay FILE`: plays a recorded attempt again through the real board, in the window
// or headless, and says whether it ended in the recorded state.
#include <string>

namespace engine::sdl {
class DesktopHost;
}

// Returns the process's exit status: 0 when the replay matches, 1 when it diverged, 2 when the
// file was refused. The verdict goes to standard output, a refusal to standard error.
int runReplayCommand(engine::sdl::DesktopHost& host, const std::string& file);
