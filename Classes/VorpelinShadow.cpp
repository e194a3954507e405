/*
 * Links a shadow sprite and its marble to each other, keeping the marble only weakly, and places
 * it 5 right and 5 down on updatePosition.
 */
#include "VorpelinShadow.h"

#include "Vorpelin.h"

std::shared_ptr<VorpelinShadow> VorpelinShadow::create(const std::shared_ptr<Vorpelin>& marble) {
    auto shadow = std::make_shared<VorpelinShadow>();
    shadow->setSpriteFrame("marble_shadow.png");
    shadow->marble_ = marble;
    marble->setShadow(shadow);
    return shadow;
}

void VorpelinShadow::updatePosition() {
    if (auto marble = marble_.lock()) {
        engine::Vec2 p = marble->getPosition();
        setPosition(p.x + 5, p.y - 5);
    }
}
