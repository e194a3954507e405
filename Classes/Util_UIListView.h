#pragma once
// A vertical list of item nodes, first item at the top. Items that do not fit can be scrolled
// into view; the list never scrolls past its first or last item.
#include <memory>
#include <vector>

#include "engine/Node.h"

class Util_UIListView : public engine::Node {
public:
    static std::shared_ptr<Util_UIListView> create(engine::Size size);

    void pushBackItem(std::shared_ptr<engine::Node> item);
    void removeAllItems();
    const std::vector<std::shared_ptr<engine::Node>>& getItems() const { return items; }

    /// Positive moves the items up (towards the later ones).
    void scrollBy(float dy);
    float getScrollOffset() const { return scrollOffset; }
    float getItemsHeight() const;

    Util_UIListView();

private:
    void layoutItems();

    std::shared_ptr<engine::Node> inner;
    std::vector<std::shared_ptr<engine::Node>> items;
    float scrollOffset = 0;
};
