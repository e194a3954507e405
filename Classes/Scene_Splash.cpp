/*
 * Plays the opening as a chain of timed steps: each step runs an action sequence whose last
 * action, made by then(), calls the next step. The two logos take turns in logo_, while comic
 * pictures gather in storyPictures_ until clearStoryPictures() removes a whole page. init() has to
 * register the atlas and build the skip button before the first step runs. The last page and the
 * skip button both end in finishSplash(), where finished_ lets the handover happen once.
 */
#include "Scene_Splash.h"

#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

namespace {
constexpr const char* kAtlas = "scene/storyscene.plist";
constexpr const char* kAtlasTexture = "scene/storyscene.png";
constexpr const char* kStoryKey = "story";
constexpr float kFade = 0.3f;
// Comic pictures are added after the button and without a z-order, so the button needs a higher
// one to stay above them.
constexpr int kSkipZOrder = 3;
constexpr float kSkipInsetX = 100;
constexpr float kSkipY = 80;
}  // namespace

// init() runs after the shared_ptr owns the layer, because then() calls weak_from_this(); inside
// the constructor that pointer would be empty and no step would ever run.
std::shared_ptr<Scene_Splash> Scene_Splash::create() {
    std::shared_ptr<Scene_Splash> layer(new Scene_Splash());
    layer->init();
    return layer;
}

engine::ScenePtr Scene_Splash::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

// Undoes the loading in init(). Frames and texture sit in separate caches, so each is dropped by
// its own key.
Scene_Splash::~Scene_Splash() {
    auto& director = engine::Director::instance();
    director.spriteFrameCache().removeSpriteFramesFromFile(kAtlas);
    director.textureCache().removeTextureForKey(kAtlasTexture);
}

void Scene_Splash::init() {
    auto& director = engine::Director::instance();
    // Must come before the sprites made by frame name, here and in the later steps.
    director.spriteFrameCache().addSpriteFramesWithFile(kAtlas);
    const engine::Size win = director.getWinSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);

    auto background = engine::Sprite::createWithSpriteFrameName("story_bg.png");
    background->setPosition(centre);
    addChild(background);

    logo_ = engine::Sprite::create("scene/orvanegameslogo.png");
    logo_->setPosition(centre);
    // Starts transparent because showStudioLogo() opens with a fade-in.
    logo_->setOpacity(0);
    addChild(logo_);

    skipButton_ = ClickSprite::createWithSpriteFrameName("story_button_skip.png");
    skipButton_->setPosition(win.width - kSkipInsetX, kSkipY);
    // Stays hidden through both logos; page1() decides whether it appears.
    skipButton_->setVisible(false);
    skipButton_->delegate = asReceiver<ClickSpriteDelegate>();
    addChild(skipButton_, kSkipZOrder);
    addClickedSprite(skipButton_, false);

    auto* sound = Util_SoundManager::getInstance();
    sound->loadSplashSoundEffect();
    sound->playForestMusic();

    showStudioLogo();
}

// The callback holds only a weak pointer, so the action does not keep the screen alive, and the
// raw `this` is used only after the lock succeeds.
engine::FiniteActionPtr Scene_Splash::then(void (Scene_Splash::*step)()) {
    std::weak_ptr<Node> weakSelf = weak_from_this();
    return engine::callFunc([this, weakSelf, step] {
        if (weakSelf.lock()) (this->*step)();
    });
}

// Takes 0.3 + 2 + 0.3 = 2.6 seconds before the game logo follows.
void Scene_Splash::showStudioLogo() {
    logo_->runAction(engine::sequence({engine::fadeIn(kFade), engine::delayTime(2),
                                       engine::fadeOut(kFade), then(&Scene_Splash::showGameLogo)}));
}

void Scene_Splash::showGameLogo() {
    // The old sprite leaves the tree before logo_ is reassigned, since afterwards the field no
    // longer leads to it.
    logo_->removeFromParent();
    const engine::Size win = engine::Director::instance().getWinSize();
    logo_ = engine::Sprite::createWithSpriteFrameName("story_logo.png");
    logo_->setPosition(win.width / 2, win.height / 2);
    // Shrinks from ten times its size to normal in 0.3 seconds, and the jolt follows as it lands.
    logo_->setScale(10);
    addChild(logo_);
    logo_->runAction(engine::sequence({engine::scaleTo(kFade, 1), then(&Scene_Splash::shock)}));
}

// Runs on the layer, not on the logo, so everything on screen swells by a tenth and returns within
// 0.2 seconds.
void Scene_Splash::shock() {
    runAction(engine::sequence(
        {engine::scaleTo(0.1f, 1.1f), engine::scaleTo(0.1f, 1), then(&Scene_Splash::shockFinish)}));
}

void Scene_Splash::shockFinish() {
    logo_->runAction(engine::sequence(
        {engine::delayTime(2), engine::fadeOut(kFade), then(&Scene_Splash::showGamesAnimation)}));
}

void Scene_Splash::showGamesAnimation() {
    // The check and the reset below let this step run when no logo is left.
    if (logo_) logo_->removeFromParent();
    logo_.reset();
    page1();
}

