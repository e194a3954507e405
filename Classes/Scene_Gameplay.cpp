/*
 * Runs one level from title to result. Construction builds the board, the display and hidden
 * dialogs, then shows an unseen tutorial or starts the title, whose end drops the hero in. From
 * there the board drives the screen through the gameplay callbacks, which change the score and
 * player record and open dialogs. Answers come back through dialogClosed, which remembers the
 * result and hands it to carryOut; the next drop-in reads that result to choose effects and
 * offers. An attempt's recording has to be started, and its seed set, before the board creates the
 * level, and stored before the next one replaces it.
 */
#include "Scene_Gameplay.h"

#include <algorithm>
#include <string>

#include "DialogForceUsePowerUp.h"
#include "Dialog_GameplayFail.h"
#include "Dialog_GameplaySuccess.h"
#include "Dialog_Pause.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Physics_VorpelinWorld.h"
#include "ReviveReflex.h"
#include "Util_Dialog.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "VorpelinHero.h"
#include "bridge/ZBM_Function.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"

namespace {

constexpr int kHudZ = 10;
constexpr int kTitleZ = 20;
constexpr int kDialogZ = 30;
// Marks the blink action so that setBlinking can stop it without touching other actions on the
// same node.
constexpr int kBlinkTag = 7001;
constexpr float kTitleSlideSeconds = 0.3f;
constexpr float kTitleHoldSeconds = 1.0f;
constexpr uint8_t kTitleBoxOpacity = 200;
constexpr uint8_t kDimmed = 100;
constexpr uint8_t kFull = 255;
constexpr float kMusicVolumeInPlay = 0.5f;
// Indexed by gem kind, as is kGemEffects, so both tables must keep the same order and length as
// gemEffects_.
constexpr int kGemValues[] = {5, 10, 15, 30};  // green, blue, red, gold
constexpr const char* kGemEffects[] = {"particle/gemgreen.plist", "particle/gemblue.plist",
                                       "particle/gemred.plist", "particle/gemgold.plist"};

// Left to right on the display: invisible, magnet, clone, bomb.
struct PowerUpSlot {
    // The number used by the player record and the board, not the place on the display: the magnet
    // stands second from the left but is 3, so its icon is kept at powerUpIcons_[2].
    int powerUp;
    const char* frame;
};
constexpr PowerUpSlot kPowerUpSlots[] = {{1, "icon_pu_invisible.png"},
                                         {3, "icon_pu_magnet.png"},
                                         {2, "icon_pu_clone.png"},
                                         {4, "icon_pu_bom.png"}};

// The first unseen of these is taught at a level start.
struct Tutorial {
    // The settings key that remembers the tutorial was shown; renaming it would show that tutorial
    // again to players who have seen it.
    const char* key;
    int powerUp;  // 0: how to play
};
constexpr Tutorial kTutorials[] = {{"tutorhowtoplay", 0},
                                   {"tutorinvisible", 1},
                                   {"tutormagnet", 3},
                                   {"tutorbom", 4},
                                   {"tutorshadow", 2}};
constexpr const char* kReviveTutorialKey = "tutorrevive";

engine::UserDefault& settings() {
    return engine::Director::instance().userDefault();
}

// Whole milliseconds: 12 s and 345678 µs give 12000 + 345 = 12345.
int64_t wallClockMs() {
    auto now = engine::Director::instance().clock().now();
    return now.seconds * 1000 + now.microseconds / 1000;
}

// The per-level record of the current level, if the index is in range.
Entity_UserLevel* currentLevelRecord() {
    auto& levels = Entity_UserData::getInstance()->levels;
    int index = GlobalVariable::getInstance()->currentLevelIndex;
    if (index < 0 || size_t(index) >= levels.size()) return nullptr;
    return &levels[size_t(index)];
}

// Stage numbers start at 1, so st 2 reads keys[1]. A missing record or a number outside the list
// falls back to the first key, and an empty list to "land", so the asset paths built from the
// result are never left without a folder name.
std::string stageKeyOf(const Entity_UserLevel* record) {
    const auto& keys = GlobalVariable::getInstance()->stageKeys;
    if (record && record->st >= 1 && size_t(record->st) <= keys.size()) {
        return keys[size_t(record->st - 1)];
    }
    return keys.empty() ? "land" : keys.front();
}

// One full blink lasts twice the half period: 0.2 s gives a cycle of 0.4 s.
engine::ActionPtr blinking(float halfPeriod) {
    auto action = engine::repeatForever(
        engine::sequence({engine::fadeIn(halfPeriod), engine::fadeOut(halfPeriod)}));
    action->setTag(kBlinkTag);
    return action;
}

}  // namespace

