#pragma once
// A shot as the level tools search for it: the drag's direction and length, and what is armed.
#include <cmath>

#include "engine/Geometry.h"

namespace levels {

struct Shot {
    float angleDegrees = 0;  // direction the hero is sent, counter-clockwise from +x
    float dragLength = 0;    // points between hero and release; speed is a third of it in m/s
    int powerUp = 0;  // armed before the shot: 0 none, 1 invisible, 2 shadow, 3 magnet, 4 bomb
    int bombAfterSteps = 0;  // with the bomb: physics steps into the shot before the tap

    // The release point for a hero at `hero`: opposite the shot direction.
    engine::Vec2 releasePoint(engine::Vec2 hero) const {
        const float radians = angleDegrees * float(M_PI) / 180.0f;
        return {hero.x - dragLength * std::cos(radians), hero.y - dragLength * std::sin(radians)};
    }
    bool operator==(const Shot&) const = default;

    // The shot a drag of `drag` (hero minus release point) makes.
    static Shot ofDrag(engine::Vec2 drag) {
        return {std::atan2(drag.y, drag.x) * 180.0f / float(M_PI), std::hypot(drag.x, drag.y)};
    }
};

}  // namespace levels
