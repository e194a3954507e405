/*
 * Builds a card's pictures and labels once, then restyles them for whatever achievement the card
 * is given. setAchievementData() changes the existing children and adds none, so one card can
 * serve page after page. The number on the wood frame is left out of that, because it belongs to
 * the card's slot and arrives through setWood().
 */
#include "AchievementItem.h"

namespace {

constexpr const char* kLabelFont = "fonts/VTC-GarageSale.ttf";
constexpr float kPictureX = 66;
// Title and description each have the height of one title line inside the card, and keep 10
// points from its frame; a text that needs more is set smaller rather than running past the
// card's edge or into the other.
constexpr float kTextHeight = 50;
constexpr float kFrameMargin = 20;
constexpr float kSmallestTextSize = 14;

std::string iconFrameOf(int type) {
    return "acv_icon_" + std::to_string(type) + ".png";
}

// Both ends count: types 17, 18, 19 and 20 hide their description while locked.
bool keepsItsSecret(int type) {
    return type >= 17 && type <= 20;
}

}  // namespace

std::shared_ptr<AchievementItem> AchievementItem::create() {
    auto item = std::make_shared<AchievementItem>();
    // Must come before build(): the frame gives the card its content size, and build() places the
    // children by it.
    item->setSpriteFrame("acv_box_unlock.png");
    item->build();
    return item;
}

engine::SpritePtr AchievementItem::addPicture(const std::string& frame, int z) {
    auto picture = engine::Sprite::createWithSpriteFrameName(frame);
    picture->setPosition(kPictureX, getContentSize().height / 2);
    addChild(picture, z);
    return picture;
}

void AchievementItem::build() {
    const engine::Size size = getContentSize();
    lockBox_ = engine::Sprite::createWithSpriteFrameName("acv_box_lock.png");
    lockBox_->setPosition(size.width / 2, size.height / 2);
    addChild(lockBox_, 1);
    lock_ = addPicture("acv_lock.png", 1);
    globe_ = addPicture("acv_icon_globe.png", 1);
    wood_ = addPicture("acv_wood_1.png", 1);
    // Shows the frame of type 1 until data arrives. At z 3 it is drawn over the globe and the
    // wood, which share its centre at z 1.
    icon_ = addPicture(iconFrameOf(1), 3);

    title_ = engine::LabelTTF::create(
        "", kLabelFont, 30, engine::Size(size.width - 110 - kFrameMargin, kTextHeight),
        engine::TextAlignment::Center, engine::VerticalAlignment::Center);
    title_->setShrinkToFit(kSmallestTextSize);
    // With a height of 50, the title fills the band from the card's middle line to 50 above it and
    // the description the band below, so the two meet without overlapping. Across, the title box
    // runs from x 115 to 15 short of the right edge.
    title_->setPosition(size.width / 2 + 50, size.height / 2 + 25);
    addChild(title_, 2);
    description_ = engine::LabelTTF::create(
        "", kLabelFont, 25, engine::Size(size.width - 120 - kFrameMargin, kTextHeight),
        engine::TextAlignment::Center, engine::VerticalAlignment::Center);
    description_->setShrinkToFit(kSmallestTextSize);
    description_->setPosition(size.width / 2 + 50, size.height / 2 - 25);
    addChild(description_, 2);
}

void AchievementItem::setWood(int slot) {
    wood_->setSpriteFrame("acv_wood_" + std::to_string(slot) + ".png");
}

void AchievementItem::setAchievementData(const Entity_Achievement* achievement) {
    achievement_ = achievement;
    // Null clears the pointer and nothing else: the last achievement's pictures and texts stay, so
    // the caller has to hide the card.
    if (!achievement) return;
    icon_->setSpriteFrame(iconFrameOf(achievement->type));
    icon_->setPosition(kPictureX, getContentSize().height / 2);

    const bool unlocked = achievement->achieved;
    lockBox_->setVisible(!unlocked);
    lock_->setVisible(!unlocked);
    globe_->setVisible(unlocked);
    wood_->setVisible(unlocked);
    icon_->setVisible(unlocked);

    const engine::Color3B ink = unlocked ? kUnlockedInk : kLockedInk;
    title_->setColor(ink);
    description_->setColor(ink);
    if (unlocked) {
        title_->setString(achievement->name);
        description_->setString(achievement->description);
    } else {
        title_->setString("Achievement Locked");
        // The name is withheld on every locked card, while the description stays readable as a
        // hint, except for the secret types.
        description_->setString(keepsItsSecret(achievement->type) ? "You'll know soon"
                                                                  : achievement->description);
    }
}