// --- Construction --------------------------------------------------------------------------

std::shared_ptr<Scene_Gameplay> Scene_Gameplay::create() {
    std::shared_ptr<Scene_Gameplay> layer(new Scene_Gameplay());
    layer->init();
    return layer;
}

engine::ScenePtr Scene_Gameplay::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

// The board holds bare pointers to this screen and to its recording_ member. Both are cleared here
// because the board is shared and could outlive them. The music volume is global, so the lowering
// done in onEnter is undone too.
Scene_Gameplay::~Scene_Gameplay() {
    if (world_) {
        world_->setGameplayDelegate(nullptr);
        world_->setRecording(nullptr);
    }
    Util_SoundManager::getInstance()->setBackgroundMusicVolume(1.0f);
}

// The order matters. The atlases come before the sprites made from their frames, the HUD before
// resetData writes to its labels, and startRecording before createWorldLevel so that the level is
// built from the recorded seed. The flags are cleared before showFirstTutorial, which sets
// tutorialFollowUp_ or, through startTitle, animating_; clearing them afterwards would lose the
// title that follows a tutorial.
void Scene_Gameplay::init() {
    startTimeMs_ = wallClockMs();
    loadAtlases();
    buildWorld();
    buildHud();
    startRecording();
    world_->createWorldLevel();
    buildDialogs();
    setTouchEnabled(true);
    score_ = displayedScore_ = kStartScore;
    resetData();
    schedule("updateRunningScore", [this](float dt) { updateRunningScore(dt); });
    animating_ = dialogShown_ = pauseShown_ = false;
    tutorialFollowUp_ = kNoFollowUp;
    failuresInARow_ = 0;
    setKeypadEnabled(true);
    showFirstTutorial();
    dropIns_ = 0;
}

// Purges before loading, so that cached data of an earlier screen goes first and the frames loaded
// here stay available to the builders that follow.
void Scene_Gameplay::loadAtlases() {
    auto& director = engine::Director::instance();
    director.purgeCachedData();
    auto& frames = director.spriteFrameCache();
    frames.addSpriteFramesWithFile("marble/terrain/" + stageKeyOf(currentLevelRecord()) +
                                   "/stagescene.plist");
    frames.addSpriteFramesWithFile("marble/items/items.plist");
}

void Scene_Gameplay::buildWorld() {
    // Behind the board: a board smaller than the window leaves bands beside it.
    const engine::Size win = engine::Director::instance().getWinSize();
    auto backdrop = engine::Sprite::create("marble/terrain/" + stageKeyOf(currentLevelRecord()) +
                                           "/backdrop.png");
    backdrop->setPosition(win.width / 2, win.height / 2);
    addChild(backdrop);
    world_ = Physics_VorpelinWorld::create();
    world_->setGameplayDelegate(this);
    addChild(world_);
}

// The click delegate is handed out last, in one pass, because it reaches just the sprites already
// in clickSpriteList. A button registered after this loop would get no delegate from it.
void Scene_Gameplay::buildHud() {
    const engine::Size win = engine::Director::instance().getWinSize();
    buildCounters(win);
    buildButtons(win);
    buildPowerUpIcons(win);
    auto clicks = asReceiver<ClickSpriteDelegate>();
    for (const auto& sprite : clickSpriteList) sprite->delegate = clicks;
}

// Anchored at its left edge, 40 units right of the icon's position, so a number that gains digits
// grows away from the icon.
std::shared_ptr<engine::LabelBMFont> Scene_Gameplay::addCountLabel(const std::string& font,
                                                                   const engine::Node& icon) {
    auto label = engine::LabelBMFont::create("0", font);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(icon.getPosition() + engine::Vec2{40, 0});
    addChild(label, kHudZ);
    return label;
}

