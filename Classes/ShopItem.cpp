/*
 * Builds a card once with empty labels, then refills it in place whenever setShopData() is given
 * another item. The layout is worked out from frame sizes, so create() sets the card's own frame
 * before build() runs. Taps on the buy button are not handled here: isOnBuyButton() only tells the
 * caller whether a point lies on it.
 */
#include "ShopItem.h"

#include <cmath>

#include "Entity_UserData.h"
#include "GlobalVariable.h"

std::shared_ptr<ShopItem> ShopItem::create() {
    auto card = std::make_shared<ShopItem>();
    card->setSpriteFrame("shop_box_item_desc.png");
    card->build();
    return card;
}

void ShopItem::build() {
    auto* catalogue = GlobalVariable::getInstance();
    engine::Size size = getContentSize();
    iconBox_ = engine::Sprite::createWithSpriteFrameName("shop_box_item_icon.png");
    engine::Size boxSize = iconBox_->getContentSize();
    // Leaves a gap of 10 between the card's left edge and the box: a box 80 wide is centred at x
    // 50.
    iconBox_->setPosition(boxSize.width / 2 + 10, size.height / 2);
    addChild(iconBox_);

    // Name and description hang off the icon box's centre, so moving the box moves both.
    engine::Vec2 namePosition(iconBox_->getPositionX() + 60, iconBox_->getPositionY() + 40);
    name_ = engine::LabelBMFont::create("", catalogue->shopItemTitleFont);
    name_->setAnchorPoint({0, 0.5f});
    name_->setPosition(namePosition);
    addChild(name_);

    description_ = engine::LabelBMFont::create("", catalogue->shopItemDescFont, 150,
                                               engine::TextAlignment::Left);
    // Anchored at the top left, so a longer description grows downwards, away from the name.
    description_->setAnchorPoint({0, 1});
    description_->setPosition(namePosition.x, namePosition.y - 10);
    addChild(description_);

    priceIcon_ = engine::Sprite::createWithSpriteFrameName("shop_price_icon.png");
    priceIcon_->setPosition(size.width / 2 - 50, 30);
    addChild(priceIcon_);
    price_ = engine::LabelBMFont::create("", catalogue->gemFont);
    // Anchored on the left, so a longer price grows away from the gem icon.
    price_->setAnchorPoint({0, 0.5f});
    price_->setPosition(priceIcon_->getPositionX() + 30, priceIcon_->getPositionY());
    addChild(price_);

    buyButton_ = ClickSprite::createWithSpriteFrameName("shop_button_buy.png");
    buyButton_->setPosition(size.width - 60, size.height / 2 - 40);
    addChild(buyButton_);

    count_ = engine::LabelBMFont::create("", catalogue->newsFont);
    count_->setPosition(20, 20);
    addChild(count_);
}

// Joins a prefix for the type with an id. A Top with aid 3 gives "top_3.png"; if its accessory
// record is missing, the id falls back to 0.
std::string ShopItem::iconFrameName(const Entity_ShopItem& item) {
    auto accessoryFrame = [&item](const std::string& prefix) {
        return prefix + std::to_string(item.accessory ? item.accessory->aid : 0) + ".png";
    };
    switch (item.type) {
        case Entity_ShopItem::Top:
            return accessoryFrame("top_");
        case Entity_ShopItem::Eye:
            return accessoryFrame("eye_");
        case Entity_ShopItem::Mouth:
            return accessoryFrame("mouth_");
        case Entity_ShopItem::Texture:
            return accessoryFrame("icon_texture_");
        case Entity_ShopItem::PowerUp:
            return "shop_icon_powerup_" + std::to_string(item.powerUp ? item.powerUp->pid : 0) +
                   ".png";
        // Other types have no record of their own to name them, so the item's id is used: 7 gives
        // "shop_icon_other_7.png".
        default:
            return "shop_icon_other_" + std::to_string(item.id) + ".png";
    }
}

// The old icon and count go before the null check, so a null item leaves neither on the card. The
// labels keep their last text in that case, and ShopLayer hides such a card.
void ShopItem::setShopData(std::shared_ptr<Entity_ShopItem> item) {
    item_ = std::move(item);
    if (icon_) iconBox_->removeChild(icon_.get());
    icon_.reset();
    count_->setVisible(false);
    if (!item_) return;

    icon_ = engine::Sprite::createWithSpriteFrameName(iconFrameName(*item_));
    engine::Size boxSize = iconBox_->getContentSize();
    icon_->setPosition(boxSize.width / 2, boxSize.height / 2);
    iconBox_->addChild(icon_);
    // The count is read once, at this call, so the data must be set again to show a changed one.
    if (item_->type == Entity_ShopItem::PowerUp && item_->powerUp) {
        count_->setString(
            std::to_string(Entity_UserData::getInstance()->getPowerUpCount(item_->powerUp->pid)));
        count_->setVisible(true);
    }

    // An item priced at 0 or less shows no price and no buy button.
    bool priced = item_->gemPrice > 0;
    buyButton_->setVisible(priced);
    priceIcon_->setVisible(priced);
    price_->setVisible(priced);
    // Rounds to the nearest whole number, halves away from zero: 4.5 shows as "5".
    price_->setString(std::to_string(int(std::lround(item_->gemPrice))));
    name_->setString(item_->name);
    description_->setString(item_->description);
}

bool ShopItem::isOnBuyButton(engine::Vec2 worldPoint) const {
    return buyButton_->isVisible() && buyButton_->isPointContain(worldPoint);
}
