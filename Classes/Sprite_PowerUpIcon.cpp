/*
 * Builds the icon with its label, and setCount() keeps number and text in step.
 */
#include "Sprite_PowerUpIcon.h"

#include "GlobalVariable.h"

std::shared_ptr<Sprite_PowerUpIcon> Sprite_PowerUpIcon::createWithSpriteFrameName(
    const std::string& frameName) {
    auto icon = std::make_shared<Sprite_PowerUpIcon>();
    icon->setSpriteFrame(frameName);
    icon->countLabel_ = engine::LabelBMFont::create("0", GlobalVariable::getInstance()->newsFont);
    // Needs the frame set first: an icon 80 wide puts the label at x 65.
    icon->countLabel_->setPosition(icon->getContentSize().width - 15, 20);
    icon->addChild(icon->countLabel_);
    return icon;
}

void Sprite_PowerUpIcon::setCount(int count) {
    count_ = count;
    countLabel_->setString(std::to_string(count));
}
