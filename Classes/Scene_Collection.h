#pragma once
// The collection: the saved characters as a wall of 36 cells, 18 to a page. Tapping a cell
// opens the costume room on its character; tapping an empty cell first makes a new one.
#include <memory>
#include <vector>

#include "ClickSpriteDelegate.h"
#include "Entity_Collection.h"
#include "PagedCardGrid.h"
#include "ParentLayer.h"
#include "engine/Layer.h"

class CollectionLayer;
class PagedCardGrid;

class Scene_Collection : public ParentLayer, public ClickSpriteDelegate {
public:
    static constexpr int kCellCount = 36;

    static std::shared_ptr<Scene_Collection> create();
    static engine::ScenePtr scene();

    /// Fills the 18 cards from `page` of the cell list and moves the page marker there.
    void refreshData(int page);
    void clickSpriteClicked(ClickSprite* sprite) override;

    void onTouchesBegan(const engine::Touches& touches) override;
    void onTouchesMoved(const engine::Touches& touches) override;
    void onTouchesEnded(const engine::Touches& touches) override;
    /// The keyboard or a pad moved past the last card: the next or previous page.
    bool turnPage(int direction) override { return grid_ && grid_->turnPage(direction); }
    void keyBackClicked() override;

    const std::vector<Entity_Collection>& getCells() const { return cells_; }
    CollectionLayer* getCards() const { return cards_.get(); }
    PagedCardGrid* getGrid() const { return grid_.get(); }
    ClickSprite* getBackButton() const { return backButton_.get(); }

private:
    void init();
    void buildLayout();
    void buildCells();
    void openCell(const Entity_Collection& cell);

    std::vector<Entity_Collection> cells_;
    std::shared_ptr<CollectionLayer> cards_;
    std::shared_ptr<PagedCardGrid> grid_;
    ClickSpritePtr backButton_;
};
