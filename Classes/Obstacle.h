#pragma once
#include <memory>
#include <string>

#include "engine/PhysicsSprite.h"

// An obstacle or a surface patch; its kind code comes from the stage's shape file.
class Obstacle : public engine::PhysicsSprite {
public:
    static std::shared_ptr<Obstacle> createWithSpriteFrameName(const std::string& frameName);

    void setKind(int kind) { kind_ = kind; }
    int getKind() const { return kind_; }
    // Water, grass and cracks lie flat under everything.
    bool isSurface() const { return kind_ == 1 || kind_ == 2 || kind_ == 3; }
    // Surfaces and speed pads are rolled over, so the guide runs straight across them.
    bool isRolledOver() const { return isSurface() || kind_ == 9; }
    void setSimulationBody(b2Body* body);
    b2Body* getSimulationBody() const { return simulationBody_; }

private:
    int kind_ = 0;
    b2Body* simulationBody_ = nullptr;
};
