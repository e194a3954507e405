/*
 * Builds the grid of collection cards once and shows a page of cells on it. Cards are stored row
 * by row, so cell i appears in column i % 6 of row i / 6.
 */
#include "CollectionLayer.h"

#include "engine/Director.h"

std::shared_ptr<CollectionLayer> CollectionLayer::create() {
    auto layer = std::make_shared<CollectionLayer>();
    const float top = engine::Director::instance().getVisibleSize().height - 170;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            auto card = CollectionItem::create();
            // Card 7 is row 1, column 1: x 320 and y top - 120.
            layer->addCard(card, {200.0f + 120.0f * float(column), top - 120.0f * float(row)});
            layer->items_.push_back(std::move(card));
        }
    }
    return layer;
}

void CollectionLayer::setMarbleData(const std::vector<const Entity_Collection*>& cells) {
    for (size_t i = 0; i < items_.size(); ++i) {
        const bool filled = i < cells.size();
        items_[i]->setVisible(filled);
        items_[i]->setMarbleData(filled ? cells[i] : nullptr);
    }
}
