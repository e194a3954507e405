/*
 * A set of callbacks without state, part of them required of the implementer and the rest
 * optional.
 */
#pragma once
#include "engine/Geometry.h"

// What a board tells the screen that owns it.
class GameplayDelegate {
public:
    // Lets an implementer be destroyed correctly through a pointer to this interface.
    virtual ~GameplayDelegate() = default;

    virtual void gameplaySuccess(void* object) = 0;
    virtual void gameplayFailed(void* object) = 0;
    virtual void gameplayShoot() = 0;
    virtual void gameplayGemCollect(int kind) = 0;
    virtual void gameplayPowerUpUsed(int powerUp) = 0;
    virtual void gameplayMarbleOutside(long value, engine::Vec2 position) = 0;
    virtual void gameplayStartAnimation() = 0;
    virtual void gameplayEndAnimation() = 0;

    // From here on the bodies are empty, so a screen overrides just the events it needs.
    virtual void gameplayReviveHeroStart() {}
    virtual void gameplayReviveHeroEnd() {}
    virtual void gameplayBomBlow() {}
    virtual void gameplayHeroPosition(engine::Vec2 /*position*/) {}
    virtual void gameplayAllMarbleStop() {}
    virtual void gameplayYippieEnd() {}
};
