/*
 * Draws the map from the player's level records and `fl`, the index of the next level. build()
 * puts picture, marks and token into one batch node in that order, so the later ones lie on top.
 * If startFromMap is set, create() then starts animation(), whose sequence ends in
 * animationFinish() and the gameplay scene. Going back stops the token's actions, and the pending
 * level start with them.
 */
#include "Scene_StageMap.h"

#include <algorithm>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace {
constexpr const char* kAtlas = "scene/stagemapscene.plist";
constexpr const char* kAtlasTexture = "scene/stagemapscene.png";
constexpr float kBackButtonInset = 100;
constexpr float kBackButtonY = 50;

// Every level has a place on the map; past the last level the token stays on its mark, and a
// record without a place stands on the last mark before it, never in the map's corner.
engine::Vec2 mapPositionOf(int index) {
    const auto& levels = Entity_UserData::getInstance()->levels;
    // Needed before the clamp, whose upper bound would otherwise be -1, below its lower one.
    if (levels.empty()) return {};
    // With 80 levels, an index of 80 becomes 79 and -1 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(levels.size()) - 1);
    // A position of (0, 0) counts as no place. If record 5 has none and record 4 has one, index 5
    // gives the place of record 4.
    for (int i = index; i >= 0; --i)
        if (levels[i].position != engine::Vec2()) return levels[i].position;
    return {};
}
}  // namespace

// make_shared needs a public constructor, so the private ConstructionKey keeps outsiders from
// calling it. The animation needs both the owning pointer, for weak_from_this(), and the token
// made by build().
std::shared_ptr<Scene_StageMap> Scene_StageMap::create() {
    auto map = std::make_shared<Scene_StageMap>(ConstructionKey{});
    map->build();
    if (GlobalVariable::getInstance()->startFromMap) map->animation();
    return map;
}

engine::ScenePtr Scene_StageMap::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

Scene_StageMap::Scene_StageMap(ConstructionKey) {}

void Scene_StageMap::build() {
    engine::Director& director = engine::Director::instance();
    director.spriteFrameCache().addSpriteFramesWithFile(kAtlas);
    // A batch node draws its children from a single texture, so whatever is added to it must come
    // from this atlas.
    mapBatch = engine::SpriteBatchNode::create(kAtlasTexture);
    addChild(mapBatch);

    mapPicture = engine::Sprite::createWithSpriteFrameName("stage_map.png");
    // Anchored at its lower left corner, so mark positions apply to the picture without an offset.
    mapPicture->setAnchorPoint({0, 0});
    mapPicture->setPosition(0, 0);
    mapBatch->addChild(mapPicture);

    backButton = ClickSprite::createWithSpriteFrameName("stage_button_back.png");
    backButton->setPosition(director.getVisibleSize().width - kBackButtonInset, kBackButtonY);
    backButton->delegate = asReceiver<ClickSpriteDelegate>();
    addClickedSprite(backButton);

    buildMarks();
    placeToken();
    setKeypadEnabled(true);
}

void Scene_StageMap::buildMarks() {
    auto& levels = Entity_UserData::getInstance()->levels;
    const int next = Entity_UserData::getInstance()->fl;
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        if (levels[i].position == engine::Vec2()) continue;  // no place on the map
        // With `fl` at 3, marks 0 to 3 get the first frame and marks from 4 on the second.
        auto mark = ClickSprite::createWithSpriteFrameName(i <= next ? "stage_mark_finish.png"
                                                                     : "stage_mark_next.png");
        mark->setPosition(levels[i].position);
        // The mark carries a copy of the record, so later changes to the player's data do not
        // reach it.
        mark->setUserObject(std::make_shared<Entity_UserLevel>(levels[i]));
        mapBatch->addChild(mark);
        addClickedSprite(mark, false);
        if (i == next) setPreferredFocus(mark);  // the keyboard's ring starts on the next level
    }
}

void Scene_StageMap::placeToken() {
    heroToken = engine::Sprite::createWithSpriteFrameName("stage_char.png");
    heroToken->setPosition(mapPositionOf(Entity_UserData::getInstance()->fl));
    mapBatch->addChild(heroToken);
}

void Scene_StageMap::animation() {
    const int next = Entity_UserData::getInstance()->fl;
    const int levelCount = static_cast<int>(Entity_UserData::getInstance()->levels.size());
    // With 80 levels, an `fl` of 80 means none is left to play: the token stays put and nothing
    // starts.
    if (next < 0 || next >= levelCount) return;

    std::weak_ptr<Node> weakSelf = weak_from_this();
    auto startLevel = engine::callFunc([this, weakSelf] {
        if (weakSelf.lock()) animationFinish();
    });
    auto spin = engine::rotateBy(kSpinSeconds, kSpinDegrees);
    // The first level has no mark before it, so the token only spins, and the level starts after
    // one second instead of two.
    if (next == 0) {
        heroToken->runAction(engine::sequence({spin, startLevel}));
        return;
    }
    // placeToken() has already put the token on the next mark, so it is set back one level before
    // it walks.
    heroToken->setPosition(mapPositionOf(next - 1));
    heroToken->runAction(engine::sequence({
        engine::moveTo(kWalkSeconds, mapPositionOf(next)),
        spin,
        startLevel,
    }));
}

void Scene_StageMap::animationFinish() {
    // A level that cannot be loaded is not started: the board would be another level's.
    if (!GlobalVariable::getInstance()->selectLevel(Entity_UserData::getInstance()->fl)) return;
    Util_SceneController::getInstance()->showGameplayScene();
}

// The button takes the same path as the back key, so both stop the walk.
void Scene_StageMap::clickSpriteClicked(ClickSprite* sprite) {
    if (sprite == backButton.get()) keyBackClicked();
}

void Scene_StageMap::keyBackClicked() {
    // Leaving ends the walk here, so no level starts behind the player's back.
    heroToken->stopAllActions();
    Util_SceneController::getInstance()->back();
}
