/*
 * Shows the player's saved marbles in a fixed number of cells, spread over pages, and opens the
 * chosen one for dressing. The cells are filled once on entry, saved characters first and empty
 * cells after them; refreshData then passes one page's slice to the cards. A click on a card leads
 * to openCell, which puts a character in the global editedCharacter and switches to the saloon
 * scene. An empty cell gets a new marble on the way.
 */
#include "Scene_Collection.h"

#include "CollectionLayer.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "PagedCardGrid.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"

namespace {

constexpr const char* kAtlases[] = {"scene/collectionscene.plist", "scene/textureicon.plist",
                                    "marble/polos/marbles.plist", "marble/items/items.plist",
                                    "marble/tattoo/tattoo.plist"};

}  // namespace

std::shared_ptr<Scene_Collection> Scene_Collection::create() {
    auto layer = std::make_shared<Scene_Collection>();
    layer->init();
    return layer;
}

engine::ScenePtr Scene_Collection::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

void Scene_Collection::init() {
    auto& frames = engine::Director::instance().spriteFrameCache();
    // Loaded before the layout, since buttons and page dots are created from frame names.
    for (const char* atlas : kAtlases) frames.addSpriteFramesWithFile(atlas);
    buildLayout();
    // The cells must exist before refreshData slices them; otherwise the first page would come up
    // with no cells at all.
    buildCells();
    grid_->setItemCount(kCellCount);
    refreshData(0);
    setKeypadEnabled(true);
}

void Scene_Collection::buildLayout() {
    const engine::Size visible = engine::Director::instance().getVisibleSize();
    auto background = engine::Sprite::create("scene/scene_bg.png");
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background);
    auto title =
        engine::LabelBMFont::create("collection", GlobalVariable::getInstance()->titleFont);
    title->setScale(0.8f);
    title->setPosition(visible.width / 2, visible.height - 50);
    addChild(title);

    backButton_ = ClickSprite::createWithSpriteFrameName("col_button_back.png");
    backButton_->setPosition(visible.width - backButton_->getContentSize().width - 5, 40);
    backButton_->delegate = asReceiver<ClickSpriteDelegate>();
    addClickedSprite(backButton_);

    cards_ = CollectionLayer::create();
    addChild(cards_);
    cards_->addItemToClickItems(*this, asReceiver<ClickSpriteDelegate>());

    PagedCardGrid::Layout layout;
    layout.cardsPerPage = CollectionLayer::kCardCount;
    layout.swipeArea = engine::Rect(0, 150, visible.width, visible.height - 300);
    layout.dotFrame = "col_page_off.png";
    layout.markerFrame = "col_page_on.png";
    // Adding one less than the divisor rounds the whole division up: 10 cells at 4 a page would
    // give 13 / 4 = 3 pages, not 2.
    layout.dotCount = (kCellCount + CollectionLayer::kCardCount - 1) / CollectionLayer::kCardCount;
    layout.dotPosition = [visible](int dot) {
        return engine::Vec2(visible.width / 2 - 40 + 50.0f * float(dot), 110);
    };
    // The grid lives exactly as long as this screen, so its fill may call back into it.
    grid_ = PagedCardGrid::create(layout, cards_, [this](int page) { refreshData(page); });
    grid_->createDots(*this);
}

void Scene_Collection::buildCells() {
    cells_.clear();
    for (const auto& character : Entity_UserData::getInstance()->savedMarbleCharacters) {
        // Saved characters past the last cell are left out here; they remain in the user data.
        if (int(cells_.size()) == kCellCount) break;
        cells_.push_back({character, true});
    }
    while (int(cells_.size()) < kCellCount) cells_.push_back({nullptr, true});
}

void Scene_Collection::refreshData(int page) {
    std::vector<const Entity_Collection*> shown;
    const size_t first = size_t(page) * CollectionLayer::kCardCount;
    // The cards receive pointers into cells_, so that vector must not be refilled or resized while
    // a page is showing without calling refreshData again.
    for (size_t i = first; i < cells_.size() && i < first + CollectionLayer::kCardCount; ++i)
        shown.push_back(&cells_[i]);
    cards_->setMarbleData(shown);
    grid_->markPage(page);
}

void Scene_Collection::clickSpriteClicked(ClickSprite* sprite) {
    Util_SoundManager::getInstance()->playClick();
    if (sprite == backButton_.get()) {
        Util_SceneController::getInstance()->back();
        return;
    }
    // Any clickable sprite can arrive here, and the cast yields null for those that are not cards.
    // Hidden cards and cards without a cell are ignored too.
    auto* card = dynamic_cast<CollectionItem*>(sprite);
    if (card && card->isVisible() && card->getCell()) openCell(*card->getCell());
}

void Scene_Collection::openCell(const Entity_Collection& cell) {
    std::shared_ptr<Entity_MarbleCharacter> character = cell.character;
    // A null character marks an empty cell, so the marble is created only when the player opens
    // it, not while browsing.
    if (!character) character = Entity_UserData::getInstance()->createNewMarble();
    // Set before the scene change, so that the choice is already in place when the saloon is
    // built.
    GlobalVariable::getInstance()->editedCharacter = character;
    Util_SceneController::getInstance()->showSaloonScene();
}

void Scene_Collection::onTouchesBegan(const engine::Touches& touches) {
    // The grid decides on the touch first; the base class's button handling is passed along for it
    // to call.
    grid_->touchBegan(touches, [&] { ParentLayer::onTouchesBegan(touches); });
}

void Scene_Collection::onTouchesMoved(const engine::Touches& touches) {
    grid_->touchMoved(touches, [&] { ParentLayer::onTouchesMoved(touches); });
}

void Scene_Collection::onTouchesEnded(const engine::Touches& touches) {
    grid_->touchEnded(touches, [&] { ParentLayer::onTouchesEnded(touches); });
}

void Scene_Collection::keyBackClicked() {
    Util_SceneController::getInstance()->back();
}
