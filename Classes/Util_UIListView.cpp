#include "Util_UIListView.h"

Util_UIListView::Util_UIListView() = default;
std::shared_ptr<Util_UIListView> Util_UIListView::create(engine::Size size) {
    auto list = std::make_shared<Util_UIListView>();
    list->setContentSize(size);
    return list;
}
void Util_UIListView::pushBackItem(std::shared_ptr<engine::Node>) {}
void Util_UIListView::removeAllItems() {}
void Util_UIListView::scrollBy(float) {}
float Util_UIListView::getItemsHeight() const {
    return 0;
}
void Util_UIListView::layoutItems() {}
