#pragma once
#include <vector>

#include "Entity_Marble.h"
#include "Entity_Obstacle.h"
#include "Entity_Pit.h"
#include "engine/Geometry.h"

// One level's board: its size in screens, the hero's start and the lists in file order.
class Entity_Level {
public:
    int row = 0;     // board height in screens of 600 points
    int column = 0;  // board width in screens of 1024 points
    engine::Vec2 start;
    std::vector<Entity_Obstacle> obstacles;
    std::vector<Entity_Marble> marbles;
    std::vector<Entity_Pit> pits;

    // The level held before any file is loaded, so a board can always be built.
    static Entity_Level builtIn();

    // Stars (1 to 3) a winning score earns here; logs the two thresholds.
    int getStar(int score) const;
    long threeStarScore() const;
    long twoStarScore() const;
};
