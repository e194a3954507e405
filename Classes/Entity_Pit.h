#pragma once
#include <string>

#include "engine/Geometry.h"

// A pit of a level: the sprite frame and the shape body are both named after `name`.
class Entity_Pit {
public:
    std::string name;
    engine::Vec2 position;
    float rotation = 0;  // degrees
};
