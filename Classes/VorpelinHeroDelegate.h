#pragma once

// What the hero tells the board it rolls on.
class VorpelinHeroDelegate {
public:
    virtual ~VorpelinHeroDelegate() = default;
    virtual void heroUsePowerUp(int /*powerUp*/) {}
    // The magnet ended: the board swaps the big body back.
    virtual void heroRemovePowerUp(int /*powerUp*/) {}
    virtual void deadExpressionFinish() {}
};
