/*
 * Draws pictures with cairo and writes them out as PNG files, or packs many of them into one atlas
 * image with a plist describing where each frame lies. Callers pass drawing callbacks; the shape,
 * text and icon helpers build a path on the cairo context and paint it, and render() turns a
 * callback into a pixel surface. writeAtlas() places the frames, copies their pixels, then writes
 * the PNG, the plist and an optional labelled overview sheet. Output paths are relative to the Ctx
 * output folder, and Ctx also collects the names of written files. Failures to read a file, open a
 * font or write a PNG are thrown as std::runtime_error.
 */
#include "gen.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ag {

// Dark brown shared by the outlines of panels, balls, icons and button labels, so changing it
// shifts the look of all of them.
const RGB INK{0.20, 0.12, 0.08};

// Seeds from a hash of the name, so the same name gives the same seed on each run.
Rng::Rng(const std::string& name) : Rng(fnv1a(name)) {}

// FNV-1a: xor the byte in first, then multiply by the 64-bit FNV prime, with wraparound on
// overflow being part of the algorithm. Passing an earlier result as h continues that hash, so
// hashing "a" and then "b" equals hashing "ab".
uint64_t fnv1a(const std::string& data, uint64_t h) {
    // The loop variable is unsigned so that bytes above 127 are not sign-extended into the upper
    // bits of h.
    for (unsigned char ch : data) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

// Reads in binary mode so bytes arrive unchanged, which copyFile() relies on for non-text files.
// An empty file gives an empty string; a file that cannot be opened throws.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Also true for a directory, since only existence is tested.
bool fileExists(const std::string& path) {
    return fs::exists(path);
}

// Takes the path of a file, not of a folder: only the part before the last component is created. A
// bare file name has no parent and is skipped.
void makeDirs(const std::string& file) {
    fs::path p(file);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
}

// Writes the bytes as given, with no newline translation, and replaces an existing file.
void writeText(Ctx& c, const std::string& rel, const std::string& text) {
    std::string full = c.out + "/" + rel;
    makeDirs(full);
    std::ofstream f(full, std::ios::binary);
    f << text;
    // A stream that failed to open also fails this test, so a bad path throws here and rel is not
    // recorded as written.
    if (!f) throw std::runtime_error("cannot write " + full);
    c.written.push_back(rel);
}

// Holds the whole file in memory between the read and the write, and gets folder creation and
// recording in c.written from writeText().
void copyFile(Ctx& c, const std::string& from, const std::string& rel) {
    writeText(c, rel, readFile(from));
}

// Takes 0xRRGGBB and ignores higher bits. For example 0xffb020 gives r = 255/255 = 1, g = 176/255
// = 0.69, b = 32/255 = 0.13.
RGB hex(uint32_t v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
RGB mix(RGB a, RGB b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
RGB lighten(RGB a, double t) {
    return mix(a, {1, 1, 1}, t);
}
RGB darken(RGB a, double t) {
    return mix(a, {0, 0, 0}, t);
}
// Replaces the whole current source, including a gradient set before it.
void setc(cairo_t* cr, RGB c, double a) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// ---------------------------------------------------------------- fonts
std::string fontPath(Font f) {
    switch (f) {
        case F_COMIC_BOLD:
            return "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";
        case F_COMIC:
            return "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf";
        case F_ROUND_BOLD:
            return "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
        case F_SCRIPT:
            return "/usr/share/fonts/opentype/lobster/lobster.otf";
        // F_DEJAVU_BOLD has no case of its own and ends up here; face() uses the same path as its
        // fallback.
        default:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    }
}

// One FreeType library and one cairo face per font, created on first use and shared by all
// contexts. Nothing here locks them, so text drawing has to stay on one thread.
static FT_Library g_ft = nullptr;
static cairo_font_face_t* g_faces[F_COUNT] = {};

// Returns a cached face that callers borrow and must not destroy. f is used as an array index, so
// it must be below F_COUNT.
static cairo_font_face_t* face(Font f) {
    if (!g_ft && FT_Init_FreeType(&g_ft)) throw std::runtime_error("FreeType init failed");
    if (!g_faces[f]) {
        std::string p = fontPath(f);
        // A font that is not installed is replaced by DejaVu, and the substitute is cached in the
        // slot of the requested font. Output then differs between machines with different fonts,
        // without an error.
        if (!fileExists(p)) p = fontPath(F_DEJAVU_BOLD);
        FT_Face ftf;
        if (FT_New_Face(g_ft, p.c_str(), 0, &ftf))
            throw std::runtime_error("cannot open font " + p);
        // cairo does not take ownership of the FT_Face, so it has to stay open for as long as the
        // cached cairo face can be used.
        g_faces[f] = cairo_ft_font_face_create_for_ft_face(ftf, 0);
    }
    return g_faces[f];
}

void useFont(cairo_t* cr, Font f, double size) {
    cairo_set_font_face(cr, face(f));
    cairo_set_font_size(cr, size);
}

// Returns the advance width, which includes the side bearings and trailing spaces, not the width
// of the inked pixels. The font and size stay set on the context afterwards.
double textWidth(cairo_t* cr, const std::string& s, Font f, double size) {
    useFont(cr, f, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

// Draws s centred on (x, y): horizontally by its advance, vertically by its inked box, so "a" and
// "A" are each centred by their own height. A maxW of zero or less turns shrinking off.
void text(cairo_t* cr, const std::string& s, Font f, double size, double x, double y, RGB fill,
          RGB outline, double outlineW, double maxW) {
    if (maxW > 0) {
        double w = textWidth(cr, s, f, size);
        // Scales the size by the overshoot: at size 20 with a width of 125 and maxW 100, the size
        // becomes 16. The outline is not counted in the width.
        if (w > maxW) size *= maxW / w;
    }
    useFont(cr, f, size);
    // Measured again because the size may have been reduced above.
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_save(cr);
    // Drops any path left on the context, which would otherwise be stroked and filled with the
    // letters.
    cairo_new_path(cr);
    // y_bearing is the offset from the baseline to the top of the ink, negative for ink above it.
    // With a bearing of -14 and a height of 14 the baseline lands at y + 7, which puts the middle
    // of the ink at y.
    cairo_move_to(cr, x - e.x_advance / 2, y - (e.y_bearing + e.height / 2));
    cairo_text_path(cr, s.c_str());
    if (outlineW > 0) {
        setc(cr, outline);
        // A stroke is centred on the path and the fill then covers its inner half, so double the
        // width leaves outlineW visible outside the letters. This only works because the stroke
        // comes before the fill.
        cairo_set_line_width(cr, outlineW * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setc(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---------------------------------------------------------------- shapes
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side, so the corner arcs cannot overlap. Callers may
    // pass a large r to get fully rounded ends.
    r = std::min(r, std::min(w, h) / 2);
    // Starts a separate subpath so that no line is drawn from the current point to the first arc.
    // Existing subpaths stay, which lets several rectangles be filled together; cairo itself adds
    // the straight sides between the arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// Adds a closed polygon as its own subpath and leaves painting to the caller.
void polyPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts) {
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, pts[i].first, pts[i].second);
        else
            cairo_line_to(cr, pts[i].first, pts[i].second);
    }
    cairo_close_path(cr);
}

// Adds 2n corners that alternate between r1 and r2, starting with r1 at angle rot. For n = 5 they
// are 36 degrees apart, giving five points.
void star(cairo_t* cr, double cx, double cy, double r1, double r2, int n, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * n; ++i) {
        double a = rot + i * M_PI / n;
        double r = (i % 2) ? r2 : r1;
        if (i == 0)
            cairo_move_to(cr, cx + r * cos(a), cy + r * sin(a));
        else
            cairo_line_to(cr, cx + r * cos(a), cy + r * sin(a));
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.9);
    cairo_curve_to(cr, cx - s * 1.3, cy + s * 0.1, cx - s * 0.8, cy - s * 0.9, cx, cy - s * 0.35);
    cairo_curve_to(cr, cx + s * 0.8, cy - s * 0.9, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.9);
    cairo_close_path(cr);
}

// Paints the current path and clears it in both branches. A line width of zero or less means fill
// only. With an alpha below 1 the inner half of the line blends with the fill under it.
void fillStroke(cairo_t* cr, RGB fill, double lw, RGB line, double alpha) {
    setc(cr, fill, alpha);
    if (lw > 0) {
        cairo_fill_preserve(cr);
        setc(cr, line, alpha);
        cairo_set_line_width(cr, lw);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

// Draws from back to front: shadow, gradient body with outline, then a pale band near the top. The
// body is inset so the outline and shadow stay inside the given box; with lw = 4 the outline ends
// at y + h - 4 and the shadow at y + h - 2, leaving a 2-unit strip of shadow below.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, RGB base, double lw) {
    double m = lw / 2;
    // drop shadow
    roundRect(cr, x + m + 2, y + m + 4, w - lw - 2, h - lw - 4, r);
    setc(cr, {0, 0, 0}, 0.25);
    cairo_fill(cr);
    roundRect(cr, x + m, y + m, w - lw - 2, h - lw - 4, r);
    // The gradient runs over the full height of the box, from lighter at the top to darker at the
    // bottom; its x values do not matter because the axis is vertical.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, lighten(base, 0.35).r, lighten(base, 0.35).g,
                                     lighten(base, 0.35).b);
    cairo_pattern_add_color_stop_rgb(g, 1, darken(base, 0.15).r, darken(base, 0.15).g,
                                     darken(base, 0.15).b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // Only drops the local reference. The context holds its own until the next source is set.
    cairo_pattern_destroy(g);
    setc(cr, INK);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
    // gloss band
    roundRect(cr, x + lw + 4, y + lw + 3, w - 2 * lw - 10, std::min(h * 0.35, 60.0),
              std::max(1.0, r - 4));
    setc(cr, {1, 1, 1}, 0.28);
    cairo_fill(cr);
}

// Paints a highlight on a round body: a soft ellipse at the upper left and a faint dot at the
// lower right. All sizes scale with r.
void gloss(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.32, cy - r * 0.42);
    cairo_scale(cr, r * 0.45, r * 0.28);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path keeps its stretched shape after the restore, while the gradient below is then given
    // in the caller's unscaled coordinates.
    cairo_restore(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.32, cy - r * 0.45, 0, cx - r * 0.32,
                                                     cy - r * 0.42, r * 0.45);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.05);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, cx + r * 0.45, cy + r * 0.45, r * 0.1, 0, 2 * M_PI);
    setc(cr, {1, 1, 1}, 0.45);
    cairo_fill(cr);
}

// Draws a shaded sphere whose outline ends exactly at radius r. It has no save and restore, so the
// source, line width and round line cap stay changed on the context.
void ball(cairo_t* cr, double cx, double cy, double r, RGB base, double lw) {
    // Half the line lies outside the path, so the path is pulled in by lw / 2.
    double rr = r - lw / 2;
    cairo_arc(cr, cx, cy, rr, 0, 2 * M_PI);
    // The inner circle sits up and to the left of the centre, which makes the light seem to come
    // from there. The outer circle is slightly larger than the ball, so the darkest tone is not
    // quite reached at the edge.
    cairo_pattern_t* g =
        cairo_pattern_create_radial(cx - rr * 0.35, cy - rr * 0.4, rr * 0.05, cx, cy, rr * 1.05);
    RGB a = lighten(base, 0.45), b = base, d = darken(base, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 0.45, b.r, b.g, b.b);
    cairo_pattern_add_color_stop_rgb(g, 1, d.r, d.g, d.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setc(cr, INK);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
    // rim light
    cairo_arc(cr, cx, cy, rr * 0.86, 0.15 * M_PI, 0.6 * M_PI);
    setc(cr, lighten(base, 0.6), 0.55);
    cairo_set_line_width(cr, rr * 0.08);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    gloss(cr, cx, cy, rr);
}

void button(cairo_t* cr, double w, double h, RGB base, const std::string& label, double fontSize,
            bool pill) {
    // For a pill, h / 2 is more than the body allows and roundRect() cuts it back: with h = 60 the
    // body is 48 high, so the radius drops from 30 to 24 on a wide button.
    panel(cr, 2, 2, w - 4, h - 4, pill ? h / 2 : 14, base, 4);
    if (!label.empty())
        text(cr, label, F_COMIC_BOLD, fontSize, w / 2, h / 2 - 1, {1, 1, 1}, INK, 3.2, w - 24);
}

// simple icons, drawn in a box of size s centred at (cx, cy)
void drawIcon(cairo_t* cr, const std::string& icon, double cx, double cy, double s, RGB col) {
    // The icons use coordinates around the origin, and the restore at the end undoes the
    // translation and the line settings. The context should have no open path on entry, since
    // several branches add to the current path without clearing it. A name that matches no branch
    // draws nothing and raises no error.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    double h = s / 2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (icon == "gem") {
        polyPath(cr, {{-h * 0.8, -h * 0.3},
                      {-h * 0.4, -h * 0.8},
                      {h * 0.4, -h * 0.8},
                      {h * 0.8, -h * 0.3},
                      {0, h * 0.9}});
        fillStroke(cr, col, s * 0.07);
        // A lighter facet laid over the finished gem; it is filled without an outline so it reads
        // as a reflection.
        polyPath(cr, {{-h * 0.4, -h * 0.8},
                      {-h * 0.15, -h * 0.3},
                      {h * 0.15, -h * 0.3},
                      {h * 0.4, -h * 0.8}});
        setc(cr, {1, 1, 1}, 0.45);
        cairo_fill(cr);
    } else if (icon == "heart") {
        heart(cr, 0, 0, h * 0.9);
        fillStroke(cr, col, s * 0.07);
        cairo_arc(cr, -h * 0.4, -h * 0.25, h * 0.16, 0, 2 * M_PI);
        setc(cr, {1, 1, 1}, 0.6);
        cairo_fill(cr);
    } else if (icon == "star") {
        star(cr, 0, 0, h * 0.95, h * 0.42, 5);
        fillStroke(cr, col, s * 0.07);
    } else if (icon == "play") {
        polyPath(cr, {{-h * 0.5, -h * 0.7}, {h * 0.75, 0}, {-h * 0.5, h * 0.7}});
        fillStroke(cr, col, s * 0.08);
    } else if (icon == "pause") {
        // Both bars go into one path, so a single fillStroke() paints them.
        roundRect(cr, -h * 0.6, -h * 0.7, h * 0.42, h * 1.4, h * 0.1);
        roundRect(cr, h * 0.18, -h * 0.7, h * 0.42, h * 1.4, h * 0.1);
        fillStroke(cr, col, s * 0.07);
    } else if (icon == "cart") {
        cairo_move_to(cr, -h * 0.9, -h * 0.6);
        cairo_line_to(cr, -h * 0.6, -h * 0.6);
        cairo_line_to(cr, -h * 0.35, h * 0.35);
        cairo_line_to(cr, h * 0.65, h * 0.35);
        cairo_line_to(cr, h * 0.85, -h * 0.35);
        cairo_line_to(cr, -h * 0.5, -h * 0.35);
        setc(cr, INK);
        cairo_set_line_width(cr, s * 0.16);
        // Stroking the same path twice, wide in INK and then at half the width in the icon colour,
        // gives an open line a dark rim on both sides.
        cairo_stroke_preserve(cr);
        setc(cr, col);
        cairo_set_line_width(cr, s * 0.08);
        cairo_stroke(cr);
        for (double x : {-h * 0.25, h * 0.55}) {
            cairo_arc(cr, x, h * 0.62, h * 0.16, 0, 2 * M_PI);
            fillStroke(cr, col, s * 0.05);
        }
    } else if (icon == "retry") {
        cairo_arc(cr, 0, 0, h * 0.6, -0.3 * M_PI, 1.4 * M_PI);
        setc(cr, INK);
        cairo_set_line_width(cr, s * 0.2);
        cairo_stroke_preserve(cr);
        setc(cr, col);
        cairo_set_line_width(cr, s * 0.1);
        cairo_stroke(cr);
        // The arrowhead sits at the start of the arc, at -54 degrees, which is the upper right
        // because y grows downwards: about (0.35h, -0.49h).
        double ax = h * 0.6 * cos(-0.3 * M_PI), ay = h * 0.6 * sin(-0.3 * M_PI);
        polyPath(cr, {{ax - h * 0.35, ay - h * 0.05},
                      {ax + h * 0.3, ay - h * 0.35},
                      {ax + h * 0.15, ay + h * 0.35}});
        fillStroke(cr, col, s * 0.05);
    } else if (icon == "cross") {
        // The first pass draws both strokes wide in INK, the second narrow in the icon colour.
        // Finishing one pass before the other keeps the rim from cutting across the middle. At s =
        // 100 the widths are 24 and 13, a rim of 5.5 on each side.
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(cr, -h * 0.55, -h * 0.55);
            cairo_line_to(cr, h * 0.55, h * 0.55);
            cairo_move_to(cr, h * 0.55, -h * 0.55);
            cairo_line_to(cr, -h * 0.55, h * 0.55);
            setc(cr, i ? col : INK);
            cairo_set_line_width(cr, s * (i ? 0.13 : 0.24));
            cairo_stroke(cr);
        }
    } else if (icon == "check") {
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(cr, -h * 0.6, 0);
            cairo_line_to(cr, -h * 0.15, h * 0.5);
            cairo_line_to(cr, h * 0.65, -h * 0.55);
            setc(cr, i ? col : INK);
            cairo_set_line_width(cr, s * (i ? 0.13 : 0.24));
            cairo_stroke(cr);
        }
    } else if (icon == "arrow_left" || icon == "arrow_right" || icon == "arrow_down") {
        // The shape below points right. Positive angles turn clockwise on screen, so a quarter
        // turn points down; the shape is symmetric, so the half turn for left does not look upside
        // down.
        double rot = icon == "arrow_left" ? M_PI : icon == "arrow_down" ? M_PI / 2 : 0;
        cairo_rotate(cr, rot);
        polyPath(cr, {{-h * 0.7, -h * 0.25},
                      {0, -h * 0.25},
                      {0, -h * 0.65},
                      {h * 0.75, 0},
                      {0, h * 0.65},
                      {0, h * 0.25},
                      {-h * 0.7, h * 0.25}});
        fillStroke(cr, col, s * 0.07);
    } else if (icon == "f") {
        text(cr, "f", F_DEJAVU_BOLD, s * 0.95, 0, 0, col, INK, s * 0.04);
    } else if (icon == "bird") {
        // The parts are painted in order: body, head, beak, eye, wing line. Later parts cover the
        // outlines of earlier ones, so the order matters.
        cairo_arc(cr, 0, h * 0.05, h * 0.55, 0, 2 * M_PI);
        fillStroke(cr, col, s * 0.06);
        cairo_arc(cr, h * 0.35, -h * 0.5, h * 0.3, 0, 2 * M_PI);
        fillStroke(cr, col, s * 0.06);
        polyPath(cr, {{h * 0.6, -h * 0.6}, {h * 0.95, -h * 0.5}, {h * 0.62, -h * 0.38}});
        fillStroke(cr, hex(0xffb020), s * 0.04);
        cairo_arc(cr, h * 0.4, -h * 0.55, h * 0.07, 0, 2 * M_PI);
        setc(cr, INK);
        cairo_fill(cr);
        cairo_move_to(cr, -h * 0.5, -h * 0.1);
        cairo_curve_to(cr, -h * 0.3, -h * 0.4, 0, -h * 0.2, 0, h * 0.1);
        setc(cr, darken(col, 0.3));
        cairo_set_line_width(cr, s * 0.06);
        cairo_stroke(cr);
    } else if (icon == "note") {
        cairo_move_to(cr, -h * 0.2, h * 0.5);
        cairo_line_to(cr, -h * 0.2, -h * 0.7);
        cairo_line_to(cr, h * 0.6, -h * 0.85);
        cairo_line_to(cr, h * 0.6, h * 0.35);
        setc(cr, INK);
        cairo_set_line_width(cr, s * 0.12);
        cairo_stroke(cr);
        for (double x : {-h * 0.42, h * 0.38}) {
            cairo_save(cr);
            // The sign of x tells which stem the head belongs to: the left one ends at 0.5h, the
            // right one at 0.35h. Each head is centred 0.22h to the left of its stem.
            cairo_translate(cr, x, x < 0 ? h * 0.5 : h * 0.35);
            cairo_scale(cr, 1.3, 1);
            cairo_arc(cr, 0, 0, h * 0.22, 0, 2 * M_PI);
            // The matrix is restored before stroking, so the oval head gets an outline of even
            // thickness.
            cairo_restore(cr);
            fillStroke(cr, col, s * 0.05);
        }
    } else if (icon == "speaker") {
        polyPath(cr, {{-h * 0.8, -h * 0.3},
                      {-h * 0.4, -h * 0.3},
                      {h * 0.1, -h * 0.75},
                      {h * 0.1, h * 0.75},
                      {-h * 0.4, h * 0.3},
                      {-h * 0.8, h * 0.3}});
        fillStroke(cr, col, s * 0.06);
        for (int i = 1; i <= 2; ++i) {
            cairo_arc(cr, h * 0.1, 0, h * 0.3 * i, -0.3 * M_PI, 0.3 * M_PI);
            setc(cr, INK);
            cairo_set_line_width(cr, s * 0.07);
            cairo_stroke(cr);
        }
    } else if (icon == "trophy") {
        cairo_move_to(cr, -h * 0.55, -h * 0.75);
        cairo_line_to(cr, h * 0.55, -h * 0.75);
        cairo_curve_to(cr, h * 0.55, h * 0.1, h * 0.2, h * 0.25, h * 0.1, h * 0.3);
        cairo_line_to(cr, h * 0.1, h * 0.55);
        cairo_line_to(cr, h * 0.4, h * 0.55);
        cairo_line_to(cr, h * 0.4, h * 0.8);
        cairo_line_to(cr, -h * 0.4, h * 0.8);
        cairo_line_to(cr, -h * 0.4, h * 0.55);
        cairo_line_to(cr, -h * 0.1, h * 0.55);
        cairo_line_to(cr, -h * 0.1, h * 0.3);
        cairo_curve_to(cr, -h * 0.2, h * 0.25, -h * 0.55, h * 0.1, -h * 0.55, -h * 0.75);
        cairo_close_path(cr);
        fillStroke(cr, col, s * 0.06);
        // The handles are whole rings stroked over the finished cup, one on each side.
        for (int sgn : {-1, 1}) {
            cairo_arc(cr, sgn * h * 0.6, -h * 0.4, h * 0.22, 0, 2 * M_PI);
            setc(cr, INK);
            cairo_set_line_width(cr, s * 0.07);
            cairo_stroke(cr);
        }
        star(cr, 0, -h * 0.3, h * 0.25, h * 0.11, 5);
        setc(cr, {1, 1, 1}, 0.8);
        cairo_fill(cr);
    } else if (icon == "question") {
        text(cr, "?", F_COMIC_BOLD, s * 1.05, 0, 0, col, INK, s * 0.06);
    } else if (icon == "info") {
        text(cr, "i", F_COMIC_BOLD, s * 1.0, 0, 0, col, INK, s * 0.06);
    } else if (icon == "shirt") {
        polyPath(cr, {{-h * 0.3, -h * 0.75},
                      {-h * 0.9, -h * 0.4},
                      {-h * 0.65, h * 0.0},
                      {-h * 0.45, -h * 0.1},
                      {-h * 0.45, h * 0.8},
                      {h * 0.45, h * 0.8},
                      {h * 0.45, -h * 0.1},
                      {h * 0.65, 0},
                      {h * 0.9, -h * 0.4},
                      {h * 0.3, -h * 0.75},
                      {0, -h * 0.5}});
        fillStroke(cr, col, s * 0.06);
    } else if (icon == "lock") {
        // The shackle goes first, so the lock body drawn next covers its open ends at -0.2h. Its
        // grey is fixed; only the body takes the icon colour.
        cairo_arc(cr, 0, -h * 0.2, h * 0.4, M_PI, 2 * M_PI);
        setc(cr, INK);
        cairo_set_line_width(cr, s * 0.16);
        cairo_stroke_preserve(cr);
        setc(cr, hex(0xc0c0c8));
        cairo_set_line_width(cr, s * 0.08);
        cairo_stroke(cr);
        roundRect(cr, -h * 0.6, -h * 0.2, h * 1.2, h * 0.95, h * 0.15);
        fillStroke(cr, col, s * 0.06);
        cairo_arc(cr, 0, h * 0.2, h * 0.13, 0, 2 * M_PI);
        setc(cr, INK);
        cairo_fill(cr);
    } else if (icon == "globe") {
        cairo_arc(cr, 0, 0, h * 0.8, 0, 2 * M_PI);
        fillStroke(cr, col, s * 0.06);
        setc(cr, INK, 0.7);
        cairo_set_line_width(cr, s * 0.04);
        cairo_save(cr);
        // A circle squeezed to 45 percent of its width serves as the meridian; the scale is undone
        // before stroking to keep the line even.
        cairo_scale(cr, 0.45, 1);
        cairo_arc(cr, 0, 0, h * 0.8, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_stroke(cr);
        cairo_move_to(cr, -h * 0.8, 0);
        cairo_line_to(cr, h * 0.8, 0);
        // At a height of 0.45h the globe of radius 0.8h is about 0.66h wide on each side, so a
        // line ending at 0.65h just stays inside.
        cairo_move_to(cr, -h * 0.65, -h * 0.45);
        cairo_line_to(cr, h * 0.65, -h * 0.45);
        cairo_move_to(cr, -h * 0.65, h * 0.45);
        cairo_line_to(cr, h * 0.65, h * 0.45);
        cairo_stroke(cr);
    } else if (icon == "bolt") {
        polyPath(cr, {{h * 0.2, -h * 0.9},
                      {-h * 0.55, h * 0.1},
                      {-h * 0.05, h * 0.1},
                      {-h * 0.25, h * 0.9},
                      {h * 0.55, -h * 0.15},
                      {h * 0.05, -h * 0.15}});
        fillStroke(cr, col, s * 0.06);
    } else if (icon == "marble") {
        ball(cr, 0, 0, h * 0.85, col, s * 0.05);
    } else if (icon == "bottle") {
        // The stopper is drawn before the glass, so the bottle's neck outline lies over its lower
        // edge.
        roundRect(cr, -h * 0.15, -h * 0.9, h * 0.3, h * 0.4, h * 0.05);
        fillStroke(cr, hex(0xb07040), s * 0.05);
        cairo_move_to(cr, -h * 0.2, -h * 0.5);
        cairo_line_to(cr, h * 0.2, -h * 0.5);
        cairo_curve_to(cr, h * 0.8, -h * 0.2, h * 0.8, h * 0.85, 0, h * 0.85);
        cairo_curve_to(cr, -h * 0.8, h * 0.85, -h * 0.8, -h * 0.2, -h * 0.2, -h * 0.5);
        cairo_close_path(cr);
        fillStroke(cr, col, s * 0.06);
        heart(cr, 0, h * 0.3, h * 0.28);
        setc(cr, {1, 1, 1}, 0.85);
        cairo_fill(cr);
    } else if (icon == "run") {
        ball(cr, h * 0.1, 0, h * 0.55, col, s * 0.05);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, -h * 0.95, -h * 0.35 + i * h * 0.35);
            cairo_line_to(cr, -h * 0.55, -h * 0.35 + i * h * 0.35);
        }
        setc(cr, INK);
        cairo_set_line_width(cr, s * 0.07);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// ---------------------------------------------------------------- pictures
cairo_surface_t* render(int w, int h, const DrawFn& fn) {
    // The caller owns the returned surface and must destroy it. A new image surface starts fully
    // transparent, so whatever fn leaves unpainted stays clear.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    fn(cr, w, h);
    cairo_destroy(cr);
    // Completes pending drawing so that the pixels can be read directly, as writeAtlas() does.
    cairo_surface_flush(s);
    return s;
}

// Borrows the surface and does not destroy it. The name is recorded only after the PNG was
// written.
void writePng(Ctx& c, const std::string& rel, cairo_surface_t* s) {
    std::string full = c.out + "/" + rel;
    makeDirs(full);
    if (cairo_surface_write_to_png(s, full.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + full);
    c.written.push_back(rel);
}

void writeImage(Ctx& c, const std::string& rel, int w, int h, const DrawFn& fn) {
    cairo_surface_t* s = render(w, h, fn);
    writePng(c, rel, s);
    cairo_surface_destroy(s);
}

// Replaces characters in a single pass, so the ampersands it inserts are not escaped again.
// Apostrophes and multi-byte UTF-8 pass through unchanged.
std::string xmlEsc(const std::string& s) {
    std::string o;
    for (char ch : s) {
        if (ch == '&')
            o += "&amp;";
        else if (ch == '<')
            o += "&lt;";
        else if (ch == '>')
            o += "&gt;";
        else if (ch == '"')
            o += "&quot;";
        else
            o += ch;
    }
    return o;
}

// Gives the shortest text with at most four decimals: 3.0 becomes "3" and 1.25 becomes "1.25".
std::string fmtNum(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9) {
        char b[32];
        snprintf(b, sizeof b, "%.0f", v);
        // A tiny negative value such as -1e-10 prints as "-0", which is turned into a plain "0".
        return std::string(b) == "-0" ? "0" : b;
    }
    char b[64];
    snprintf(b, sizeof b, "%.4f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Stripping zeros stops at the decimal point, so digits before it are kept: 10.00001 prints as
    // "10.0000", is cut to "10." and ends as "10".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Adds the header and the outer dict around body, so body must hold only key and value pairs with
// each opened element closed. It changes nothing and can be called again.
std::string Plist::finish() const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n\t<dict>\n" +
           body + "\t</dict>\n</plist>\n";
}

namespace {
struct Placed {
    int x, y;  // picture's top-left in the atlas
};
// Repeating the edge pixels means that smoothed sampling slightly outside a frame still finds the
// frame's own colour, not a neighbour's or transparency.
constexpr int EXT = 2;  // extruded edge pixels on each side
constexpr int GAP = 2;  // empty pixels between extruded cells

// Draws a page for checking an atlas by eye: up to eight frames per row, each on a checkerboard
// with its name below. It reads the frames back from the packed atlas, so wrong positions would
// show up. The page goes to c.sheets and is not added to c.written.
void contactSheet(Ctx& c, const std::string& plistRel, cairo_surface_t* atlas,
                  const std::vector<FrameDef>& frames, const std::vector<Placed>& pos) {
    int aw = cairo_image_surface_get_width(atlas), ah = cairo_image_surface_get_height(atlas);
    // each frame in a labelled cell, scaled down if huge
    const int cell = 200, lab = 26;
    // At least one column, because an empty frame list would otherwise divide by zero in the next
    // line.
    int cols = std::max(1, std::min<int>(8, int(frames.size())));
    // Rounds up: 10 frames make 8 columns and (10 + 7) / 8 = 2 rows.
    int rows = int((frames.size() + cols - 1) / cols);
    int W = cols * cell, H = rows * (cell + lab) + 40;
    (void)aw;
    (void)ah;
    cairo_surface_t* s = render(W, H, [&](cairo_t* cr, double, double) {
        setc(cr, hex(0x404048));
        cairo_paint(cr);
        text(cr, plistRel + "  (" + std::to_string(frames.size()) + " frames)", F_DEJAVU_BOLD, 18,
             W / 2.0, 20, {1, 1, 1});
        for (size_t i = 0; i < frames.size(); ++i) {
            int cx = int(i % cols) * cell, cy = 40 + int(i / cols) * (cell + lab);
            for (int yy = 0; yy < cell; yy += 10)
                for (int xx = 0; xx < cell; xx += 10) {
                    setc(cr, ((xx + yy) / 10) % 2 ? hex(0x9a9aa4) : hex(0xc8c8d0));
                    cairo_rectangle(cr, cx + xx, cy + yy, 10, 10);
                    cairo_fill(cr);
                }
            const FrameDef& f = frames[i];
            // Only shrinks. A 384 x 100 frame is scaled by 192 / 384 = 0.5, while small frames
            // keep their real size.
            double sc = std::min(1.0, (cell - 8.0) / std::max(f.w, f.h));
            cairo_save(cr);
            cairo_rectangle(cr, cx, cy, cell, cell);
            cairo_clip(cr);
            cairo_translate(cr, cx + cell / 2.0 - f.w * sc / 2, cy + cell / 2.0 - f.h * sc / 2);
            cairo_scale(cr, sc, sc);
            // Shifts the atlas so that this frame's top-left falls on the origin; the rectangle
            // then limits the fill to the frame and hides its neighbours.
            cairo_set_source_surface(cr, atlas, -pos[i].x, -pos[i].y);
            cairo_rectangle(cr, 0, 0, f.w, f.h);
            cairo_fill(cr);
            cairo_restore(cr);
            text(cr, f.name, F_DEJAVU_BOLD, 11, cx + cell / 2.0, cy + cell + lab / 2.0, {1, 1, 1},
                 INK, 0, cell - 6);
        }
    });
    // Cuts the six characters of ".plist", so the path has to end with it. Slashes then become
    // underscores to keep all sheets in one folder: "ui/hud.plist" gives "ui_hud.png".
    std::string rel = plistRel.substr(0, plistRel.size() - 6);
    for (char& ch : rel)
        if (ch == '/') ch = '_';
    std::string full = c.sheets + "/" + rel + ".png";
    makeDirs(full);
    cairo_surface_write_to_png(s, full.c_str());
    cairo_surface_destroy(s);
}
}  // namespace

// Checks the names, searches for a width and positions, copies the frames in, then writes the PNG,
// the plist and the sheet. Each frame needs a width and height of at least 1, because the edge
// clamping below uses w - 1 and h - 1 as upper limits.
void writeAtlas(Ctx& c, const std::string& plistRel, std::vector<FrameDef> frames, bool nearest) {
    (void)nearest;
    // Names become plist keys, so duplicates are refused before any file is written.
    std::set<std::string> seen;
    for (auto& f : frames)
        if (!seen.insert(f.name).second)
            throw std::runtime_error("duplicate frame " + f.name + " in " + plistRel);
    // shelf packing, tallest first (stable for determinism)
    std::vector<size_t> order(frames.size());
    // Sorting indices instead of frames keeps frames and pos in the caller's order, so both can
    // share one index.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Equal heights are ordered by width, wider first; frames of equal size keep the caller's
        // order.
        if (frames[a].h != frames[b].h) return frames[a].h > frames[b].h;
        return frames[a].w > frames[b].w;
    });
    // skyline bottom-left packing; the narrowest power-of-two width whose
    // packing is not taller than wide
    long area = 0;
    int maxW = 0;
    for (auto& f : frames) {
        // Counts each frame with its extruded edges and one gap. A 100 x 50 frame takes a cell of
        // 106 x 56.
        area += long(f.w + 2 * EXT + GAP) * (f.h + 2 * EXT + GAP);
        // Counts the gap twice: once inside the cell and once for the margin at the left edge.
        // That makes sure each frame fits at x = GAP.
        maxW = std::max(maxW, f.w + 2 * EXT + 2 * GAP);
    }
    // For a single 100 x 50 frame maxW is 108 and the area 5936, so W goes from 64 to 128. The
    // width is only a starting point, as the loop below may double it.
    int W = 64;
    while (W < maxW || long(W) * W < area) W *= 2;
    std::vector<Placed> pos(frames.size());
    int H = 0;
    // Each round packs everything again from scratch at the current width and overwrites pos. The
    // start width can already exceed 2048 if a frame is very wide or the total area is large.
    for (;; W *= 2) {
        struct Seg {
            int x, y, w;
        };
        // The skyline is a list of segments sorted by x that together cover 0 to W; y is the first
        // free row below what is already placed. It starts at GAP to leave a top margin.
        std::vector<Seg> sky{{0, GAP, W}};
        H = 0;
        for (size_t k : order) {
            int cw = frames[k].w + 2 * EXT + GAP, ch = frames[k].h + 2 * EXT + GAP;
            int bestY = INT32_MAX, bestX = 0;
            size_t bestI = 0;
            for (size_t i = 0; i < sky.size(); ++i) {
                // Candidates start at the left end of a segment, moved in by GAP only at the atlas
                // edge, since each cell already carries a gap on its right.
                int x = sky[i].x + (sky[i].x == 0 ? GAP : 0);
                if (x + cw > W) break;
                // A cell may rest on several segments, so its top is the lowest-reaching one among
                // those it spans. span is measured from the segment's start and therefore includes
                // the left margin.
                int y = 0, span = 0;
                for (size_t j = i; j < sky.size() && span < x + cw - sky[i].x; ++j) {
                    y = std::max(y, sky[j].y);
                    span += sky[j].w;
                }
                if (span < x + cw - sky[i].x) break;
                // The strict comparison keeps the leftmost position among equally high ones.
                if (y < bestY) bestY = y, bestX = x, bestI = i;
            }
            (void)bestI;
            // Stores the picture's corner, not the cell's, so the extruded pixels lie to its left
            // and above. The first frame of the example lands at (4, 4).
            pos[k] = {bestX + EXT, bestY + EXT};
            H = std::max(H, bestY + ch);
            // raise the skyline over [bestX, bestX + cw)
            std::vector<Seg> ns;
            int a = bestX, b = bestX + cw;
            for (auto& s : sky) {
                // Segments outside the new cell are kept, and overlapped ones are cut to the parts
                // that stick out. In the example {0, y 2, width 128} leaves pieces of width 2 and
                // 20 around a new segment of width 106 at y = 58.
                int s0 = s.x, s1 = s.x + s.w;
                if (s1 <= a || s0 >= b) {
                    ns.push_back(s);
                    continue;
                }
                if (s0 < a) ns.push_back({s0, s.y, a - s0});
                if (s1 > b) ns.push_back({b, s.y, s1 - b});
            }
            ns.push_back({a, bestY + ch, cw});
            // The new segment was appended at the end, and the search above needs the list ordered
            // by x.
            std::sort(ns.begin(), ns.end(), [](const Seg& p, const Seg& q) { return p.x < q.x; });
            sky.clear();
            for (auto& s : ns) {
                // Joins neighbours of equal height, so the skyline does not break up into ever
                // smaller segments.
                if (!sky.empty() && sky.back().y == s.y && sky.back().x + sky.back().w == s.x)
                    sky.back().w += s.w;
                else
                    sky.push_back(s);
            }
        }
        if (H <= W || W >= 2048) break;  // at most 2048 wide, taller if need be
    }
    // Adds the bottom margin and rounds up to a multiple of 16: 58 + 2 becomes 64.
    H = (H + GAP + 15) / 16 * 16;
    cairo_surface_t* atlas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_surface_flush(atlas);
    unsigned char* ad = cairo_image_surface_get_data(atlas);
    int as = cairo_image_surface_get_stride(atlas);
    // Clears by stride, not by W * 4, because cairo may pad rows. Gaps between frames stay fully
    // transparent.
    memset(ad, 0, size_t(as) * H);
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameDef& f = frames[i];
        cairo_surface_t* fs = render(f.w, f.h, f.draw);
        unsigned char* fd = cairo_image_surface_get_data(fs);
        int fst = cairo_image_surface_get_stride(fs);
        for (int yy = -EXT; yy < f.h + EXT; ++yy) {
            // Rows and columns outside the picture are clamped to its nearest edge, which creates
            // the extrusion. For a width of 10, xx runs from -2 to 11 and reads columns 0, 0, 0, 1
            // and so on up to 9, 9, 9.
            int sy = std::clamp(yy, 0, f.h - 1);
            uint32_t* dst =
                reinterpret_cast<uint32_t*>(ad + size_t(as) * (pos[i].y + yy)) + pos[i].x;
            const uint32_t* src = reinterpret_cast<const uint32_t*>(fd + size_t(fst) * sy);
            // Negative xx stays inside the row, because pos.x is at least GAP + EXT. Both surfaces
            // are ARGB32, so whole pixels can be copied without conversion.
            for (int xx = -EXT; xx < f.w + EXT; ++xx) dst[xx] = src[std::clamp(xx, 0, f.w - 1)];
        }
        cairo_surface_destroy(fs);
    }
    // Tells cairo that the pixels were changed directly; this has to come before the surface is
    // written or used as a source.
    cairo_surface_mark_dirty(atlas);
    std::string pngRel = plistRel.substr(0, plistRel.size() - 6) + ".png";
    writePng(c, pngRel, atlas);

    Plist p;
    p.key("frames");
    p.open("dict");
    // Lists the frames by name, so the plist order does not depend on the packing. Names are
    // unique, so a plain sort gives one fixed result.
    std::vector<size_t> byName(frames.size());
    for (size_t i = 0; i < byName.size(); ++i) byName[i] = i;
    std::sort(byName.begin(), byName.end(),
              [&](size_t a, size_t b) { return frames[a].name < frames[b].name; });
    auto sz = [](int w, int h) { return "{" + std::to_string(w) + "," + std::to_string(h) + "}"; };
    for (size_t i : byName) {
        const FrameDef& f = frames[i];
        p.key(f.name);
        p.open("dict");
        p.key("frame");
        // Holds position and size without the extruded edge, such as {{4,4},{100,50}} for the
        // example frame.
        p.str("{{" + std::to_string(pos[i].x) + "," + std::to_string(pos[i].y) + "}," +
              sz(f.w, f.h) + "}");
        p.key("offset");
        // Frames are packed untrimmed and unrotated, so the offset is zero and the source rect
        // covers the whole frame.
        p.str("{0,0}");
        p.key("rotated");
        p.boolean(false);
        p.key("sourceColorRect");
        p.str("{{0,0}," + sz(f.w, f.h) + "}");
        p.key("sourceSize");
        p.str(sz(f.w, f.h));
        p.close("dict");
        // Appends in name order; a second call with the same plistRel would add to the same list.
        c.atlasFrames[plistRel].push_back(f.name);
    }
    p.close("dict");
    p.key("metadata");
    p.open("dict");
    p.key("format");
    p.integer(2);
    p.key("realTextureFileName");
    // Only the file name, without its folder, because the PNG is written next to the plist.
    p.str(fs::path(pngRel).filename().string());
    p.key("size");
    p.str(sz(W, H));
    p.key("smartupdate");
    p.str("quorbly-assetgen");
    p.key("textureFileName");
    p.str(fs::path(pngRel).filename().string());
    p.close("dict");
    writeText(c, plistRel, p.finish());
    // An empty sheets folder turns the contact sheet off. It reads from the atlas surface, so it
    // must run before the destroy below.
    if (!c.sheets.empty()) contactSheet(c, plistRel, atlas, frames, pos);
    cairo_surface_destroy(atlas);
}

}  // namespace ag
