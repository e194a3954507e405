/*
 * Turns a level into a Cairo picture and arranges many such pictures into one captioned sheet. An
 * Atlas reads a plist and its sheet image, then draws single frames by name; BoardPainter holds
 * one atlas for terrain and one for marbles and lays their frames out in layers from the ground up
 * to the shot paths. Levels are measured in points with y up while Cairo has y down, so the
 * painters subtract y from boardHeight_, which paint() must set before it calls them. paintSheet()
 * needs only finished surfaces and works without a BoardPainter.
 */
#include "BoardPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Plist.h"

namespace levels {
namespace {

constexpr double kMargin = 250;  // board margin around the playing field, in points

// "{{x,y},{w,h}}" as the atlas writes it.
bool parseRect(const std::string& text, double out[4]) {
    // sscanf returns how many numbers it converted, so anything short of four is a failure. By
    // then `out` may be partly filled, so it is only meaningful when this returns true.
    return std::sscanf(text.c_str(), "{{%lf,%lf},{%lf,%lf}}", &out[0], &out[1], &out[2], &out[3]) ==
           4;
}

bool isSurface(const std::string& name) {
    return name == "water" || name == "grass" || name == "crack" || name == "speedpad";
}

// Distinct, readable colours for consecutive shots.
void shotColour(cairo_t* cr, size_t shot) {
    // Six colours used in rotation: the seventh shot (index 6) gets the red of the first again.
    static constexpr double colours[][3] = {{1.0, 0.15, 0.1},  {0.1, 0.45, 1.0}, {1.0, 0.85, 0.0},
                                            {0.75, 0.2, 0.95}, {0.0, 0.9, 0.6},  {1.0, 0.5, 0.0}};
    const auto& c = colours[shot % std::size(colours)];
    cairo_set_source_rgba(cr, c[0], c[1], c[2], 0.9);
}

}  // namespace

bool Atlas::load(const std::filesystem::path& assets, const std::string& plist) {
    std::ifstream in(assets / plist);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    engine::Value root;
    if (!engine::parsePlist(text.str(), root)) return false;
    // The picture name is resolved against the folder of the plist, not against `assets`.
    const auto picture =
        (assets / plist).parent_path() / root["metadata"]["textureFileName"].asString();
    sheet_.reset(cairo_image_surface_create_from_png(picture.c_str()));
    // Cairo reports a missing or broken PNG through the status of the surface it returns, not
    // through a null pointer.
    if (cairo_surface_status(sheet_.get()) != CAIRO_STATUS_SUCCESS) return false;
    for (const auto& [name, frame] : root["frames"].asDict()) {
        double rect[4];
        // A frame whose rectangle does not parse is left out and from then on behaves like an
        // unknown name: size 0, and nothing drawn.
        if (parseRect(frame["frame"].asString(), rect)) {
            frames_[name] = {rect[0], rect[1], rect[2], rect[3]};
        }
    }
    return true;
}

double Atlas::width(const std::string& frame) const {
    auto found = frames_.find(frame);
    // An unknown frame has size 0, which paintGround() tests for before it divides by the size.
    return found == frames_.end() ? 0 : found->second.w;
}

double Atlas::height(const std::string& frame) const {
    auto found = frames_.find(frame);
    return found == frames_.end() ? 0 : found->second.h;
}

void Atlas::drawCentred(cairo_t* cr, const std::string& frame, bool mirrored) const {
    auto found = frames_.find(frame);
    if (found == frames_.end()) return;
    const Rect& r = found->second;
    cairo_save(cr);
    if (mirrored) cairo_scale(cr, -1, 1);
    cairo_rectangle(cr, -r.w / 2, -r.h / 2, r.w, r.h);
    cairo_clip(cr);
    // Shifts the whole sheet so that the frame's corner (r.x, r.y) lands on the rectangle's corner
    // (-w/2, -h/2). The clip hides the neighbouring frames, and the restore below removes both
    // clip and mirroring.
    cairo_set_source_surface(cr, sheet_.get(), -r.w / 2 - r.x, -r.h / 2 - r.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

BoardPainter::BoardPainter(const std::filesystem::path& assets, const std::string& stage) {
    // The marbles are not loaded once the terrain has failed; ready_ needs both.
    ready_ = terrain_.load(assets, "marble/terrain/" + stage + "/bgtexture.plist") &&
             marbles_.load(assets, "marble/polos/marbles.plist");
}

void BoardPainter::placeFrame(cairo_t* cr, const Atlas& atlas, const std::string& frame,
                              engine::Vec2 at, float rotationDegrees, bool mirrored) const {
    cairo_save(cr);
    // Turns y up into y down: on a board one row high, 1100 points in all, a piece at y = 250 is
    // drawn at 850.
    cairo_translate(cr, at.x, boardHeight_ - at.y);
    // the level turns pieces counter-clockwise; y down makes that a negative angle here
    cairo_rotate(cr, -rotationDegrees * M_PI / 180);
    atlas.drawCentred(cr, frame, mirrored);
    cairo_restore(cr);
}

void BoardPainter::paintGround(cairo_t* cr, const Entity_Level& level) const {
    const double w = terrain_.width("bg.png"), h = terrain_.height("bg.png");
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    // Moves the origin to the field's bottom left corner, then stretches the one background
    // picture over all screens. The last shift is half a picture right and up, because
    // drawCentred() draws around the origin.
    cairo_translate(cr, kMargin, boardHeight_ - kMargin);
    cairo_scale(cr, level.column * 1024.0 / w, level.row * 600.0 / h);
    cairo_translate(cr, w / 2, -h / 2);
    terrain_.drawCentred(cr, "bg.png");
    cairo_restore(cr);
}

void BoardPainter::paintBorders(cairo_t* cr, const Entity_Level& level) const {
    // Here x and y give the lower left corner of a piece; half its size is added because
    // placeFrame() wants the centre.
    auto piece = [&](const std::string& frame, double x, double y, bool mirrored = false) {
        const engine::Vec2 centre{float(terrain_.width(frame) / 2 + x),
                                  float(terrain_.height(frame) / 2 + y)};
        placeFrame(cr, terrain_, frame, centre, 0, mirrored);
    };
    const double top = level.row * 600.0 + kMargin;
    const double right = (level.column - 1) * 1024.0 + kMargin;
    piece("border_bottom_left.png", 0, 0);
    piece("border_left.png", 0, top);
    piece("border_bottom_right.png", right, 0);
    piece("border_right.png", right, top);
    // The corner pieces stand at the first and last column, so only the columns between are
    // filled. With 3 columns that is i = 1 alone, at x = 1274, and the right corner piece starts
    // at 2298; with 1 or 2 columns the loop does nothing.
    for (int i = 1; i <= level.column - 2; ++i) {
        piece("border_bottom_center.png", i * 1024.0 + kMargin, 0);
        piece("border_center.png", i * 1024.0 + kMargin, top);
    }
    for (int j = 0; j < level.row; ++j) {
        piece("border_side.png", 0, j * 600.0 + kMargin);
        piece("border_side.png", level.column * 1024.0 + kMargin, j * 600.0 + kMargin, true);
    }
}

void BoardPainter::paintPieces(cairo_t* cr, const Entity_Level& level) const {
    for (const auto& pit : level.pits) {
        placeFrame(cr, terrain_, "pitanim_1.png", pit.position, 0);
        placeFrame(cr, terrain_, pit.name + ".png", pit.position, pit.rotation);
    }
    // Two passes, surfaces first, so that solid obstacles lie on top of them whatever their order
    // in the level.
    for (bool surfaces : {true, false}) {
        for (const auto& obstacle : level.obstacles) {
            if (isSurface(obstacle.name) != surfaces) continue;
            placeFrame(cr, terrain_, obstacle.name + ".png", obstacle.position, obstacle.rotation);
        }
    }
    for (const auto& marble : level.marbles) {
        // y is still up here, so the shadow falls to the right and below the marble.
        const engine::Vec2 shadow{marble.position.x + 5, marble.position.y - 5};
        placeFrame(cr, marbles_, "marble_shadow.png", shadow, 0);
        placeFrame(cr, marbles_, "marble_" + std::to_string(marble.type) + ".png", marble.position,
                   0);
    }
    placeFrame(cr, terrain_, "icon_revive_target.png", level.start, 0);
    placeFrame(cr, marbles_, "hero.png", level.start, 0);
}

void BoardPainter::paintPaths(cairo_t* cr, const std::vector<std::vector<engine::Vec2>>& heroPaths,
                              double scale) const {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (size_t shot = 0; shot < heroPaths.size(); ++shot) {
        const auto& path = heroPaths[shot];
        // A skipped empty path still uses up its number and colour, so the labels keep matching
        // the shot index.
        if (path.empty()) continue;
        shotColour(cr, shot);
        // Widths are in points and shrink with `scale`; the second term keeps the line at least
        // 2.5 pixels wide. At scale 0.1 it is 25 points, at scale 1 the minimum of 6 applies.
        cairo_set_line_width(cr, std::max(6.0, 2.5 / scale));
        cairo_move_to(cr, path.front().x, boardHeight_ - path.front().y);
        for (const auto& p : path) cairo_line_to(cr, p.x, boardHeight_ - p.y);
        // Stroking also clears the path, so the arc below starts afresh, without a line joining it
        // to the path.
        cairo_stroke(cr);
        // where the shot came to rest, numbered in shot order
        const engine::Vec2 rest = path.back();
        cairo_arc(cr, rest.x, boardHeight_ - rest.y, 30, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 40);
        const std::string label = std::to_string(shot + 1);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.c_str(), &extents);
        // Centres the visible ink of the label, not its text origin: with width 20 and x_bearing 2
        // the text starts 12 left of the centre and the ink spans -10 to +10.
        cairo_move_to(cr, rest.x - extents.width / 2 - extents.x_bearing,
                      boardHeight_ - rest.y - extents.height / 2 - extents.y_bearing);
        cairo_show_text(cr, label.c_str());
    }
}

SurfacePtr BoardPainter::paint(const Entity_Level& level,
                               const std::vector<std::vector<engine::Vec2>>& heroPaths,
                               double scale) {
    const double width = level.column * 1024.0 + 2 * kMargin;
    const double height = level.row * 600.0 + 2 * kMargin;
    SurfacePtr surface(cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, int(std::ceil(width * scale)), int(std::ceil(height * scale))));
    cairo_t* cr = cairo_create(surface.get());
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
    cairo_paint(cr);
    // Must come before the calls below, which all flip y with it; their order is the stacking
    // order.
    boardHeight_ = height;
    paintGround(cr, level);
    paintBorders(cr, level);
    paintPieces(cr, level);
    paintPaths(cr, heroPaths, scale);
    // Releases only the context; the surface lives on in its SurfacePtr.
    cairo_destroy(cr);
    return surface;
}

SurfacePtr paintSheet(const std::vector<std::pair<LevelCaption, SurfacePtr>>& cells, int columns,
                      double cellWidth) {
    const double captionHeight = 22, gap = 8;
    // every board fits a cell of the widest board's shape (3 x 3 screens at most)
    const double cellHeight = cellWidth * (3 * 600.0 + 500) / (3 * 1024.0 + 500);
    // Rounds up, so 7 cells in 3 columns need 3 rows. `columns` must be at least 1.
    const int rows = int((cells.size() + columns - 1) / columns);
    const double pitchX = cellWidth + gap, pitchY = cellHeight + captionHeight + gap;
    SurfacePtr sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(columns * pitchX + gap),
                                                int(rows * pitchY + gap)));
    cairo_t* cr = cairo_create(sheet.get());
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.2);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto& [caption, board] = cells[i];
        const double x = gap + double(i % columns) * pitchX, y = gap + double(i / columns) * pitchY;
        const double w = cairo_image_surface_get_width(board.get());
        const double h = cairo_image_surface_get_height(board.get());
        // The smaller ratio keeps the proportions and fits both sides; the translation below
        // centres what is left over. A 1524 x 1100 board in a 357.2 x 230 cell is limited by
        // height, at about 0.209, leaving some 19 pixels on either side.
        const double fit = std::min(cellWidth / w, cellHeight / h);
        cairo_save(cr);
        cairo_translate(cr, x + (cellWidth - w * fit) / 2, y + (cellHeight - h * fit) / 2);
        cairo_scale(cr, fit, fit);
        cairo_set_source_surface(cr, board.get(), 0, 0);
        cairo_paint(cr);
        // Back to sheet pixels, so the caption is not scaled with the board.
        cairo_restore(cr);
        std::string text = std::to_string(caption.level) + "   ";
        // Always three stars, the earned ones filled: 2 gives two filled and one hollow.
        for (int s = 0; s < 3; ++s) text += s < caption.stars ? "\u2605" : "\u2606";
        text += "   " + std::to_string(caption.shots) + (caption.shots == 1 ? " shot" : " shots");
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, x + 4, y + cellHeight + captionHeight - 6);
        cairo_show_text(cr, text.c_str());
    }
    cairo_destroy(cr);
    return sheet;
}

}  // namespace levels
