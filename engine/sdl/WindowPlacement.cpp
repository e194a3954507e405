/*
 * Reads a window rectangle from four integer settings, writes it back, and adapts it to the
 * displays at hand. load gives a placement only when both sides reach kMinimumSize. fittedTo works
 * on a copy and limits the size first, because the position is then judged with the size the
 * window will really have.
 */
#include "engine/sdl/WindowPlacement.h"

#include <algorithm>

#include "engine/UserDefault.h"

namespace engine::sdl {

std::optional<WindowPlacement> WindowPlacement::load(const UserDefault& settings) {
    WindowPlacement placement;
    placement.width = settings.getIntegerForKey(kWidthKey);
    placement.height = settings.getIntegerForKey(kHeightKey);
    if (placement.width < kMinimumSize || placement.height < kMinimumSize) return std::nullopt;
    placement.x = settings.getIntegerForKey(kXKey, SDL_WINDOWPOS_CENTERED);
    placement.y = settings.getIntegerForKey(kYKey, SDL_WINDOWPOS_CENTERED);
    return placement;
}

void WindowPlacement::save(UserDefault& settings) const {
    settings.setIntegerForKey(kXKey, x);
    settings.setIntegerForKey(kYKey, y);
    settings.setIntegerForKey(kWidthKey, width);
    settings.setIntegerForKey(kHeightKey, height);
}

WindowPlacement WindowPlacement::fittedTo(const std::vector<SDL_Rect>& displays) const {
    WindowPlacement fitted = *this;
    int widest = 0;
    int tallest = 0;
    for (const SDL_Rect& display : displays) {
        widest = std::max(widest, display.w);
        tallest = std::max(tallest, display.h);
    }
    // The inner max keeps clamp's upper bound from falling below its lower one, which would be
    // undefined: a widest display of 100 gives the range 160 to 160.
    if (widest > 0) fitted.width = std::clamp(width, kMinimumSize, std::max(kMinimumSize, widest));
    if (tallest > 0)
        fitted.height = std::clamp(height, kMinimumSize, std::max(kMinimumSize, tallest));

    const SDL_Rect window{x, y, fitted.width, fitted.height};
    // One display must show 64 by 64 by itself; slivers on two displays do not add up.
    const bool seen = std::any_of(displays.begin(), displays.end(), [&](const SDL_Rect& display) {
        SDL_Rect overlap;
        return SDL_IntersectRect(&window, &display, &overlap) == SDL_TRUE &&
               overlap.w >= kMinimumVisible && overlap.h >= kMinimumVisible;
    });
    if (!seen) {
        fitted.x = SDL_WINDOWPOS_CENTERED;
        fitted.y = SDL_WINDOWPOS_CENTERED;
    }
    return fitted;
}

}  // namespace engine::sdl
