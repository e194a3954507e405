#pragma once
#include "engine/Geometry.h"

// Progress of one level. `position` is its mark on the stage map and is never stored.
class Entity_UserLevel {
public:
    int n = 0;   // level number, 1 to 80
    int s = 0;   // stars of the best result, 0 when none
    int sc = 0;  // best score
    int st = 0;  // stage, 1 to 4
    engine::Vec2 position;
};
