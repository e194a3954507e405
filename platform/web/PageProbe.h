#pragma once
// What the page can ask the running game: which screen is up, where its buttons are on the
// canvas (CSS pixels, origin top left) and whether it waits for the player. A driver outside
// the game (the browser test, a page script) reads it to know where to click and when; it
// changes nothing in the game.
#include <SDL.h>

#include <string>

#include "engine/Geometry.h"

namespace web {

class PageProbe {
public:
    explicit PageProbe(SDL_Window* window) : window_(window) {}

    /// The state as one JSON object.
    std::string state() const;
    /// Where a finger starts (on the hero) and lets go (over `aim`, a point of the board as
    /// recordings give it) for a shot, as {"from":[x,y],"to":[x,y]}; null when no level runs.
    std::string shot(engine::Vec2 aim) const;

private:
    SDL_Window* window_;
};

}  // namespace web