// Created invisible; the callbacks show it and restart it with resetSystem when it is needed.
std::shared_ptr<engine::ParticleSystem> Scene_Gameplay::addHiddenEffect(const std::string& file,
                                                                        engine::Vec2 position) {
    auto effect = engine::ParticleSystem::create(file);
    effect->setPosition(position);
    effect->setVisible(false);
    addChild(effect, kHudZ);
    return effect;
}

// Each group is placed relative to the one before: gems at x = 200, lives at 400, guides at 550.
// Moving the gem icon moves the rest of the row, its effects and its labels along.
void Scene_Gameplay::buildCounters(engine::Size win) {
    auto* catalogue = GlobalVariable::getInstance();
    scoreLabel_ = engine::LabelBMFont::create("0", catalogue->scoreFont);
    scoreLabel_->setPosition({80, win.height - 30});
    addChild(scoreLabel_, kHudZ);

    gemIcon_ = engine::Sprite::createWithSpriteFrameName("icon_gem.png");
    gemIcon_->setPosition({200, win.height - 30});
    gemIcon_->setScale(0.8f);
    addChild(gemIcon_, kHudZ);
    for (size_t kind = 0; kind < gemEffects_.size(); ++kind) {
        gemEffects_[kind] = addHiddenEffect(kGemEffects[kind], gemIcon_->getPosition());
    }
    gemCountLabel_ = addCountLabel(catalogue->gemFont, *gemIcon_);

    lifeIcon_ = ClickSprite::createWithSpriteFrameName("icon_life.png");
    lifeIcon_->setPosition(gemIcon_->getPosition() + engine::Vec2{200, 0});
    lifeIcon_->setScale(0.8f);
    addClickedSprite(lifeIcon_, false);
    addChild(lifeIcon_, kHudZ);
    lifeEffect_ = addHiddenEffect("particle/blood.plist", lifeIcon_->getPosition());
    lifeCountLabel_ = addCountLabel(catalogue->lifeFont, *lifeIcon_);

    guideIcon_ = engine::Sprite::createWithSpriteFrameName("icon_guide.png");
    guideIcon_->setPosition(lifeIcon_->getPosition() + engine::Vec2{150, 0});
    addChild(guideIcon_, kHudZ);
    guideCountLabel_ = addCountLabel(catalogue->scoreFont, *guideIcon_);
    guideCountLabel_->setScale(0.8f);
}

void Scene_Gameplay::buildButtons(engine::Size win) {
    pauseButton_ = ClickSprite::createWithSpriteFrameName("button_pause.png");
    const engine::Size size = pauseButton_->getContentSize();
    pauseButton_->setPosition({win.width - size.width / 2, win.height - size.height / 2});
    shopButton_ = ClickSprite::createWithSpriteFrameName("button_troli.png");
    shopButton_->setPosition(pauseButton_->getPosition() + engine::Vec2{-100, 0});
    for (const auto& button : {pauseButton_, shopButton_}) {
        addClickedSprite(button, false);
        addChild(button, kHudZ);
    }
}

// Walks the slots in display order, 90 units apart, but files each icon under its power-up number
// less one, which is how getPowerUpIcon and resetData look it up. In a window 960 wide the icons
// stand at x = 680, 770, 860 and 950.
void Scene_Gameplay::buildPowerUpIcons(engine::Size win) {
    engine::Vec2 position{win.width / 2 + 200, 30};
    for (const PowerUpSlot& slot : kPowerUpSlots) {
        auto icon = Sprite_PowerUpIcon::createWithSpriteFrameName(slot.frame);
        icon->setPosition(position);
        icon->setScale(0.6f);
        addClickedSprite(icon, false);
        addChild(icon, kHudZ);
        powerUpIcons_[size_t(slot.powerUp - 1)] = icon;
        position.x += 90;
    }
}

