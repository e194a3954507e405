#pragma once
#include <memory>

#include "engine/Sprite.h"

class Vorpelin;

// The drop shadow that follows an ordinary marble.
class VorpelinShadow : public engine::Sprite {
public:
    // Registers itself as the marble's shadow.
    static std::shared_ptr<VorpelinShadow> create(const std::shared_ptr<Vorpelin>& marble);

    void updatePosition();
    std::shared_ptr<Vorpelin> getMarble() const { return marble_.lock(); }

private:
    std::weak_ptr<Vorpelin> marble_;
};