void Scene_Splash::page1() {
    auto& settings = engine::Director::instance().userDefault();
    // Read before it is written: on the first start this is false and the button stays hidden,
    // although the flag is set just below. The flag is flushed as the comic starts, so a player
    // who quits halfway can skip it next time.
    const bool storySeen = settings.getBoolForKey(kStoryKey, false);
    skipButton_->setVisible(storySeen);
    if (!storySeen) {
        settings.setBoolForKey(kStoryKey, true);
        settings.flush();
    }
    auto* sound = Util_SoundManager::getInstance();
    sound->playMarbleNana1();
    sound->playMarbleNana2();
    sound->playMarbleNana3();
    // Unlike the later pictures, this one fades itself out, so page 1 lasts 0.1 + 0.3 + 3 + 0.3 =
    // 3.7 seconds.
    auto picture = addStoryPicture("story_1.png", 0);
    picture->runAction(
        engine::sequence({engine::delayTime(0.1f), engine::fadeIn(kFade), engine::delayTime(3),
                          engine::fadeOut(kFade), then(&Scene_Splash::page2_1)}));
}

// Page 1's picture is transparent by now but still a child, so it is removed here. The three
// pictures of page 2 then stay up together, until page3_1() clears them.
void Scene_Splash::page2_1() {
    clearStoryPictures();
    showPictureThen("story_2.png", 490, 0.5f, &Scene_Splash::page2_2);
}

void Scene_Splash::page2_2() {
    Util_SoundManager::getInstance()->playCrack();
    showPictureThen("story_3.png", 0, 2, &Scene_Splash::page2_3);
}

void Scene_Splash::page2_3() {
    auto* sound = Util_SoundManager::getInstance();
    sound->playMarbleArrgh1();
    sound->playMarbleArrgh2();
    showPictureThen("story_4.png", 120, 2, &Scene_Splash::page3_1);
}

void Scene_Splash::page3_1() {
    Util_SoundManager::getInstance()->playWin();
    clearStoryPictures();
    showPictureThen("story_5.png", 480, 2, &Scene_Splash::page3_2);
}

void Scene_Splash::page3_2() {
    showPictureThen("story_6.png", 272, 2, &Scene_Splash::page3_3);
}

void Scene_Splash::page3_3() {
    showPictureThen("story_7.png", 86, 2, &Scene_Splash::page4);
}

// The closing text joins storyPictures_ like a picture, which is why that list holds plain nodes.
// Its width limit is the screen width less 200.
void Scene_Splash::page4() {
    clearStoryPictures();
    const engine::Size win = engine::Director::instance().getWinSize();
    auto vow =
        engine::LabelBMFont::create("i will save you all guys !", "fonts/tittle_startqz7.fnt",
                                    win.width - 200, engine::TextAlignment::Center);
    vow->setPosition(win.width / 2, win.height / 2);
    vow->setOpacity(0);
    addChild(vow);
    storyPictures_.push_back(vow);
    vow->runAction(engine::sequence(
        {engine::fadeIn(kFade), engine::delayTime(2), then(&Scene_Splash::loadTexture)}));
}

void Scene_Splash::loadTexture() {
    finishSplash();
}

void Scene_Splash::finishSplash() {
    // The skip button and the end of the comic can both arrive before the scene is replaced.
    if (finished_) return;
    // Set before the scene change, so a second call arriving during it already returns.
    finished_ = true;
    Util_SceneController::getInstance()->showMainSceneWithLoading();
    auto* sound = Util_SoundManager::getInstance();
    sound->stopAllSoundAndMusic();
    sound->unloadUnUsedEffect();
    sound->loadGamePlaySoundEffect();
}

void Scene_Splash::clickSpriteClicked(ClickSprite* sprite) {
    if (sprite == skipButton_.get()) finishSplash();
}

std::shared_ptr<engine::Sprite> Scene_Splash::addStoryPicture(const std::string& frame, float y) {
    const engine::Size win = engine::Director::instance().getWinSize();
    auto picture = engine::Sprite::createWithSpriteFrameName(frame);
    // Only a positive y is used as a height: 490 is taken as it is, 0 or less gives the centre.
    picture->setPosition(win.width / 2, y > 0 ? y : win.height / 2);
    picture->setOpacity(0);
    addChild(picture);
    storyPictures_.push_back(picture);
    return picture;
}

// The next step starts after 0.3 + `stay` seconds. Nothing fades out here, so the picture remains
// until clearStoryPictures().
void Scene_Splash::showPictureThen(const std::string& frame, float y, float stay,
                                   void (Scene_Splash::*next)()) {
    addStoryPicture(frame, y)->runAction(
        engine::sequence({engine::fadeIn(kFade), engine::delayTime(stay), then(next)}));
}

// The scene tree and the list both hold each picture, so it has to leave both.
void Scene_Splash::clearStoryPictures() {
    for (auto& picture : storyPictures_) picture->removeFromParent();
    storyPictures_.clear();
}
