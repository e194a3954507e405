#pragma once
// One finger (or the mouse) in design points.
#include <vector>

#include "engine/Geometry.h"

namespace engine {

struct Touch {
    int id = 0;
    Vec2 location;          ///< now
    Vec2 previousLocation;  ///< at the previous event of this touch
    Vec2 startLocation;     ///< where it went down

    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previousLocation; }
    Vec2 getStartLocation() const { return startLocation; }
    Vec2 getDelta() const { return location - previousLocation; }
};

/// The touches of one event (all those that changed), in the order they were reported.
using Touches = std::vector<const Touch*>;

}  // namespace engine
