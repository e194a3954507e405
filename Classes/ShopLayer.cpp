/*
 * Creates four cards around the screen centre once and reuses them for whatever list setShopData()
 * receives.
 */
#include "ShopLayer.h"

#include "engine/Director.h"

std::shared_ptr<ShopLayer> ShopLayer::create() {
    auto layer = std::make_shared<ShopLayer>();
    engine::Size visible = engine::Director::instance().getVisibleSize();
    float cx = visible.width / 2;
    float cy = visible.height / 2;
    // The order fixes the indices: 0 and 1 on top, 2 and 3 below.
    const engine::Vec2 places[kCardCount] = {
        {cx - 200, cy + 70}, {cx + 200, cy + 70}, {cx - 200, cy - 80}, {cx + 200, cy - 80}};
    for (const auto& place : places) layer->addCard(ShopItem::create(), place);
    return layer;
}

void ShopLayer::setShopData(const ShopItemList& items) {
    for (int i = 0; i < kCardCount; ++i) {
        ShopItem* card = getItem(i);
        bool filled = size_t(i) < items.size();
        card->setVisible(filled);
        // Hidden cards get null, so they let go of their earlier item.
        card->setShopData(filled ? items[size_t(i)] : nullptr);
    }
}

ShopItem* ShopLayer::getItem(int index) const {
    return static_cast<ShopItem*>(getCards().at(size_t(index)).get());
}
