// Quorbly asset generator: shared drawing, packing and writing helpers.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ag {

// ---------------------------------------------------------------- context
struct Ctx {
    std::string src;                   // repository root
    std::string out;                   // ${QUORBLY_ASSET_DIR}
    std::string sheets;                // contact sheet folder
    std::vector<std::string> written;  // relative paths written by this group
    std::map<std::string, std::vector<std::string>> atlasFrames;  // plist -> frames written
};

// deterministic random numbers (never the C library's)
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
        next();
    }
    explicit Rng(const std::string& name);
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    double uni() { return (next() >> 11) * (1.0 / 9007199254740992.0); }  // [0,1)
    double range(double a, double b) { return a + (b - a) * uni(); }
    int irange(int a, int b) { return a + int(uni() * (b - a + 1)); }  // [a,b]
};

uint64_t fnv1a(const std::string& data, uint64_t h = 1469598103934665603ull);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void makeDirs(const std::string& dirOfFile);
void writeText(Ctx& c, const std::string& rel, const std::string& text);
void copyFile(Ctx& c, const std::string& from, const std::string& rel);

// ---------------------------------------------------------------- colours
struct RGB {
    double r, g, b;
};
RGB hex(uint32_t v);
RGB mix(RGB a, RGB b, double t);
RGB lighten(RGB a, double t);  // towards white
RGB darken(RGB a, double t);   // towards black
void setc(cairo_t* cr, RGB c, double a = 1.0);
extern const RGB INK;  // outline colour of the cartoon style

// ---------------------------------------------------------------- fonts
enum Font { F_COMIC_BOLD, F_COMIC, F_ROUND_BOLD, F_SCRIPT, F_DEJAVU_BOLD, F_COUNT };
std::string fontPath(Font f);
void useFont(cairo_t* cr, Font f, double size);
// text centred at (x, y) (y = visual middle), filled and outlined
void text(cairo_t* cr, const std::string& s, Font f, double size, double x, double y, RGB fill,
          RGB outline = INK, double outlineW = 0, double maxW = 0);
double textWidth(cairo_t* cr, const std::string& s, Font f, double size);

// ---------------------------------------------------------------- shapes
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void polyPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);
void star(cairo_t* cr, double cx, double cy, double r1, double r2, int n, double rot = -1.5707963);
void heart(cairo_t* cr, double cx, double cy, double s);
// outlined fill of the current path
void fillStroke(cairo_t* cr, RGB fill, double lw = 3, RGB line = INK, double alpha = 1);
// glossy vertical-gradient panel with outline
void panel(cairo_t* cr, double x, double y, double w, double h, double r, RGB base, double lw = 4);
// glossy sphere filling the circle (cx, cy, r)
void ball(cairo_t* cr, double cx, double cy, double r, RGB base, double lw = 3);
void gloss(cairo_t* cr, double cx, double cy, double r);
// a round button plate with a label under/inside
void button(cairo_t* cr, double w, double h, RGB base, const std::string& label, double fontSize,
            bool pill = true);
void drawIcon(cairo_t* cr, const std::string& icon, double cx, double cy, double s, RGB col);

// ---------------------------------------------------------------- pictures
using DrawFn = std::function<void(cairo_t*, double w, double h)>;
struct FrameDef {
    std::string name;
    int w, h;
    DrawFn draw;
};
cairo_surface_t* render(int w, int h, const DrawFn& fn);
void writePng(Ctx& c, const std::string& rel, cairo_surface_t* s);
void writeImage(Ctx& c, const std::string& rel, int w, int h, const DrawFn& fn);
// packs the frames into one texture (format 2 plist), with 2 px padding and
// extruded edges; writes plist, png and a contact sheet
void writeAtlas(Ctx& c, const std::string& plistRel, std::vector<FrameDef> frames,
                bool nearest = false);

// ---------------------------------------------------------------- plist writing
std::string xmlEsc(const std::string& s);
std::string fmtNum(double v);  // shortest exact-ish decimal, no exponent
struct Plist {
    std::string body;
    int depth = 1;
    void ind() { body.append(size_t(depth), '\t'); }
    void key(const std::string& k) {
        ind();
        body += "<key>" + xmlEsc(k) + "</key>\n";
    }
    void str(const std::string& v) {
        ind();
        body += "<string>" + xmlEsc(v) + "</string>\n";
    }
    void integer(long v) {
        ind();
        body += "<integer>" + std::to_string(v) + "</integer>\n";
    }
    void real(double v) {
        ind();
        body += "<real>" + fmtNum(v) + "</real>\n";
    }
    void boolean(bool v) {
        ind();
        body += v ? "<true/>\n" : "<false/>\n";
    }
    void open(const char* t) {
        ind();
        body += std::string("<") + t + ">\n";
        ++depth;
    }
    void close(const char* t) {
        --depth;
        ind();
        body += std::string("</") + t + ">\n";
    }
    std::string finish() const;
};

}  // namespace ag