// The four dialogs share this screen as receiver, so their answers all arrive in dialogClosed and
// are told apart by the result code, not by the dialog.
void Scene_Gameplay::buildDialogs() {
    auto receiver = asReceiver<DialogDelegate>();
    failDialog_ = Dialog_GameplayFail::create(receiver);
    // the challenge's touches go into the attempt's recording beside the board's own inputs
    failDialog_->getReviveReflex()->onTouchJudged = [this](int turn, long frames, float target,
                                                           bool hit) {
        if (world_) world_->recordChallengeTouch(turn, frames, target, hit);
    };
    successDialog_ = Dialog_GameplaySuccess::create(receiver);
    pauseDialog_ = Dialog_Pause::create(receiver);
    powerUpOffer_ = DialogForceUsePowerUp::create(receiver);
    const std::shared_ptr<engine::Node> dialogs[] = {failDialog_, successDialog_, pauseDialog_,
                                                     powerUpOffer_};
    for (const auto& dialog : dialogs) {
        dialog->setVisible(false);
        addChild(dialog, kDialogZ);
    }
}

// Shows at most one tutorial per screen: the first whose key is unset. The key is flushed before
// the dialog opens, so a tutorial cut short by the app ending does not come back. The title then
// waits for dialogClosed to act on the follow-up; with every tutorial seen it starts at once.
void Scene_Gameplay::showFirstTutorial() {
    auto& stored = settings();
    for (const Tutorial& tutorial : kTutorials) {
        if (stored.getBoolForKey(tutorial.key, false)) continue;
        stored.setBoolForKey(tutorial.key, true);
        stored.flush();
        auto receiver = asReceiver<DialogDelegate>();
        if (tutorial.powerUp == 0) {
            tutorialFollowUp_ = kTitleAfterHowToPlay;
            Util_Dialog::showTutorialHowToPlay(this, receiver);
        } else {
            tutorialFollowUp_ = kTitleAfterPowerUpTutorial;
            Util_Dialog::showTutorialPowerUpDialog(this, tutorial.powerUp, receiver);
        }
        return;
    }
    startTitle();
}

// Refreshes the display as well, since gems, lives or power-ups in the player record may have
// changed while the screen was not showing.
void Scene_Gameplay::onEnter() {
    ParentLayer::onEnter();
    auto* sound = Util_SoundManager::getInstance();
    sound->playBackgroundMain();
    sound->setBackgroundMusicVolume(kMusicVolumeInPlay);
    resetData();
}

// --- Title ---------------------------------------------------------------------------------

void Scene_Gameplay::startTitle() {
    // Input stays off until finishTitle turns it on again; animating_ also keeps the back key from
    // opening the pause dialog meanwhile.
    setInputEnabled(false);
    animating_ = true;
    const engine::Size win = engine::Director::instance().getWinSize();
    const engine::Vec2 centre{win.width / 2, win.height / 2};

    // A title still on display is taken down first, so that a restart does not leave two on top of
    // each other.
    if (titleBox_) titleBox_->removeFromParent();
    if (titleLabel_) titleLabel_->removeFromParent();
    titleBox_ = engine::Sprite::createWithSpriteFrameName("tittle_box.png");
    titleBox_->setPosition(centre);
    titleBox_->setOpacity(kTitleBoxOpacity);
    titleBox_->setScaleY(0);
    addChild(titleBox_, kTitleZ);

    const Entity_UserLevel* record = currentLevelRecord();
    const int levelNumber = record ? record->n : GlobalVariable::getInstance()->currentLevelNumber;
    titleLabel_ = engine::LabelBMFont::create(
        stageKeyOf(record) + " (Level " + std::to_string(levelNumber) + ")",
        GlobalVariable::getInstance()->titleFont);
    titleLabel_->setPosition({win.width + 500, centre.y});
    addChild(titleLabel_, kTitleZ);

    // The callback holds a weak reference, so a running title neither keeps the screen alive nor
    // calls into one that is gone.
    std::weak_ptr<engine::Node> weakSelf = self();
    auto finish = [this, weakSelf] {
        if (weakSelf.lock()) finishTitle();
    };
    // The time the box stays open is the label's whole trip: 0.3 s in, 1 s at rest, 0.3 s out, 1.6
    // s together. The box opens during the first 0.3 s while the label waits, and closes from 1.9
    // s to 2.2 s, when finish runs. Changing one sequence means changing the other.
    const float labelSeconds = 2 * kTitleSlideSeconds + kTitleHoldSeconds;
    titleBox_->runAction(engine::sequence(
        {engine::scaleTo(kTitleSlideSeconds, 1, 1), engine::delayTime(labelSeconds),
         engine::scaleTo(kTitleSlideSeconds, 1, 0), engine::callFunc(finish)}));
    titleLabel_->runAction(engine::sequence(
        {engine::delayTime(kTitleSlideSeconds), engine::moveTo(kTitleSlideSeconds, centre),
         engine::delayTime(kTitleHoldSeconds),
         engine::moveTo(kTitleSlideSeconds, {-500, centre.y})}));
}

