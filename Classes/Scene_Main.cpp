/*
 * Builds the main screen once in init, then reacts to callbacks. After a short delay startAnim
 * slides the switch panel and the life box in, and busy blocks buttons and switches until a slide
 * ends. Clicks and switch changes each arrive in one handler that compares pointers to find the
 * sender. onEnter either leaves for the achievements or tries the daily bonus, whose announcements
 * stay held until its dialog closes. Dialog callbacks turn touches off and on and carry the answer
 * to the rating question, which may end the program.
 */
#include "Scene_Main.h"

#include "Dialog_BonusGem.h"
#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "Function.h"
#include "GlobalVariable.h"
#include "Util_Dialog.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "VorpelinHeroWithoutBody.h"
#include "ZBR_FacebookLeaderboard.h"
#include "bridge/Endpoints.h"
#include "bridge/HostApplication.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"

namespace {

constexpr const char* kAtlases[] = {"scene/mainscene.plist", "marble/polos/marbles.plist",
                                    "marble/tattoo/tattoo.plist", "marble/items/items.plist",
                                    "scene/dialog.plist"};
constexpr const char* kStartAnimKey = "startAnim";
constexpr const char* kNoTimer = "--:--";
constexpr float kSwitchSpacing = 80;
constexpr float kBadgePulseSeconds = 0.1f;
constexpr float kBadgePulseScale = 1.5f;

engine::Size visibleSize() {
    return engine::Director::instance().getVisibleSize();
}

void openPage(const bridge::endpoints::Endpoint& endpoint) {
    // Without a host application the request is dropped.
    if (auto* host = HostApplication::shared()) host->openUrl(bridge::endpoints::value(endpoint));
}

}  // namespace

std::shared_ptr<Scene_Main> Scene_Main::create() {
    auto layer = std::make_shared<Scene_Main>(ConstructionKey{});
    layer->init();
    return layer;
}

engine::ScenePtr Scene_Main::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

Scene_Main::Scene_Main(ConstructionKey) {}

Scene_Main::~Scene_Main() {
    // Gone with the bonus dialog still open: its announcement is not for another screen.
    if (bonusDialog) Entity_AllAchievement::getInstance()->releaseAnnouncements(false);
}

void Scene_Main::init() {
    Entity_UserData* user = Entity_UserData::getInstance();
    // Lives regained while away are added first, because buildLifeBox prints user->life and the
    // timer decision below reads it.
    user->updateLifeRegen();

    loadAtlases();
    // The build order matters: buildRootPanel hangs its panel on topBar and places it by
    // toggleButton, and both come from buildTopBar.
    buildBackground();
    buildTopBar();
    buildRootPanel();
    buildTips();
    buildLifeBox();
    buildButtonPlate();

    setTouchEnabled(true);
    // Input stays blocked through the start delay as well; it opens when the first slide of
    // startAnim ends.
    busy = true;
    rootShown = lifeShown = false;
    scheduleOnce(
        kStartAnimKey, [this](float) { startAnim(); }, kStartDelay);
    // With full lives there is nothing to count, so no timer is started and the label keeps the
    // "--:--" it was built with.
    if (user->life < Entity_UserData::kMaxLife)
        schedule(
            kLifeTimerKey, [this](float dt) { update(dt); }, 1.0f);

    syncSoundSwitches();
    Util_SoundManager::getInstance()->playBackgroundMain();
    if (Entity_AllAchievement::getInstance()->isHaveNewAchivement()) highlightAchievementButton();

    setKeypadEnabled(true);
    dialogShowing = ratePending = false;
    buildLeaderboard();
}

void Scene_Main::loadAtlases() {
    auto& frames = engine::Director::instance().spriteFrameCache();
    for (const char* atlas : kAtlases) frames.addSpriteFramesWithFile(atlas);
}

// The position is in the parent's coordinates. Every button made here reports to
// clickSpriteClicked, which knows it by its member pointer, so a new button needs both a member
// and a branch there.
std::shared_ptr<ClickSprite> Scene_Main::makeButton(const char* frame, engine::Node* parent,
                                                    engine::Vec2 position) {
    auto button = ClickSprite::createWithSpriteFrameName(frame);
    button->setPosition(position);
    parent->addChild(button);
    addClickedSprite(button, false);
    button->delegate = asReceiver<ClickSpriteDelegate>();
    return button;
}

