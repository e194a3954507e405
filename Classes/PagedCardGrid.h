#pragma once
// Swipe-to-page for a screen of cards (shop, costume room, collection, achievements).
//
// A sideways drag that reaches the swipe area shrinks the cards with the distance (a drag
// elsewhere, on the tabs or a bar, leaves them alone); letting go within
// 200 points springs them back, further turns the page (wrapping at both ends) by shrinking the
// cards away, refilling them and growing them back. While the cards move the grid is busy and
// the screen's touches are dropped altogether, so taps cannot reach half-flipped cards.
//
// Use from a screen (a ParentLayer), after it is owned by a shared_ptr:
//   grid_ = PagedCardGrid::create(layout, cards, [this](int page) { refreshData(page); });
//   grid_->createDots(*this);
//   grid_->setItemCount(int(items.size()));            // page 0, dots of the pages shown
//   void refreshData(int page) { /* fill the cards */ grid_->markPage(page); }
//   void onTouchesBegan(const engine::Touches& t) override {
//       grid_->touchBegan(t, [&] { ParentLayer::onTouchesBegan(t); });
//   }   // likewise touchMoved and touchEnded
// The fill callback is called with the new page in the middle of a flip.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PagedCardLayer.h"
#include "engine/Geometry.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

class PagedCardGrid : public std::enable_shared_from_this<PagedCardGrid> {
public:
    static constexpr float kFullShrinkDistance = 400;
    static constexpr float kFlipDistance = 200;
    static constexpr float kSettleSeconds = 0.3f;
    static constexpr float kMarkerSeconds = 0.2f;

    struct Layout {
        int cardsPerPage = 1;
        /// Where a drag counts as a swipe (design points).
        engine::Rect swipeArea;
        std::string dotFrame;
        std::string markerFrame;
        /// How many dot sprites exist; those beyond the page count are hidden.
        int dotCount = 20;
        std::function<engine::Vec2(int dot)> dotPosition;
    };

    static std::shared_ptr<PagedCardGrid> create(Layout layout,
                                                 std::shared_ptr<PagedCardLayer> cards,
                                                 std::function<void(int page)> fillPage);

    /// Adds the dots and the page marker to `parent`.
    void createDots(engine::Node& parent);
    /// A new list: page 0, ceil(count / cards per page) pages, dots shown for those pages.
    void setItemCount(int count);
    /// Moves the page marker to the dot of `page` (screens call it from their page fill).
    void markPage(int page);

    /// Each runs `dispatch` (the screen's widget dispatch) unless the grid is busy.
    void touchBegan(const engine::Touches& touches, const std::function<void()>& dispatch);
    void touchMoved(const engine::Touches& touches, const std::function<void()>& dispatch);
    void touchEnded(const engine::Touches& touches, const std::function<void()>& dispatch);

    /// Turns one page as a long swipe would (-1 back, 1 on, wrapping); false while the cards
    /// move or with a single page.
    bool turnPage(int direction);
    /// Shrinks the cards from full size away, fills `page` and grows them back (no swipe).
    void flipTo(int page);
    /// Called whenever the cards have grown back to full size.
    void setSettledCallback(std::function<void()> settled) { settled_ = std::move(settled); }

    void setBusy(bool busy) { busy_ = busy; }
    bool isBusy() const { return busy_; }
    bool isDragging() const { return dragging_; }
    int getPage() const { return page_; }
    int getPageCount() const { return pageCount_; }
    float getLastScale() const { return lastScale_; }
    engine::Vec2 getStartPoint() const { return startPoint_; }
    /// Where the last touch ended.
    engine::Vec2 getEndPoint() const { return endPoint_; }
    const std::vector<engine::SpritePtr>& getDots() const { return dots_; }
    engine::Sprite* getMarker() const { return marker_.get(); }

    /// The card scale for a drag of `dx` points: 1 at rest, 0 at 400 left or right.
    static float scaleForDrag(float dx);

    PagedCardGrid(Layout layout, std::shared_ptr<PagedCardLayer> cards,
                  std::function<void(int)> fillPage);

private:
    void endSwipe(float dx);
    void settle();
    void flip();

    Layout layout_;
    std::shared_ptr<PagedCardLayer> cards_;
    std::function<void(int)> fillPage_;
    std::function<void()> settled_;
    std::vector<engine::SpritePtr> dots_;
    engine::SpritePtr marker_;
    engine::Vec2 startPoint_;
    engine::Vec2 endPoint_;
    bool dragging_ = false;
    bool busy_ = false;
    float lastScale_ = 1;
    int page_ = 0;
    int pageCount_ = 0;
};
