// Stage content tables: the pits and obstacles of each stage, with the
// outlines from which both the picture and the physics polygons are made.
#pragma once
#include <cmath>
#include <string>
#include <vector>

namespace ag {

// Outline primitive in points, body origin at the centre, y up.
// CIRCLE (a = radius) and ELLIPSE (a, b = radii) become 8-vertex polygons whose
// corners lie 4 % outside the curve, so the polygon hugs the drawn outline;
// RECT (a x b) stays a rectangle; CHAMFER (a x b, corners cut by c) has 8 corners.
struct Prim {
    enum Kind { CIRCLE, ELLIPSE, RECT, CHAMFER } kind;
    double cx, cy, a, b = 0, c = 0;
};

// Look of an obstacle picture (gen_terrain.cpp draws each by stage palette).
enum Look {
    L_BOULDER,
    L_PEBBLE,
    L_POND,
    L_GRASS,
    L_CRACK,
    L_PAD,
    L_WALL,
    L_BLOCK,
    L_CRATE,
    L_BARREL,
    L_BIG,
    L_SMALL
};

struct ObstacleDef {
    std::string name;  // level name = frame name without ".png" = shape-file body name
    int kind;          // obstacle kind code, written as "id"
    Look look;
    std::vector<Prim> outline;  // each primitive is one convex polygon of the body
    std::string picture;        // what the picture shows (documentation)
};

// The obstacle set of a stage. Kind codes: 0 fixed, 1 water, 2 grass, 3 crack,
// 4 movable (damping 5/5), 5 movable (20/10), 6 movable (10/5),
// 7 fixed after creation, 8 movable (5/10), 9 speed pad. Surfaces (1, 2, 3, 9)
// are sensors. Sizes are the picture sizes in points (outline + 8 margin).
//
// | name      | kind | size      | land           | desert          | ice              | future |
// |-----------|------|-----------|----------------|-----------------|------------------|-------------------|
// | bigstone  | 0    | 136 x 136 | mossy boulder  | sandstone rock  | ice boulder      | reactor
// dome      | | stone     | 4    | 72 x 72   | pebble         | small rock      | ice chunk | metal
// orb         | | water     | 1    | 268 x 188 | pond           | oasis           | icy water hole
// | coolant pool      | | grass     | 2    | 228 x 158 | tall grass     | dry grass       | frosty
// grass     | synthetic turf    | | crack     | 3    | 188 x 108 | cracked earth  | cracked clay |
// cracked ice      | broken floor      | | speedpad  | 9    | 112 x 80  | arrow leaves   | arrow
// tiles     | arrow ice        | neon booster      | | wall      | 0    | 228 x 56  | log fence |
// sandstone wall  | ice wall         | metal barrier     | | wall_l    | 0    | 176 x 176 | hedge
// corner   | ruin corner     | ice corner       | barrier corner    | | block     | 7    | 80 x 80
// | tree stump     | broken pillar   | ice block        | steel block       | | crate     | 5    |
// 72 x 72   | wooden crate   | wooden crate    | frozen crate     | cargo box         | | barrel |
// 6    | 68 x 68   | wooden barrel  | clay pot        | snowball         | fuel canister     | |
// <big>     | 0    | 164 x 164 | tree           | cactus          | snowman          | robot | |
// <small>   | 8    | 84 x 84   | bush           | tumbleweed      | ice cube         | drone |
//
// <big> is "tree", "cactus", "snowman" or "robot"; <small> is "bush",
// "tumbleweed", "icecube" or "drone" (the first ones on each stage's row).
inline std::vector<ObstacleDef> stageObstacles(const std::string& stage) {
    std::string big = stage == "land"     ? "tree"
                      : stage == "desert" ? "cactus"
                      : stage == "ice"    ? "snowman"
                                          : "robot";
    std::string small = stage == "land"     ? "bush"
                        : stage == "desert" ? "tumbleweed"
                        : stage == "ice"    ? "icecube"
                                            : "drone";
    return {
        {"bigstone", 0, L_BOULDER, {{Prim::CIRCLE, 0, 0, 60}}, "big round rock"},
        {"stone", 4, L_PEBBLE, {{Prim::CIRCLE, 0, 0, 28}}, "small rock that rolls away"},
        {"water", 1, L_POND, {{Prim::ELLIPSE, 0, 0, 126, 86}}, "water surface: slows marbles"},
        {"grass",
         2,
         L_GRASS,
         {{Prim::CHAMFER, 0, 0, 220, 150, 30}},
         "grass surface: slows marbles a lot"},
        {"crack",
         3,
         L_CRACK,
         {{Prim::ELLIPSE, 0, 0, 86, 46}},
         "cracked ground: marbles roll faster"},
        {"speedpad",
         9,
         L_PAD,
         {{Prim::RECT, 0, 0, 104, 72}},
         "speed pad: marbles roll much faster"},
        {"wall", 0, L_WALL, {{Prim::RECT, 0, 0, 220, 48}}, "straight wall"},
        {"wall_l",
         0,
         L_WALL,
         {{Prim::RECT, -24, 56, 120, 48}, {Prim::RECT, -56, -24, 48, 160}},
         "corner wall, two polygons"},
        {"block",
         7,
         L_BLOCK,
         {{Prim::CHAMFER, 0, 0, 72, 72, 14}},
         "solid block (made static after creation)"},
        {"crate", 5, L_CRATE, {{Prim::RECT, 0, 0, 64, 64}}, "heavy crate: pushed, stops quickly"},
        {"barrel", 6, L_BARREL, {{Prim::CIRCLE, 0, 0, 30}}, "barrel: pushed, slows down"},
        {big, 0, L_BIG, {{Prim::CIRCLE, 0, 0, 78}}, "big fixed stage obstacle"},
        {small, 8, L_SMALL, {{Prim::CIRCLE, 0, 0, 38}}, "light movable stage obstacle"},
    };
}

// pits pit1 to pit5 (all stages): sensors, kind 0; the outline is the hole
inline std::vector<ObstacleDef> stagePits() {
    return {
        {"pit1", 0, L_BOULDER, {{Prim::CIRCLE, 0, 0, 72}}, "round pit"},
        {"pit2", 0, L_BOULDER, {{Prim::ELLIPSE, 0, 0, 100, 64}}, "oval pit"},
        {"pit3", 0, L_BOULDER, {{Prim::CHAMFER, 0, 0, 150, 150, 40}}, "square pit"},
        {"pit4", 0, L_BOULDER, {{Prim::CIRCLE, 0, 0, 96}}, "big round pit"},
        {"pit5", 0, L_BOULDER, {{Prim::CHAMFER, 0, 0, 270, 100, 36}}, "long trench"},
    };
}

// gems: hexagon of radius 18 points (drawn so in gen_marbles.cpp)
constexpr double GEM_R = 18;

inline std::vector<std::pair<double, double>> primPolygon(const Prim& p) {
    std::vector<std::pair<double, double>> v;
    auto r1 = [](double x) { return std::round(x * 10) / 10; };  // 0.1 point steps: exact as text
    switch (p.kind) {
        case Prim::CIRCLE:
        case Prim::ELLIPSE: {
            double rx = p.a * 1.04, ry = (p.kind == Prim::CIRCLE ? p.a : p.b) * 1.04;
            for (int i = 0; i < 8; ++i) {
                double t = i * M_PI / 4 + M_PI / 8;
                v.push_back({r1(p.cx + rx * cos(t)), r1(p.cy + ry * sin(t))});
            }
            break;
        }
        case Prim::RECT:
            v = {{r1(p.cx - p.a / 2), r1(p.cy - p.b / 2)},
                 {r1(p.cx + p.a / 2), r1(p.cy - p.b / 2)},
                 {r1(p.cx + p.a / 2), r1(p.cy + p.b / 2)},
                 {r1(p.cx - p.a / 2), r1(p.cy + p.b / 2)}};
            break;
        case Prim::CHAMFER: {
            double x0 = p.cx - p.a / 2, x1 = p.cx + p.a / 2, y0 = p.cy - p.b / 2,
                   y1 = p.cy + p.b / 2, c = p.c;
            v = {{x0 + c, y0}, {x1 - c, y0}, {x1, y0 + c}, {x1, y1 - c},
                 {x1 - c, y1}, {x0 + c, y1}, {x0, y1 - c}, {x0, y0 + c}};
            for (auto& q : v) q = {r1(q.first), r1(q.second)};
            break;
        }
    }
    return v;  // counter-clockwise in y-up coordinates
}

// half extents of an outline (for the picture size)
inline std::pair<double, double> outlineExtent(const std::vector<Prim>& o) {
    double hx = 0, hy = 0;
    for (auto& p : o)
        for (auto& q : primPolygon(p)) {
            hx = std::max(hx, std::fabs(q.first));
            hy = std::max(hy, std::fabs(q.second));
        }
    return {hx, hy};
}

}  // namespace ag
