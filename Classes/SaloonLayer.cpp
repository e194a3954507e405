/*
 * Builds a fixed row of cards once and then only refills it. Each new list is laid over the cards
 * by index: surplus cards are hidden and emptied, and surplus items are not shown.
 */
#include "SaloonLayer.h"

#include "GlobalVariable.h"
#include "engine/Director.h"

std::shared_ptr<SaloonLayer> SaloonLayer::create(
    std::weak_ptr<const Entity_MarbleCharacter> wearer) {
    auto row = std::make_shared<SaloonLayer>();
    for (int i = 0; i < kCardCount; ++i) {
        auto card = SaloonItem::create(wearer);
        // The cards sit 130 apart, from x 180 for the first to 830 for the sixth. The move into
        // items_ has to come after this, since it empties the local pointer.
        row->addCard(card, {180.0f + 130.0f * float(i), 170});
        row->items_.push_back(std::move(card));
    }
    const engine::Size visible = engine::Director::instance().getVisibleSize();
    row->emptyNote_ =
        engine::LabelBMFont::create("No item here. Just go to Shop and buy some items.",
                                    GlobalVariable::getInstance()->newsFont);
    row->emptyNote_->setPosition(visible.width / 2, 170);
    row->addChild(row->emptyNote_);
    return row;
}

void SaloonLayer::setAccessoriesData(const std::vector<Entity_Accessories>& items) {
    for (size_t i = 0; i < items_.size(); ++i) {
        SaloonItem& card = *items_[i];
        const bool filled = i < items.size();
        card.setVisible(filled);
        if (filled)
            card.setAccessoriesData(items[i]);
        else
            card.clear();
    }
    emptyNote_->setVisible(items.empty());
}
