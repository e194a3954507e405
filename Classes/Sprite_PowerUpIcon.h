#pragma once
#include <memory>
#include <string>

#include "ClickSprite.h"
#include "engine/Label.h"

// A tappable power-up icon with the player's count written on it.
class Sprite_PowerUpIcon : public ClickSprite {
public:
    static std::shared_ptr<Sprite_PowerUpIcon> createWithSpriteFrameName(
        const std::string& frameName);

    void setCount(int count);
    int getCount() const { return count_; }
    engine::LabelBMFont* getCountLabel() const { return countLabel_.get(); }

private:
    std::shared_ptr<engine::LabelBMFont> countLabel_;
    int count_ = 0;
};