// Reached from the box's last action. Dropping the pointers makes getTitleLabel return null again.
// The hero is revived last, so that input turned off by a board callback during reviveHero is not
// turned on again by the lines above.
void Scene_Gameplay::finishTitle() {
    titleBox_->removeFromParent();
    titleLabel_->removeFromParent();
    titleBox_.reset();
    titleLabel_.reset();
    animating_ = false;
    setInputEnabled(true);
    world_->reviveHero();
}

// --- Display -------------------------------------------------------------------------------

void Scene_Gameplay::resetData() {
    auto* record = Entity_UserData::getInstance();
    scoreLabel_->setString(std::to_string(displayedScore_));
    gemCountLabel_->setString(std::to_string(record->currentGem));
    lifeCountLabel_->setString(std::to_string(record->life));
    guideCountLabel_->setString(std::to_string(record->arrowCount));
    setBlinking(*lifeIcon_, lifeBlinking_, record->life < 2, kQuickBlinkSeconds);
    setBlinking(*guideIcon_, guideBlinking_, record->arrowCount <= 0, kQuickBlinkSeconds);

    const bool locked = powerUpsLocked();
    iconsLocked_ = locked;
    for (size_t i = 0; i < powerUpIcons_.size(); ++i) {
        const int count = record->getPowerUpCount(int(i) + 1);
        powerUpIcons_[i]->setCount(count);
        powerUpIcons_[i]->setOpacity(!locked && count >= 1 ? kFull : kDimmed);
    }
}

// Acts on a change of state alone, because resetData calls it over and over and would otherwise
// stack up blink actions. The caller's flag is updated by reference and must belong to that one
// node. Stopping can catch the node half faded, hence the return to full opacity.
void Scene_Gameplay::setBlinking(engine::Node& node, bool& blinkingNow, bool shouldBlink,
                                 float halfPeriod) {
    if (shouldBlink == blinkingNow) return;
    blinkingNow = shouldBlink;
    if (shouldBlink) {
        node.runAction(blinking(halfPeriod));
    } else {
        node.stopActionByTag(kBlinkTag);
        node.setOpacity(kFull);
    }
}

void Scene_Gameplay::updateRunningScore(float) {
    if (displayedScore_ == score_) {
        // The board's drop-ins, camera moves and Shadow shots end without telling the screen;
        // the power-up icons follow the lock here.
        if (powerUpsLocked() != iconsLocked_) resetData();
        return;
    }
    // Climbs by at most 10 a frame and drops in one go. From 95 towards 100 it takes min(105, 100)
    // = 100; from 120 down to 90 it jumps straight to 90.
    displayedScore_ =
        displayedScore_ < score_ ? std::min(displayedScore_ + kScoreCountStep, score_) : score_;
    resetData();
}

// Locked while a power-up is already armed on the hero and while the board is running or busy; a
// board without a hero counts as unarmed.
bool Scene_Gameplay::powerUpsLocked() const {
    if (!world_) return true;
    const VorpelinHero* hero = world_->getHero();
    const bool armed = hero && hero->getActivePowerUp() != 0;
    return armed || world_->isRunning() || world_->isBusy();
}

// Switches the screen and the board together, so that neither takes touches while the other is
// blocked. Needs world_ to exist.
void Scene_Gameplay::setInputEnabled(bool enabled) {
    setTouchEnabled(enabled);
    world_->setTouchEnabled(enabled);
}

Sprite_PowerUpIcon* Scene_Gameplay::getPowerUpIcon(int powerUp) const {
    if (powerUp < 1 || powerUp > kPowerUpCount) return nullptr;
    return powerUpIcons_[size_t(powerUp - 1)].get();
}

