/*
 * Stacks items downwards inside one inner node and hides those that do not fit fully. Every change
 * to the items or the scroll offset ends in layoutItems(), which recomputes all positions from the
 * item heights.
 */
#include "Util_UIListView.h"

#include <algorithm>

Util_UIListView::Util_UIListView() : inner(engine::Node::create()) {}

std::shared_ptr<Util_UIListView> Util_UIListView::create(engine::Size size) {
    auto list = std::make_shared<Util_UIListView>();
    list->setContentSize(size);
    list->addChild(list->inner);
    return list;
}

void Util_UIListView::pushBackItem(std::shared_ptr<engine::Node> item) {
    if (!item) return;
    // Added before the move below, which empties the pointer.
    inner->addChild(item);
    items.push_back(std::move(item));
    layoutItems();
}

void Util_UIListView::removeAllItems() {
    inner->removeAllChildren();
    items.clear();
    scrollOffset = 0;
    layoutItems();
}

float Util_UIListView::getItemsHeight() const {
    float height = 0;
    for (const auto& item : items) height += item->getContentSize().height;
    return height;
}

void Util_UIListView::scrollBy(float dy) {
    // A list shorter than its view gets a limit of 0 and so cannot scroll.
    const float maxOffset = std::max(0.0f, getItemsHeight() - getContentSize().height);
    scrollOffset = std::clamp(scrollOffset + dy, 0.0f, maxOffset);
    layoutItems();
}

void Util_UIListView::layoutItems() {
    // There is no clipping, so items outside the list's own area are hidden instead.
    const float viewHeight = getContentSize().height;
    // With a view of 100 and three items of 40, the third spans -20 to 20 and is hidden. Scrolled
    // by 20, the first spans 80 to 120 and is hidden instead.
    float top = viewHeight + scrollOffset;
    for (const auto& item : items) {
        const float height = item->getContentSize().height;
        const float bottom = top - height;
        const engine::Vec2 anchor = item->getAnchorPointInPoints();
        item->setPosition(anchor.x, bottom + anchor.y);
        // The half unit of slack keeps rounding from hiding an item that just fits.
        item->setVisible(bottom >= -0.5f && top <= viewHeight + 0.5f);
        top = bottom;
    }
}
