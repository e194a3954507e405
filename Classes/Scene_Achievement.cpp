/*
 * Shows achievements page by page and, on arrival, walks through the newly unlocked ones. The walk
 * is a loop of callbacks: animatedNewAchievement takes one and flips the grid to its page, the
 * grid's settled callback starts the star on its card, and the end of the star asks for the next.
 * mode_ and celebrated_ carry the state between these steps, and the grid stays marked busy until
 * no achievement is left. Ordinary page turns use the same grid and refreshData but leave the walk
 * alone.
 */
#include "Scene_Achievement.h"

#include <cmath>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "PagedCardGrid.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace {

constexpr const char* kAtlas = "scene/achievementscene.plist";
// This page's counter is playing time in milliseconds, which is converted to hours instead of
// being read by type.
constexpr int kPlayingTimePage = 16;
constexpr int kMillisecondsPerHour = 3'600'000;
constexpr int kStarFrames = 7;

std::vector<std::string> starFrameNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= kStarFrames; ++i)
        names.push_back("acv_anim_star_" + std::to_string(i) + ".png");
    return names;
}

}  // namespace

std::shared_ptr<Scene_Achievement> Scene_Achievement::create() {
    auto layer = std::make_shared<Scene_Achievement>();
    layer->init();
    return layer;
}

engine::ScenePtr Scene_Achievement::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

Scene_Achievement::~Scene_Achievement() {
    engine::Director::instance().spriteFrameCache().removeSpriteFramesFromFile(kAtlas);
}

void Scene_Achievement::init() {
    engine::Director::instance().spriteFrameCache().addSpriteFramesWithFile(kAtlas);
    // Creates the cards, grid and progress label that refreshData and the walk use without
    // checking, so it has to come first.
    buildLayout();
    Util_SoundManager::getInstance()->playBackgroundMain();
    refreshData(0);
    animatedNewAchievement();
    setKeypadEnabled(true);
}

void Scene_Achievement::buildLayout() {
    const engine::Size visible = engine::Director::instance().getVisibleSize();
    auto background = engine::Sprite::create("scene/scene_bg.png");
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background);
    auto title =
        engine::LabelBMFont::create("achievements", GlobalVariable::getInstance()->titleFont);
    title->setScale(0.8f);
    title->setPosition(visible.width / 2, visible.height - 50);
    addChild(title);

    backButton_ = ClickSprite::createWithSpriteFrameName("acv_button_back.png");
    backButton_->setPosition(visible.width - backButton_->getContentSize().width - 5, 40);
    backButton_->delegate = asReceiver<ClickSpriteDelegate>();
    addClickedSprite(backButton_);

    cards_ = AchievementLayer::create();
    addChild(cards_);
    // Registers the cards with this screen as clickable and makes the screen their receiver.
    cards_->addItemToClickItems(*this, asReceiver<ClickSpriteDelegate>());

    const size_t count = Entity_AllAchievement::getInstance()->getAllAchievements().size();
    PagedCardGrid::Layout layout;
    layout.cardsPerPage = AchievementLayer::kCardsPerPage;
    layout.swipeArea = engine::Rect(0, 150, visible.width, visible.height - 300);
    layout.dotFrame = "acv_page_off.png";
    layout.markerFrame = "acv_page_on.png";
    // Rounds up so that a partly filled last page gets a dot: 12 achievements at five a page give
    // 2.4, hence 3 dots. Without the float casts the integer division would already have dropped
    // the remainder.
    layout.dotCount = int(std::ceil(float(count) / float(AchievementLayer::kCardsPerPage)));
    layout.dotPosition = [visible](int dot) {
        return engine::Vec2(visible.width / 2 - 300 + 25.0f * float(dot), 40);
    };
    // The grid lives exactly as long as this screen, so its callbacks may use it.
    grid_ = PagedCardGrid::create(layout, cards_, [this](int page) { refreshData(page); });
    // Links the grid back to the walk: the star can only be placed once the cards have come to
    // rest.
    grid_->setSettledCallback([this] { cardsSettled(); });
    grid_->createDots(*this);
    grid_->setItemCount(int(count));

    progress_ = engine::LabelBMFont::create("0", GlobalVariable::getInstance()->scoreFont);
    progress_->setPosition(backButton_->getPositionX(), backButton_->getPositionY() + 100);
    addChild(progress_);
}