engine::ParticleSystem* Scene_Gameplay::getGemEffect(int kind) const {
    if (kind < 0 || size_t(kind) >= gemEffects_.size()) return nullptr;
    return gemEffects_[size_t(kind)].get();
}

// --- The board's callbacks -----------------------------------------------------------------

void Scene_Gameplay::gameplayStartAnimation() {
    animating_ = true;
    setInputEnabled(false);
}

void Scene_Gameplay::gameplayEndAnimation() {
    animating_ = false;
    setInputEnabled(true);
}

// The cost comes off both scores, so it shows at once and a gain still being counted up keeps its
// distance: 130 real and 110 shown become 120 and 100. The blink started when the marbles stopped
// ends here.
void Scene_Gameplay::gameplayShoot() {
    setBlinking(*pauseButton_, pauseBlinking_, false, kSlowBlinkSeconds);
    score_ -= kShotCost;
    displayedScore_ -= kShotCost;
    resetData();
    Entity_UserData::getInstance()->shoot();
}

void Scene_Gameplay::gameplayAllMarbleStop() {
    setBlinking(*pauseButton_, pauseBlinking_, true, kSlowBlinkSeconds);
    resetData();
}

// Raises the real score alone; updateRunningScore then counts the label up to it.
void Scene_Gameplay::gameplayMarbleOutside(long value, engine::Vec2) {
    score_ += int(value);
    Entity_UserData::getInstance()->marbleSaved(1);
}

void Scene_Gameplay::gameplayGemCollect(int kind) {
    // The lookup also serves as the range check for kGemValues below: a kind outside 0 to 3 yields
    // null and is ignored. Kind 2 adds a gem worth 15.
    auto* effect = getGemEffect(kind);
    if (!effect) return;
    effect->setVisible(true);
    effect->resetSystem();
    auto* record = Entity_UserData::getInstance();
    record->gotGem(kind, kGemValues[kind]);
    gemCountLabel_->setString(std::to_string(record->currentGem));
}

void Scene_Gameplay::gameplayPowerUpUsed(int powerUp) {
    Entity_UserData::getInstance()->usePowerUp(powerUp);
}

// Runs after each drop-in, whether from the title or from a revive. The first drop-in brings no
// offer; a later one does if the last answer was a retry. dropIns_ is not reset by retryLevel,
// which is what makes the drop-in after a retry count as a later one.
void Scene_Gameplay::gameplayReviveHeroEnd() {
    if (lastDialogResult_ == kResultRevive) {
        lifeEffect_->setVisible(true);
        lifeEffect_->resetSystem();
    }
    ++dropIns_;
    if (dropIns_ > 1 && lastDialogResult_ == kResultRetry) showPowerUpOffer();
}

void Scene_Gameplay::gameplayYippieEnd() {
    if (dropIns_ > 1 && !world_->getMarbles().empty() && lastDialogResult_ == kResultRevive) {
        // Overwriting the result spends the revive, so the next call does not make the same offer
        // again.
        lastDialogResult_ = kResultResume;
        showPowerUpOffer();
    }
}

// The recording is stored before the result is shown, so it does not depend on what the player
// answers. storeRecording skips one that has not ended.
void Scene_Gameplay::gameplaySuccess(void*) {
    storeRecording();
    onSuccess();
    failuresInARow_ = 0;
}

void Scene_Gameplay::gameplayFailed(void*) {
    storeRecording();
    // Counted before onFailure, which compares this number with its limit.
    ++failuresInARow_;
    Entity_UserData::getInstance()->dead();
    onFailure();
}

// --- Outcomes ------------------------------------------------------------------------------

void Scene_Gameplay::onSuccess() {
    auto* record = Entity_UserData::getInstance();
    auto* catalogue = GlobalVariable::getInstance();
    const int index = catalogue->currentLevelIndex;
    // Progress moves on just when the level won is the furthest one reached: with fl at 4, winning
    // index 4 makes it 5, while winning index 2 again leaves it alone.
    if (record->fl == index) {
        ++record->fl;
        record->saveData();
    }
    if (catalogue->isLogin) ZBM_Function::submitFacebookScore(record->fl);
    auto* sound = Util_SoundManager::getInstance();
    sound->playWin();
    sound->playMarbleThanks();

    const int stars = world_->getLevel().getStar(score_);
    // Score and stars are replaced together and only by a higher score, so the stored stars belong
    // to the stored best score. An index out of range stores nothing, but the dialog still shows
    // the result.
    if (Entity_UserLevel* stored = currentLevelRecord(); stored && score_ > stored->sc) {
        stored->sc = score_;
        stored->s = stars;
        record->saveData();
    }
    Entity_UserLevel result;
    result.n = index;
    result.st = catalogue->currentStage;
    result.s = stars;
    result.sc = score_;
    successDialog_->showDialog(result);
}

