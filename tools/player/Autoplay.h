#pragma once
// `quorbly --autoplay`: the game plays itself from the player's frontier, level after level, with
// the recorded solutions, through the real screens. In a window it runs at the normal pace as an
// attract mode that ends at the first key or click (the game then carries on in the player's
// hands); headless it runs on the virtual clock until the frame limit.
namespace engine::sdl {
class DesktopHost;
}

namespace player {

/// Runs the autoplay on a host whose application has just launched.
void runAutoplay(engine::sdl::DesktopHost& host);

}  // namespace player
