/*
 * Lays out the achievement cards and fills them one page at a time. create() makes all the cards,
 * and setAchievementData() reuses them for each page.
 */
#include "AchievementLayer.h"

#include <algorithm>

#include "engine/Director.h"

// Slots run left to right, then down: slot 3 is column 1, row 1, so it sits 184 right of the
// centre and at its height (133 - 133).
engine::Vec2 AchievementLayer::slotPosition(int slot) {
    const engine::Size visible = engine::Director::instance().getVisibleSize();
    const int column = slot % 2;
    const int row = slot / 2;
    return {visible.width / 2 - 184 + 368.0f * float(column),
            visible.height / 2 + 133 - 133.0f * float(row)};
}

std::shared_ptr<AchievementLayer> AchievementLayer::create() {
    auto layer = std::make_shared<AchievementLayer>();
    for (int slot = 0; slot < kSlots; ++slot) {
        auto card = AchievementItem::create();
        layer->addCard(card, slotPosition(slot));
        card->setVisible(slot < kCardsPerPage);
        layer->items_.push_back(std::move(card));
    }
    return layer;
}

void AchievementLayer::setAchievementData(const std::vector<const Entity_Achievement*>& page) {
    const size_t filled = std::min(page.size(), size_t(kCardsPerPage));
    for (size_t i = 0; i < items_.size(); ++i) {
        AchievementItem& card = *items_[i];
        // Undoes the centring that an earlier page with an odd count may have left on this card.
        card.setPosition(slotPosition(int(i)));
        const bool shown = i < filled;
        card.setVisible(shown);
        card.setAchievementData(shown ? page[i] : nullptr);
        if (shown) card.setWood(int(i) + 1);
    }
    // Position k counts from 1: an odd last position stands alone in its row.
    if (filled > 0 && filled % 2 == 1) {
        // With 5 filled, slot 4 moves from the left column to the middle and keeps its row's
        // height.
        AchievementItem& last = *items_[filled - 1];
        last.setPosition(engine::Director::instance().getVisibleSize().width / 2,
                         last.getPositionY());
    }
}

engine::Vec2 AchievementLayer::getNewAchievementItemPosition(
    const Entity_Achievement* achievement) const {
    // Compares addresses, not contents, so the caller must pass the very record that was on the
    // page.
    for (const auto& card : items_)
        if (card->isVisible() && achievement && card->getAchievement() == achievement)
            return card->getPosition();
    return {};
}
