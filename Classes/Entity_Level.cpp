/*
 * Builds a small default board and turns a winning score into stars. The limits come from the
 * board itself: threeStarScore uses marble values and pits, twoStarScore starts from that result,
 * and getStar compares a score with both.
 */
#include "Entity_Level.h"

#include "engine/Log.h"

Entity_Level Entity_Level::builtIn() {
    Entity_Level level;
    level.row = 1;
    level.column = 2;
    level.start = {500, 500};
    level.pits.push_back({"pit1", {1500, 450}, 30});
    level.obstacles.push_back({"bigstone", {1000, 500}, 20});
    for (engine::Vec2 at : {engine::Vec2{1500, 500}, {1500, 570}, {1570, 500}}) {
        level.marbles.push_back({1, at});
    }
    return level;
}

long Entity_Level::threeStarScore() const {
    long value = 0;
    for (const Entity_Marble& marble : marbles) value += marble.value();
    return value - 10L * long(pits.size()) + 100;
}

long Entity_Level::twoStarScore() const {
    long value = threeStarScore() + 10L * long(pits.size());
    long marbleCount = long(marbles.size());
    long half = marbleCount / 2 < 1 ? 1 : marbleCount / 2;
    long two = value - 10 * half;
    // True when half the marbles, at least 1, do not outnumber the pits. The built-in level gives
    // 390 against 390, so 48 comes off and two stars need 342.
    if (two >= threeStarScore()) {
        float lowered = static_cast<float>(two) - static_cast<float>(marbleCount) / 5.0f * 80.0f;
        two = static_cast<long>(lowered);
    }
    return two;
}

int Entity_Level::getStar(int score) const {
    long three = threeStarScore();
    long two = twoStarScore();
    int stars = score >= three ? 3 : score >= two ? 2 : 1;
    engine::logAt(engine::LogLevel::Debug, "i : %i, star 3 : %li, star 2 : %li", stars, three, two);
    return stars;
}
