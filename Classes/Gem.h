#pragma once
#include <memory>
#include <string>

#include "engine/PhysicsSprite.h"

// A collectible gem: 0 green, 1 blue, 2 red, 3 gold.
class Gem : public engine::PhysicsSprite {
public:
    static std::shared_ptr<Gem> createWithSpriteFrameName(const std::string& frameName);

    // The shape-file body and frame name of a kind ("gem_green" ...); empty for other kinds.
    static std::string nameOfKind(int kind);
    // Gems the screen credits: 5, 10, 15 or 30.
    static int valueOfKind(int kind);

    void setKind(int kind) { kind_ = kind; }
    int getKind() const { return kind_; }

private:
    int kind_ = 0;
};
