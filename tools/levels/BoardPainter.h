#pragma once
// Draws a level's board as the game builds it (ground, borders, pits, obstacles, marbles, start)
// with hero paths over it, from the stage's own atlases.
#include <cairo.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Entity_Level.h"
#include "engine/Geometry.h"

namespace levels {

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// One sprite sheet and its frame rectangles.
class Atlas {
public:
    // Reads `plist` (relative to `assets`) and the picture it names; false when either is missing.
    bool load(const std::filesystem::path& assets, const std::string& plist);
    bool has(const std::string& frame) const { return frames_.count(frame) != 0; }
    // Draws `frame` centred on the current origin of `cr` (y down), flipped when asked.
    void drawCentred(cairo_t* cr, const std::string& frame, bool mirrored = false) const;
    double width(const std::string& frame) const;
    double height(const std::string& frame) const;

private:
    struct Rect {
        double x, y, w, h;
    };
    SurfacePtr sheet_;
    std::map<std::string, Rect> frames_;
};

// What the sheet writes under each level.
struct LevelCaption {
    int level = 0;
    int stars = 0;
    int shots = 0;
};

class BoardPainter {
public:
    // `stage` is the terrain folder ("land", "desert", "ice", "future").
    BoardPainter(const std::filesystem::path& assets, const std::string& stage);
    bool ready() const { return ready_; }

    // The board at `scale` pixels per point, with one path per shot drawn over it.
    SurfacePtr paint(const Entity_Level& level,
                     const std::vector<std::vector<engine::Vec2>>& heroPaths, double scale);

private:
    void paintGround(cairo_t* cr, const Entity_Level& level) const;
    void paintBorders(cairo_t* cr, const Entity_Level& level) const;
    void paintPieces(cairo_t* cr, const Entity_Level& level) const;
    void paintPaths(cairo_t* cr, const std::vector<std::vector<engine::Vec2>>& heroPaths,
                    double scale) const;
    void placeFrame(cairo_t* cr, const Atlas& atlas, const std::string& frame, engine::Vec2 at,
                    float rotationDegrees, bool mirrored = false) const;

    Atlas terrain_;
    Atlas marbles_;
    bool ready_ = false;
    double boardHeight_ = 0;  // board extent in points, to turn y up into y down
};

// A grid of small boards with captions, one cell per level in order.
SurfacePtr paintSheet(const std::vector<std::pair<LevelCaption, SurfacePtr>>& cells, int columns,
                      double cellWidth);

}  // namespace levels
