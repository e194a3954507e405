#pragma once
#include "engine/Geometry.h"

// An ordinary marble waiting in a level; `type` 1 to 3 decides its picture and value.
class Entity_Marble {
public:
    int type = 0;
    engine::Vec2 position;

    // Points for saving it (type 1: 100, 2: 80, 3: 120, anything else 0).
    static int valueOfType(int type);
    int value() const { return valueOfType(type); }
};
