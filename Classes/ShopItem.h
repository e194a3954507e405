#pragma once
// One card of the shop: icon, name, description, price and a buy button. The whole card takes
// the tap; the screen then checks whether it ended on the buy button.
#include <memory>

#include "ClickSprite.h"
#include "Entity_ShopItem.h"
#include "engine/Label.h"

class ShopItem : public ClickSprite {
public:
    static std::shared_ptr<ShopItem> create();

    void setShopData(std::shared_ptr<Entity_ShopItem> item);
    void setDistance(float scale) { setScale(scale); }

    const std::shared_ptr<Entity_ShopItem>& getShopData() const { return item_; }
    /// True when `worldPoint` is on the buy button while it shows.
    bool isOnBuyButton(engine::Vec2 worldPoint) const;

    engine::Sprite* getIcon() const { return icon_.get(); }
    ClickSprite* getBuyButton() const { return buyButton_.get(); }
    engine::LabelBMFont* getNameLabel() const { return name_.get(); }
    engine::LabelBMFont* getDescriptionLabel() const { return description_.get(); }
    engine::LabelBMFont* getPriceLabel() const { return price_.get(); }
    engine::LabelBMFont* getCountLabel() const { return count_.get(); }
    engine::Sprite* getPriceIcon() const { return priceIcon_.get(); }

    /// The icon frame of an item: "top_3.png", "shop_icon_powerup_2.png", ...
    static std::string iconFrameName(const Entity_ShopItem& item);

private:
    void build();

    std::shared_ptr<Entity_ShopItem> item_;
    engine::SpritePtr iconBox_;
    engine::SpritePtr icon_;
    std::shared_ptr<engine::LabelBMFont> name_;
    std::shared_ptr<engine::LabelBMFont> description_;
    engine::SpritePtr priceIcon_;
    std::shared_ptr<engine::LabelBMFont> price_;
    ClickSpritePtr buyButton_;
    std::shared_ptr<engine::LabelBMFont> count_;
};
