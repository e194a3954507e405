/*
 * Draws one accessory card from parts built at two moments: create makes the frame and a hidden
 * worn mark once, while the icon is made anew each time the card gets an accessory. Filling starts
 * by clearing, so one icon at most is attached. The card only refers weakly to the character being
 * dressed and looks it up at each fill.
 */
#include "SaloonItem.h"

std::shared_ptr<SaloonItem> SaloonItem::create(std::weak_ptr<const Entity_MarbleCharacter> wearer) {
    auto card = std::make_shared<SaloonItem>();
    card->wearer_ = std::move(wearer);
    card->setSpriteFrame("kostum_box_item_icon.png");
    card->build();
    return card;
}

void SaloonItem::build() {
    const engine::Size size = getContentSize();
    wornMark_ = engine::Sprite::createWithSpriteFrameName("kostum_box_item_icon_selected.png");
    wornMark_->setPosition(size.width / 2, size.height / 2);
    wornMark_->setVisible(false);
    addChild(wornMark_);
}

void SaloonItem::setAccessoriesData(const Entity_Accessories& accessory) {
    clear();
    accessory_ = accessory;
    const engine::Size size = getContentSize();
    icon_ = engine::Sprite::createWithSpriteFrameName(iconFrame(accessory));
    icon_->setPosition(size.width / 2, size.height / 2);
    addChild(icon_);
    // The mark is worked out only here, so a change of outfit shows up after the next fill. If the
    // character no longer exists, the mark stays hidden.
    auto wearer = wearer_.lock();
    wornMark_->setVisible(wearer && isWorn(*wearer, accessory));
}

void SaloonItem::clear() {
    if (icon_) icon_->removeFromParent();
    icon_.reset();
    accessory_.reset();
    wornMark_->setVisible(false);
}

// The type picks the prefix and aid the number, so a Texture accessory with aid 12 gives
// "icon_texture_12.png". Top and any unlisted type share "top_".
std::string SaloonItem::iconFrame(const Entity_Accessories& accessory) {
    const char* prefix = "top_";
    switch (accessory.at) {
        case Entity_Accessories::Eye:
            prefix = "eye_";
            break;
        case Entity_Accessories::Mouth:
            prefix = "mouth_";
            break;
        case Entity_Accessories::Texture:
            prefix = "icon_texture_";
            break;
        default:
            break;
    }
    return prefix + std::to_string(accessory.aid) + ".png";
}

bool SaloonItem::isWorn(const Entity_MarbleCharacter& character,
                        const Entity_Accessories& accessory) {
    switch (accessory.at) {
        case Entity_Accessories::Top:
            return character.top == accessory;
        case Entity_Accessories::Eye:
            return character.eye == accessory;
        case Entity_Accessories::Mouth:
            return character.mouth == accessory;
        case Entity_Accessories::Texture:
            return character.texture == accessory;
        default:
            return false;
    }
}
