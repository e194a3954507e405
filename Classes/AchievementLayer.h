#pragma once
// The achievement screen's page: six card slots in two columns and three rows, of which five
// are used (the catalogue has five achievements of each kind).
#include <memory>
#include <vector>

#include "AchievementItem.h"
#include "Entity_AllAchievement.h"
#include "PagedCardLayer.h"

class AchievementLayer : public PagedCardLayer {
public:
    static constexpr int kSlots = 6;
    static constexpr int kCardsPerPage = 5;

    static std::shared_ptr<AchievementLayer> create();

    /// Fills the first cards from `page`, hides the rest; a last card alone in its row is
    /// centred.
    void setAchievementData(const std::vector<const Entity_Achievement*>& page);
    /// Where the card showing `achievement` is, or (0, 0) when none shows it.
    engine::Vec2 getNewAchievementItemPosition(const Entity_Achievement* achievement) const;

    AchievementItem* getItem(int index) const { return items_.at(size_t(index)).get(); }

private:
    static engine::Vec2 slotPosition(int slot);

    std::vector<std::shared_ptr<AchievementItem>> items_;
};
