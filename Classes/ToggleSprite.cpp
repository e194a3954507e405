/*
 * Keeps several looks as children of one node and shows the one activeIndex selects. Taps, opacity
 * changes and actions go through getActiveSprite, so hidden looks receive none of them.
 */
#include "ToggleSprite.h"

std::shared_ptr<ToggleSprite> ToggleSprite::create() {
    return std::make_shared<ToggleSprite>();
}

void ToggleSprite::addChild(std::shared_ptr<ClickSprite> look) {
    if (!look) return;
    Node::addChild(look);
    states.push_back(std::move(look));
    // Reapplying the index hides each newcomer except the one that lands on activeIndex, which for
    // a fresh toggle is the first.
    setActiveIndex(activeIndex);
}

void ToggleSprite::setActiveIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= states.size()) return;
    activeIndex = index;
    for (const auto& look : states) look->setVisible(false);
    states[static_cast<size_t>(index)]->setVisible(true);
}

ClickSprite* ToggleSprite::getActiveSprite() const {
    if (static_cast<size_t>(activeIndex) >= states.size()) return nullptr;
    return states[static_cast<size_t>(activeIndex)].get();
}

bool ToggleSprite::clicked(engine::Vec2 point) {
    if (!isVisible()) return false;
    ClickSprite* active = getActiveSprite();
    if (!active || !active->isClicked(point)) return false;
    // With three looks, index 2 gives (2 + 1) % 3 = 0; a non-null active look means the divisor is
    // at least 1.
    setActiveIndex((activeIndex + 1) % static_cast<int>(states.size()));
    if (auto receiver = delegate.lock()) receiver->toggleSpriteValueChange(this, activeIndex);
    return true;
}

void ToggleSprite::setOpacity(uint8_t opacity) {
    if (ClickSprite* active = getActiveSprite()) active->setOpacity(opacity);
}

engine::Action* ToggleSprite::runAction(std::shared_ptr<engine::Action> action) {
    ClickSprite* active = getActiveSprite();
    return active ? active->runAction(std::move(action)) : nullptr;
}
