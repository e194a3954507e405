#pragma once
// One attempt at a level, played shot by shot through the game's own world.
#include <functional>
#include <memory>
#include <vector>

#include "Shot.h"
#include "engine/Geometry.h"

namespace levels {

// What one shot did, read once everything has come to rest and the saved marbles have gone.
struct ShotOutcome {
    bool heroDead = false;  // the hero came to rest in a pit: the attempt is over
    bool won = false;       // no ordinary marble left
    int score = 0;          // the running score after the shot
    int marblesLeft = 0;
    int savedValue = 0;       // points the saved marbles of this shot brought
    int steps = 0;            // physics steps the shot took to come to rest
    engine::Vec2 heroRest;    // where the hero (not a double) waits for the next shot
    float nearestMarble = 0;  // from the resting hero to the closest marble left, 0 when none
};

class LevelPlay {
public:
    virtual ~LevelPlay() = default;
    // Fires `shot` from where the hero rests and plays it out.
    virtual ShotOutcome shoot(const Shot& shot) = 0;
    // Hero positions of the last shot, one per physics step (for the viewer).
    virtual const std::vector<engine::Vec2>& lastHeroPath() const = 0;
};

// Builds a fresh attempt at the level; the same factory always builds the same board.
using PlayFactory = std::function<std::unique_ptr<LevelPlay>()>;

}  // namespace levels
