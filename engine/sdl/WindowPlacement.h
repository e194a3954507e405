#pragma once
// Where the desktop window was, kept in the stored settings between runs, and made to fit the
// displays of this run (a monitor may have gone since).
#include <SDL.h>

#include <optional>
#include <vector>

namespace engine {
class UserDefault;
}

namespace engine::sdl {

struct WindowPlacement {
    static constexpr const char* kXKey = "desktopWindowX";
    static constexpr const char* kYKey = "desktopWindowY";
    static constexpr const char* kWidthKey = "desktopWindowWidth";
    static constexpr const char* kHeightKey = "desktopWindowHeight";
    static constexpr int kMinimumSize = 160;
    /// How much of the window must lie on a display for its position to be kept.
    static constexpr int kMinimumVisible = 64;

    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int width = 0;
    int height = 0;

    /// Nothing stored, or a size too small to be a real window: no placement.
    static std::optional<WindowPlacement> load(const UserDefault& settings);
    void save(UserDefault& settings) const;
    /// No larger than the largest display; centred when too little of it would be seen.
    WindowPlacement fittedTo(const std::vector<SDL_Rect>& displays) const;

    bool operator==(const WindowPlacement&) const = default;
};

}  // namespace engine::sdl