// The first failure ever teaches reviving; after that the fail dialog opens directly until the
// third failure in a row, which shows the stuck tutorial and starts the count again. Both
// tutorials leave a follow-up, so the fail dialog still comes once they close. A revive clears the
// count as well, so the run is made of failures answered by retries.
void Scene_Gameplay::onFailure() {
    auto& stored = settings();
    auto receiver = asReceiver<DialogDelegate>();
    if (!stored.getBoolForKey(kReviveTutorialKey, false)) {
        stored.setBoolForKey(kReviveTutorialKey, true);
        stored.flush();
        tutorialFollowUp_ = kFailDialogAfterTutorial;
        Util_Dialog::showTutorialHowToRevive(this, receiver);
    } else if (failuresInARow_ < kFailuresBeforeStuckTutorial) {
        openFailDialog();
    } else {
        failuresInARow_ = 0;
        tutorialFollowUp_ = kFailDialogAfterTutorial;
        Util_Dialog::showTutorialStuck(this, receiver);
    }
}

void Scene_Gameplay::openFailDialog() {
    failDialog_->showDialog();
}

void Scene_Gameplay::showPowerUpOffer() {
    powerUpOffer_->showDialog();
}

// Passes the present lock along as a boolean, so the dialog is told whether power-ups can be used
// now.
void Scene_Gameplay::showPauseDialog() {
    pauseShown_ = true;
    pauseDialog_->showDialog(std::make_shared<engine::Value>(powerUpsLocked()));
}

// --- Dialogs -------------------------------------------------------------------------------

void Scene_Gameplay::dialogShow(engine::Layer*) {
    setInputEnabled(false);
    world_->pause();
    dialogShown_ = true;
}

void Scene_Gameplay::dialogClosed(engine::Layer*, int result,
                                  std::shared_ptr<engine::Value> extra) {
    dialogShown_ = false;
    pauseShown_ = false;
    if (tutorialFollowUp_ != kNoFollowUp) {
        // A tutorial's close is no answer about the level: the last result stays.
        const int followUp = tutorialFollowUp_;
        // Cleared before acting on it, or the close of the dialog opened next would be taken for
        // another tutorial's.
        tutorialFollowUp_ = kNoFollowUp;
        if (followUp == kFailDialogAfterTutorial) {
            openFailDialog();
        } else {
            startTitle();
        }
        return;
    }
    // Remembered before carryOut, because the drop-in it may start reads this value in
    // gameplayReviveHeroEnd. Input is also turned on first, so that a retry, which ends in
    // startTitle, can turn it off again for the title.
    lastDialogResult_ = result;
    setInputEnabled(true);
    carryOut(result, extra);
    resetData();
}

// Quit and next both leave the screen and differ in startFromMap, which is set before going back.
// A result not listed changes nothing here.
void Scene_Gameplay::carryOut(int result, const std::shared_ptr<engine::Value>& extra) {
    auto* catalogue = GlobalVariable::getInstance();
    switch (result) {
        case kResultRevive:
            failuresInARow_ = 0;
            world_->reviveHero();
            break;
        case kResultRetry:
            retryLevel();
            break;
        case kResultQuit:
            catalogue->startFromMap = false;
            quitToPreviousScreen();
            break;
        case kResultNext:
            dropIns_ = 0;
            score_ = displayedScore_ = kStartScore;
            catalogue->startFromMap = true;
            quitToPreviousScreen();
            break;
        case kResultResume:
            world_->resume();
            break;
        case kResultUsePowerUp:
            setBlinking(*pauseButton_, pauseBlinking_, false, kSlowBlinkSeconds);
            // The board is resumed before the power-up is used on it; without an extra value the
            // answer amounts to a plain resume.
            world_->resume();
            if (extra) world_->usePowerUp(extra->asInt());
            break;
        default:
            break;
    }
}