// Pages count from 0 but types from 1, so page 0 asks for type 1. Hours are whole and rounded
// down: 5,400,000 ms shows as 1.
std::optional<int> Scene_Achievement::progressOfPage(int page) {
    const Entity_UserData& user = *Entity_UserData::getInstance();
    if (page == kPlayingTimePage) return user.playingTime / kMillisecondsPerHour;
    return Entity_AllAchievement::counterOfType(user, page + 1);
}

void Scene_Achievement::refreshData(int page) {
    const AchievementList& all = Entity_AllAchievement::getInstance()->getAllAchievements();
    std::vector<const Entity_Achievement*> shown;
    // Page 2 starts at index 10 and takes up to index 14. The loop also stops at the end of the
    // list, so the last page may hand over fewer than five cards.
    const size_t first = size_t(page) * AchievementLayer::kCardsPerPage;
    for (size_t i = first; i < all.size() && i < first + AchievementLayer::kCardsPerPage; ++i)
        shown.push_back(all[i].get());
    cards_->setAchievementData(shown);
    grid_->markPage(page);
    // A page outside the kinds, or one without a counter, leaves the label's previous text in
    // place.
    if (page >= 0 && page < Entity_AllAchievement::kKinds) {
        if (std::optional<int> counter = progressOfPage(page))
            progress_->setString(std::to_string(*counter));
    }
}

void Scene_Achievement::animatedNewAchievement() {
    // Set before the lookup and released only when nothing is waiting, so the grid stays busy
    // across all steps of the walk, including the star.
    grid_->setBusy(true);
    celebrated_ = Entity_AllAchievement::getInstance()->getNextOpenAchievement();
    if (!celebrated_) {
        mode_ = 0;
        grid_->setBusy(false);
        return;
    }
    mode_ = kWalkRunning;
    const AchievementList& all = Entity_AllAchievement::getInstance()->getAllAchievements();
    // Looks for the same object, not an equal one. The index then gives the page by whole
    // division: index 12 is on page 2.
    size_t index = 0;
    while (index < all.size() && all[index] != celebrated_) ++index;
    grid_->flipTo(int(index) / AchievementLayer::kCardsPerPage);
}

void Scene_Achievement::cardsSettled() {
    // Cards also settle after a normal page turn; the mode check keeps those from bursting a star,
    // when celebrated_ is empty.
    if (mode_ == kWalkRunning)
        starAnimation(cards_->getNewAchievementItemPosition(celebrated_.get()));
}

void Scene_Achievement::starAnimation(engine::Vec2 point) {
    auto star = engine::Sprite::createWithSpriteFrameName("acv_anim_star_1.png");
    star->setPosition(point);
    // The higher z-order draws the star over the cards. Its seven frames of 0.1 seconds take 0.7
    // seconds in all.
    addChild(star, 1);
    auto frames = engine::Animation::fromFrameNames(starFrameNames(), kStarFrameSeconds);
    // The star's own action: it goes with the star, so the callback never outlives this screen.
    star->runAction(engine::sequence(
        {engine::animate(frames),
         engine::callFuncN([this](engine::Node& node) { starAnimationFinish(&node); })}));
}

void Scene_Achievement::starAnimationFinish(engine::Node* star) {
    if (star) star->removeFromParent();
    // Continues the walk; this call is what either turns to the next achievement or ends the busy
    // state.
    animatedNewAchievement();
}

void Scene_Achievement::clickSpriteClicked(ClickSprite* sprite) {
    Util_SoundManager::getInstance()->playClick();
    if (sprite == backButton_.get()) Util_SceneController::getInstance()->back();
}

void Scene_Achievement::onTouchesBegan(const engine::Touches& touches) {
    // The grid gets the touch first and is handed the normal button handling as a callback, so it
    // can tell a swipe from a press. The move and end handlers follow the same pattern.
    grid_->touchBegan(touches, [&] { ParentLayer::onTouchesBegan(touches); });
}

void Scene_Achievement::onTouchesMoved(const engine::Touches& touches) {
    grid_->touchMoved(touches, [&] { ParentLayer::onTouchesMoved(touches); });
}

void Scene_Achievement::onTouchesEnded(const engine::Touches& touches) {
    grid_->touchEnded(touches, [&] { ParentLayer::onTouchesEnded(touches); });
}

void Scene_Achievement::keyBackClicked() {
    Util_SceneController::getInstance()->back();
}
