#pragma once
// The shop's page of four cards, two by two.
#include <memory>

#include "GlobalVariable.h"
#include "PagedCardLayer.h"
#include "ShopItem.h"

class ShopLayer : public PagedCardLayer {
public:
    static constexpr int kCardCount = 4;

    static std::shared_ptr<ShopLayer> create();

    /// Card i shows item i; cards beyond the list are hidden.
    void setShopData(const ShopItemList& items);
    ShopItem* getItem(int index) const;
};