// The old attempt is closed and stored first, because startRecording overwrites recording_ in
// place. The new seed must then be set before createWorldLevel. The hero does not drop in here but
// at the end of the title.
void Scene_Gameplay::retryLevel() {
    world_->closeRecording();
    storeRecording();
    world_->resetAll();
    world_->initWorld();
    startRecording();
    world_->createWorldLevel();
    score_ = displayedScore_ = kStartScore;
    startTitle();
}

// Each attempt gets its own seed, drawn from the game's generator, so that the gem scatter can
// be built again from the recording.
void Scene_Gameplay::startRecording() {
    recording_ = Replay{};
    recording_.version = replayGameVersion();
    recording_.level = GlobalVariable::getInstance()->currentLevelIndex + 1;
    auto* catalogue = GlobalVariable::getInstance();
    // A seed left in nextAttemptSeed is used for one attempt and then cleared, so the following
    // attempt draws its own again.
    if (catalogue->nextAttemptSeed) {
        recording_.seed = *catalogue->nextAttemptSeed;
        catalogue->nextAttemptSeed.reset();
    } else {
        recording_.seed = lrand48();
    }
    // Restarts the shared generator from the recorded seed. This has to follow the draw above and
    // come before anything random in the level is built.
    srand48(recording_.seed);
    world_->setRecording(&recording_);
}

// An attempt that has not ended is skipped, which is why retryLevel and quitToPreviousScreen call
// closeRecording first. Without a writable folder nothing is stored, and a failed write is just
// logged, so play goes on.
void Scene_Gameplay::storeRecording() {
    if (!recording_.ended) return;
    const auto& folder = engine::Director::instance().fileUtils().writablePath();
    if (!folder.empty() && !storeReplay(folder, recording_))
        engine::logWarning("replay of level %i not stored", recording_.level);
}

// Playing time runs on the wall clock from init to this point, so it includes time spent in
// dialogs and over several attempts.
void Scene_Gameplay::quitToPreviousScreen() {
    world_->closeRecording();
    storeRecording();
    Entity_UserData::getInstance()->addPlayingTime(int(wallClockMs() - startTimeMs_));
    Util_SceneController::getInstance()->back();
}

// --- Taps and the back key -----------------------------------------------------------------

void Scene_Gameplay::clickSpriteClicked(ClickSprite* sprite) {
    for (int powerUp = 1; powerUp <= kPowerUpCount; ++powerUp) {
        if (sprite == getPowerUpIcon(powerUp)) {
            tapPowerUp(powerUp);
            return;
        }
    }
    Util_SoundManager::getInstance()->playClick();
    if (sprite == pauseButton_.get()) {
        showPauseDialog();
    } else if (sprite == lifeIcon_.get()) {
        openShop(2);
    } else if (sprite == shopButton_.get()) {
        openShop(0);
    }
}

void Scene_Gameplay::tapPowerUp(int powerUp) {
    // A tap while locked or before the board is ready does nothing, without a sound. Otherwise an
    // owned power-up is used, and one with a count of 0 leads to the shop.
    if (powerUpsLocked() || !world_->isReady()) return;
    Util_SoundManager::getInstance()->playClick();
    if (Entity_UserData::getInstance()->getPowerUpCount(powerUp) >= 1) {
        world_->usePowerUp(powerUp);
        resetData();
    } else {
        openShop(0);
    }
}

// The mode travels through the shared GlobalVariable, so it has to be set before the shop opens.
// The life icon asks for mode 2, the shop button and an empty power-up for mode 0.
void Scene_Gameplay::openShop(int shopMode) {
    GlobalVariable::getInstance()->shopMode = shopMode;
    Util_SceneController::getInstance()->showShopSceneFromGameplay();
}

// Ignored during the title or a board animation and while a dialog is up, so a pause dialog cannot
// open on top of another dialog.
void Scene_Gameplay::keyBackClicked() {
    if (animating_ || dialogShown_ || pauseShown_) return;
    showPauseDialog();
}