std::shared_ptr<ToggleSprite> Scene_Main::makeSwitch(const char* offFrame, const char* onFrame,
                                                     engine::Node* parent, engine::Vec2 position) {
    auto toggle = ToggleSprite::create();
    // The order of the two children gives the index its meaning: 0 is the off picture, 1 the on
    // picture. toggleSpriteValueChange and syncSoundSwitches rely on this.
    toggle->addChild(ClickSprite::createWithSpriteFrameName(offFrame));
    toggle->addChild(ClickSprite::createWithSpriteFrameName(onFrame));
    toggle->setPosition(position);
    parent->addChild(toggle);
    addToggle(toggle, false);
    toggle->delegate = asReceiver<ToggleSpriteDelegate>();
    return toggle;
}

void Scene_Main::buildBackground() {
    const engine::Size win = visibleSize();
    auto background = engine::Sprite::createWithSpriteFrameName("main_bg.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);

    hero = VorpelinHeroWithoutBody::create(Entity_UserData::getInstance()->activeCharacter.get());
    hero->setPosition(win.width / 2 - 100, win.height / 2 - 50);
    addChild(hero);

    auto leaves = engine::ParticleSystem::create("particle/leave.plist");
    leaves->setPosition(win.width / 2, win.height);
    addChild(leaves);
}

void Scene_Main::buildTopBar() {
    const engine::Size win = visibleSize();
    topBar = engine::Sprite::createWithSpriteFrameName("main_bar_button.png");
    const engine::Size bar = topBar->getContentSize();
    topBar->setPosition(win.width - bar.width / 2, win.height - 50);
    addChild(topBar);

    achievementButton =
        makeButton("main_button_achievement.png", topBar.get(), {70, bar.height / 2});
    achievementBadge = engine::Sprite::createWithSpriteFrameName("main_achievement_notif.png");
    achievementBadge->setPosition(achievementButton->getContentSize().width / 2,
                                  achievementBadge->getContentSize().height / 2);
    achievementBadge->setVisible(false);
    achievementButton->addChild(achievementBadge);

    toggleButton = makeButton("main_button_toggle.png", topBar.get(),
                              {165, achievementButton->getPositionY()});
}

void Scene_Main::buildRootPanel() {
    rootPanel = engine::Sprite::createWithSpriteFrameName("main_root.png");
    // Anchored at the top, so y is the panel's upper edge. It starts kRootTravel above the toggle
    // button, the same place hideRoot sends it back to.
    rootPanel->setAnchorPoint({0.5f, 1});
    rootPanel->setPosition(toggleButton->getPositionX() + 20,
                           toggleButton->getPositionY() + kRootTravel);
    // The panel must be a child of the bar, like toggleButton: the slides copy the button's y
    // straight into the panel's position, which works only in shared coordinates.
    topBar->addChild(rootPanel, -1);

    const engine::Size panel = rootPanel->getContentSize();
    // Rows run downwards from here, 80 apart. In a panel 500 high they sit at y 410, 330, 250 and
    // 170.
    const engine::Vec2 first{panel.width / 2 - 20, panel.height - 90};
    const engine::Vec2 step{0, -kSwitchSpacing};
    facebookButton = makeButton("main_button_facebook.png", rootPanel.get(), first);
    twitterButton = makeButton("main_button_twitter.png", rootPanel.get(), first + step);
    soundToggle = makeSwitch("main_toggle_sound_off.png", "main_toggle_sound_on.png",
                             rootPanel.get(), first + step * 2);
    musicToggle = makeSwitch("main_toggle_music_off.png", "main_toggle_music_on.png",
                             rootPanel.get(), first + step * 3);
}

// Returns the box without a position, since the caller needs its size to place it, and hands the
// label back through the reference so that the member can keep it. The text wraps 30 short of the
// box width.
std::shared_ptr<engine::Sprite> Scene_Main::makeTipBox(
    const std::string& text, std::shared_ptr<engine::LabelBMFont>& label) {
    auto box = engine::Sprite::createWithSpriteFrameName("main_notification_box.png");
    const engine::Size size = box->getContentSize();
    label = engine::LabelBMFont::create(text, GlobalVariable::getInstance()->newsFont,
                                        size.width - 30, engine::TextAlignment::Center);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(size.width / 2, size.height / 2);
    box->addChild(label);
    addChild(box);
    return box;
}

void Scene_Main::buildTips() {
    const engine::Size win = visibleSize();
    const GlobalVariable* catalogue = GlobalVariable::getInstance();
    auto tipBox = makeTipBox(catalogue->getRandomNews(), newsLabel);
    const engine::Size box = tipBox->getContentSize();
    tipBox->setPosition(box.width / 2 + 20, win.height - 20 - box.height / 2);
    // The suggestion sits one box width lower: the picture's width, not its height.
    auto suggestionBox = makeTipBox(catalogue->getRandomCanBuyShopItems(), suggestionLabel);
    suggestionBox->setPosition(tipBox->getPositionX(), tipBox->getPositionY() - box.width);

    // Created without a position, because the final one depends on the button's own height.
    shopButton = makeButton("main_button_shop.png", this, {});
    shopButton->setPosition(suggestionBox->getPositionX(), shopButton->getContentSize().height / 2);
}

void Scene_Main::buildLifeBox() {
    const engine::Size win = visibleSize();
    const GlobalVariable* catalogue = GlobalVariable::getInstance();
    const Entity_UserData* user = Entity_UserData::getInstance();
    lifeBox = engine::Sprite::createWithSpriteFrameName("main_life_box.png");
    // This x equals the target of hideLife, so the box starts out closed and showLife has the full
    // way to slide.
    lifeBox->setPosition(win.width / 2 + 200, 130);
    addChild(lifeBox);
    const float boxHeight = lifeBox->getContentSize().height;

    auto gemIcon = engine::Sprite::createWithSpriteFrameName("main_icon_gem.png");
    gemIcon->setScale(0.5f);
    gemIcon->setPosition(50, boxHeight - 40);
    lifeBox->addChild(gemIcon);
    // Counters are children of the life box and move with it. The anchor on the left edge keeps
    // the start of the text in place when a number gains a digit.
    const auto makeCounter = [&](const std::string& text, const std::string& font,
                                 engine::Vec2 at) {
        auto label = engine::LabelBMFont::create(text, font);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(at);
        lifeBox->addChild(label);
        return label;
    };
    gemLabel = makeCounter(std::to_string(user->currentGem), catalogue->gemFont,
                           gemIcon->getPosition() + engine::Vec2{30, 0});

    auto lifeIcon = engine::Sprite::createWithSpriteFrameName("main_icon_life.png");
    lifeIcon->setPosition(50, boxHeight - 80);
    lifeBox->addChild(lifeIcon);
    lifeLabel = makeCounter(std::to_string(user->life), catalogue->lifeFont,
                            lifeIcon->getPosition() + engine::Vec2{30, 0});
    lifeTimerLabel = makeCounter(kNoTimer, catalogue->lifeFont, {30, 30});

    lifeToggle = makeSwitch("main_toggle_life_off.png", "main_toggle_life_on.png", this,
                            {win.width / 2 + 50, 115});
    // Set to on because startAnim is going to open the box. If the switch reports this change, the
    // handler ignores it, as busy is still true.
    lifeToggle->setActiveIndex(1);
}

void Scene_Main::buildButtonPlate() {
    const engine::Size win = visibleSize();
    auto plate = engine::Sprite::createWithSpriteFrameName("main_button_background.png");
    const engine::Size size = plate->getContentSize();
    plate->setPosition(win.width / 2 + 163, size.height / 2);
    addChild(plate);

    aboutButton =
        makeButton("main_button_about.png", plate.get(), {size.width / 2 + 45, size.height - 65});
    kostumButton =
        makeButton("main_button_kostum.png", plate.get(), {size.width / 2 + 52, size.height - 168});
    // Placed relative to the costume button: x is size.width / 2 + 52 + 8, y is size.height - 168
    // - 105, so 273 below the plate's top.
    playButton = makeButton("main_button_play.png", plate.get(),
                            kostumButton->getPosition() + engine::Vec2{8, -105});
    setPreferredFocus(playButton);

    helpButton = makeButton("main_button_help.png", this, {});
    helpButton->setPosition(win.width - 80, helpButton->getContentSize().height / 2);
}

void Scene_Main::buildLeaderboard() {
    // The leaderboard reports through ZBR_DialogDelegate, not DialogDelegate, so its opening and
    // closing reach dialogShowed and the dialogClosed without arguments.
    leaderboard = ZBR_FacebookLeaderboard::create();
    leaderboard->dialogDelegate = asReceiver<ZBR_DialogDelegate>();
    leaderboard->addToLayer(this, kLeaderboardZ);
}

// Copies the stored settings into the switches. init calls it while busy is true, so a change
// reported from here could neither restart the music nor save the settings again.
void Scene_Main::syncSoundSwitches() {
    const Util_SoundManager* sound = Util_SoundManager::getInstance();
    musicToggle->setActiveIndex(sound->musicOn ? 1 : 0);
    soundToggle->setActiveIndex(sound->soundOn ? 1 : 0);
}

// --- Entering -----------------------------------------------------------------------------

void Scene_Main::onEnter() {
    ParentLayer::onEnter();
    // Waiting achievements come first and the bonus is not even asked for on this entry, so its
    // dialog cannot open over a screen that is being left.
    if (Entity_AllAchievement::getInstance()->isHaveNewAchivement()) {
        showAchievement();
        return;
    }
    grantDailyBonus();
}

void Scene_Main::grantDailyBonus() {
    Entity_UserData* user = Entity_UserData::getInstance();
    // An achievement the bonus reaches is announced once its dialog has closed: the toast would
    // cover the dialog's OK button.
    Entity_AllAchievement* achievements = Entity_AllAchievement::getInstance();
    // The hold must begin before bonusGem, the call that can reach an achievement. It ends in one
    // of three places: just below when there is no bonus, in dialogClosed, or in the destructor.
    achievements->holdAnnouncements();
    const int bonus = user->bonusGem();
    if (bonus < 1) {
        achievements->releaseAnnouncements(true);
        return;
    }
    // init printed the gem count before the bonus was added, so the label needs the new total.
    gemLabel->setString(std::to_string(user->currentGem));
    GlobalVariable::getInstance()->bonusToShow = bonus;
    // A dialog left from an earlier entry is taken off the layer before the pointer to it is
    // replaced; otherwise it would stay as a child that dialogClosed no longer recognises.
    if (bonusDialog) removeChild(bonusDialog.get());
    bonusDialog = Dialog_BonusGem::create(asReceiver<DialogDelegate>());
    addChild(bonusDialog, kBonusDialogZ);
    bonusDialog->showDialog();
}

// --- Panel animations ---------------------------------------------------------------------

void Scene_Main::finishAnimation(bool& shownFlag, bool shown) {
    // busy is a plain flag, not a count. startAnim runs two slides at once and the first to end
    // clears it, which works because both last kSlideSeconds. A longer slide would go on with
    // input already open.
    busy = false;
    shownFlag = shown;
}

void Scene_Main::startAnim() {
    showRoot();
    showLife();
}

// Lowers the panel's top edge to the toggle button's height while the button turns half round.
// rootShown changes only when the slide has ended, so until then busy must keep a second click
// from reading the old value.
void Scene_Main::showRoot() {
    busy = true;
    const float y = toggleButton->getPositionY();
    rootPanel->runAction(engine::sequence(
        {engine::easeBackOut(engine::moveTo(kSlideSeconds, {rootPanel->getPositionX(), y})),
         engine::callFunc([this] { finishAnimation(rootShown, true); })}));
    toggleButton->runAction(engine::easeBackOut(engine::rotateTo(kSlideSeconds, 180)));
}

// The reverse of showRoot: the panel goes back up by kRootTravel and the button turns back to 0
// degrees.
void Scene_Main::hideRoot() {
    busy = true;
    const float y = toggleButton->getPositionY() + kRootTravel;
    rootPanel->runAction(engine::sequence(
        {engine::easeBackIn(engine::moveTo(kSlideSeconds, {rootPanel->getPositionX(), y})),
         engine::callFunc([this] { finishAnimation(rootShown, false); })}));
    toggleButton->runAction(engine::easeBackIn(engine::rotateTo(kSlideSeconds, 0)));
}

void Scene_Main::showLife() {
    busy = true;
    // Only x changes. On a screen 800 wide the box goes from 600 to 350, and hideLife takes it
    // back.
    const engine::Vec2 in{visibleSize().width / 2 - 50, lifeBox->getPositionY()};
    lifeBox->runAction(
        engine::sequence({engine::easeBackOut(engine::moveTo(kSlideSeconds, in)),
                          engine::callFunc([this] { finishAnimation(lifeShown, true); })}));
}

void Scene_Main::hideLife() {
    busy = true;
    const engine::Vec2 out{visibleSize().width / 2 + 200, lifeBox->getPositionY()};
    lifeBox->runAction(
        engine::sequence({engine::easeBackIn(engine::moveTo(kSlideSeconds, out)),
                          engine::callFunc([this] { finishAnimation(lifeShown, false); })}));
}

void Scene_Main::highlightAchievementButton() {
    // The badge was built hidden. It grows to one and a half times its size and shrinks back, 0.2
    // seconds a beat, for as long as the screen lives.
    achievementBadge->setVisible(true);
    achievementBadge->runAction(engine::repeatForever(
        engine::sequence({engine::scaleTo(kBadgePulseSeconds, kBadgePulseScale),
                          engine::scaleTo(kBadgePulseSeconds, 1.0f)})));
}

// --- Buttons and switches -----------------------------------------------------------------

void Scene_Main::showAchievement() {
    Util_SceneController::getInstance()->showAchievementScene();
}

void Scene_Main::showShop() {
    Util_SceneController::getInstance()->showShopScene();
}

void Scene_Main::showSaloon() {
    Util_SceneController::getInstance()->showCollectionScene();
}

void Scene_Main::clickSpriteClicked(ClickSprite* sprite) {
    // Clicks during a slide are dropped, not queued.
    if (busy) return;
    Util_SoundManager* sound = Util_SoundManager::getInstance();
    Util_SceneController* scenes = Util_SceneController::getInstance();
    if (sprite == toggleButton.get()) {
        // The direction comes from the last finished slide.
        rootShown ? hideRoot() : showRoot();
    } else if (sprite == helpButton.get()) {
        Util_Dialog::showAllTutorial(this, asReceiver<DialogDelegate>());
    } else if (sprite == playButton.get()) {
        Entity_UserData::getInstance()->startClicked();
        sound->playClick();
        // Set before the scene change, so that the level selection can already find it.
        GlobalVariable::getInstance()->startFromMap = true;
        scenes->showLevelSelectionScene();
    } else if (sprite == achievementButton.get()) {
        sound->playClick();
        showAchievement();
    } else if (sprite == kostumButton.get()) {
        sound->playClick();
        showSaloon();
    } else if (sprite == shopButton.get()) {
        sound->playClick();
        showShop();
    } else if (sprite == facebookButton.get()) {
        sound->playClick();
        openPage(bridge::endpoints::kStudioFacebookPage);
    } else if (sprite == twitterButton.get()) {
        sound->playClick();
        openPage(bridge::endpoints::kStudioTwitterPage);
    } else if (sprite == aboutButton.get()) {
        sound->playClick();
        scenes->showAboutScene();
    }
}

void Scene_Main::toggleSpriteValueChange(ToggleSprite* toggle, int activeIndex) {
    // This also covers the start, when the switches are given their first positions.
    if (busy) return;
    Util_SoundManager* sound = Util_SoundManager::getInstance();
    if (toggle == lifeToggle.get()) {
        // The switch's own index decides the direction here; lifeShown is not consulted.
        activeIndex == 1 ? showLife() : hideLife();
    } else if (toggle == musicToggle.get()) {
        if (activeIndex == 1) {
            // The flag goes up before playback starts and, in the other branch, comes down after
            // the stop, so both sound calls run with musicOn true. Keep that order when changing
            // either branch.
            sound->musicOn = true;
            sound->playBackgroundMain();
        } else {
            sound->stopAllMusic();
            sound->musicOn = false;
        }
        sound->save();
    } else if (toggle == soundToggle.get()) {
        sound->soundOn = activeIndex != 0;
        sound->save();
    }
}

// --- Lives --------------------------------------------------------------------------------

void Scene_Main::update(float) {
    refreshLifeCounter();
}

// Runs once a second while lives are missing. The tick that brings the last life back shows a zero
// time; the tick after it finds the lives full, puts "--:--" in the label and removes the timer.
void Scene_Main::refreshLifeCounter() {
    Entity_UserData* user = Entity_UserData::getInstance();
    if (user->life >= Entity_UserData::kMaxLife) {
        lifeTimerLabel->setString(kNoTimer);
        unschedule(kLifeTimerKey);
        return;
    }
    // Regeneration is brought up to date before the label and the remaining time are read, or both
    // would lag one tick behind.
    user->updateLifeRegen();
    lifeLabel->setString(std::to_string(user->life));
    // Once the last life is back there is nothing left to wait for; the record keeps a
    // left-over time then.
    const bool full = user->life >= Entity_UserData::kMaxLife;
    lifeTimerLabel->setString(Function::hourFormat(full ? 0 : user->lifeTiming));
}

// --- Back key and dialogs -----------------------------------------------------------------

void Scene_Main::keyBackClicked() {
    // The dialog on screen keeps the key to itself; without this a second press would ask for the
    // rating again or quit behind it.
    if (dialogShowing) return;
    // The leaderboard panel has the back key while it is open or sliding.
    if (leaderboard && (leaderboard->getIsOpen() || leaderboard->getIsBusy())) return;
    // Quits at once if the player declined to be asked again or has pressed start fewer than
    // twice: a count of 1 ends the program, a count of 2 brings the question.
    if (GlobalVariable::getInstance()->dontRate ||
        Entity_UserData::getInstance()->startButtonPressedCount < 2) {
        engine::Director::instance().end();
        return;
    }
    askForRating();
}

void Scene_Main::askForRating() {
    // Marks the next answer as the rating's. It is set before the dialog is shown, so the mark is
    // in place whenever the answer comes.
    ratePending = true;
    Util_Dialog::showConfirmationDialog(this, kRateMessage, true, kRateCheckText,
                                        asReceiver<DialogDelegate>());
}

// Writes the choice twice: to the stored settings for later runs, and to GlobalVariable, which
// keyBackClicked reads in this one. The flush comes at once because dialogClosed may end the
// program right after.
void Scene_Main::rememberDontRate() {
    auto& settings = engine::Director::instance().userDefault();
    settings.setBoolForKey(kDontRateKey, true);
    settings.flush();
    GlobalVariable::getInstance()->dontRate = true;
}

void Scene_Main::dialogShow(engine::Layer*) {
    dialogShowing = true;
    setTouchEnabled(false);
}

// The bonus, help and rating dialogs all report here. The bonus dialog is known by its pointer and
// the rating by ratePending; a help dialog matches neither and only gives the touches back.
void Scene_Main::dialogClosed(engine::Layer* dialog, int result,
                              std::shared_ptr<engine::Value> extra) {
    dialogShowing = false;
    setTouchEnabled(true);
    if (bonusDialog && dialog == bonusDialog.get()) {
        removeChild(bonusDialog.get());
        bonusDialog.reset();
        // Released only now that the dialog is off the layer, so the announcement has a clear
        // screen.
        Entity_AllAchievement::getInstance()->releaseAnnouncements(true);
        return;
    }
    if (!ratePending) return;
    // Cleared before the answer is handled, so that a later dialog's result cannot be taken for a
    // rating answer.
    ratePending = false;
    if (result == 1) {
        openPage(bridge::endpoints::kStorePage);
        rememberDontRate();
    }
    // An extra value of 1 stores the choice whatever the button was. It has to come before the
    // quit below, or refusing with that value set would bring the question back next time.
    if (extra && extra->asInt() == 1) rememberDontRate();
    // Result 0 completes the quit that the back key began. With result 1 the program keeps running
    // after the store page is requested.
    if (result == 0) engine::Director::instance().end();
}

void Scene_Main::dialogShowed() {
    setTouchEnabled(false);
    // With the keypad off here, the back key cannot reach keyBackClicked.
    setKeypadEnabled(false);
}

void Scene_Main::dialogClosed() {
    // A dialog of this screen that is still open keeps the screen's touches off.
    setTouchEnabled(!dialogShowing);
    // The key can come back even while a dialog of this screen is open, because keyBackClicked
    // checks dialogShowing itself.
    setKeypadEnabled(true);
}
