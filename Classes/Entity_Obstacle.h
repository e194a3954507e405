#pragma once
#include <string>

#include "engine/Geometry.h"

// An obstacle of a level: the sprite frame and the shape body are both named after `name`.
class Entity_Obstacle {
public:
    std::string name;
    engine::Vec2 position;
    float rotation = 0;  // degrees
};
