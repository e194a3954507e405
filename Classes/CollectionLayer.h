#pragma once
// The collection's page of 18 cells: six columns, three rows.
#include <memory>
#include <vector>

#include "CollectionItem.h"
#include "Entity_Collection.h"
#include "PagedCardLayer.h"

class CollectionLayer : public PagedCardLayer {
public:
    static constexpr int kColumns = 6;
    static constexpr int kRows = 3;
    static constexpr int kCardCount = kColumns * kRows;

    static std::shared_ptr<CollectionLayer> create();

    /// Card i shows cell i of `cells`, or is hidden when there is none.
    void setMarbleData(const std::vector<const Entity_Collection*>& cells);

    CollectionItem* getItem(int index) const { return items_.at(size_t(index)).get(); }

private:
    std::vector<std::shared_ptr<CollectionItem>> items_;
};
