/*
 * Presents a won level as a chain of animations and then takes the player's choice. showDialog
 * resets everything and zooms the box in, showTitle follows and starts the score counter, and
 * dropStar calls itself through its callbacks until the earned stars have landed, which opens the
 * input. Quit, retry and next pass through closeDialog to finishClosing and the delegate. The two
 * share buttons go to the host application instead, and its answer arrives in socialSuccessed or
 * socialFailed while the dialog stays open. The result field remembers the last choice for both
 * routes.
 */
#include "Dialog_GameplaySuccess.h"

#include <algorithm>

#include "Entity_UserData.h"
#include "Function.h"
#include "GlobalVariable.h"
#include "Util_Dialog.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "bridge/Endpoints.h"
#include "bridge/HostApplication.h"
#include "engine/Actions.h"
#include "engine/Director.h"

namespace {
constexpr engine::Color4B kBackdrop{0, 0, 0, 150};
constexpr engine::Color4B kLoadingBackdrop{0, 0, 0, 200};
constexpr float kTitleInsetY = 60;
constexpr float kStarFrameRaise = 60;
constexpr float kScoreBelowFrame = 60;
constexpr float kShareOffsetX = 120;
constexpr float kShareBelowFrame = 150;
constexpr float kShopLeftOfCentre = 200;
constexpr float kButtonSpacing = 150;
constexpr float kButtonY = 20;
constexpr float kStarInsetX = 35;
constexpr float kStarLowY = 30;
constexpr float kStarTopInset = 35;
constexpr float kLoadingLabelY = 50;
constexpr float kZoomScale = 5;
constexpr float kBoxZoomSeconds = 0.5f;
constexpr float kTitleZoomSeconds = 0.3f;
constexpr float kStarLandSeconds = 0.2f;
constexpr float kStarStartRotation = 180;
constexpr float kCloseSeconds = 0.2f;
constexpr float kClosedBoxY = 1000;
constexpr int kLandingCoin = 5;
constexpr float kToastSeconds = 2;
constexpr int kGreenGem = 0;
const std::string kGameName = "Quorbly";
// One key for starting and stopping the counter; showDialog, updateRunningScore and finishClosing
// each stop it by this name.
const std::string kRunningScoreKey = "runningScore";

engine::Vec2 screenCentre() {
    const engine::Size win = engine::Director::instance().getWinSize();
    return {win.width * 0.5f, win.height * 0.5f};
}
}  // namespace

std::shared_ptr<Dialog_GameplaySuccess> Dialog_GameplaySuccess::create(
    std::weak_ptr<DialogDelegate> delegate) {
    auto dialog = std::make_shared<Dialog_GameplaySuccess>(ConstructionKey{});
    dialog->delegate = std::move(delegate);
    // The buttons receive handles to the dialog, which exist only after make_shared has given it
    // an owner.
    dialog->wireWidgets();
    return dialog;
}

Dialog_GameplaySuccess::Dialog_GameplaySuccess(ConstructionKey) {
    addChild(engine::LayerColor::create(kBackdrop));

    winParticle = engine::ParticleSystem::create("particle/winstar.plist");
    winParticle->setPosition(screenCentre());
    // Stopped and hidden until showTitle restarts it, so nothing plays behind a dialog that is not
    // on screen.
    winParticle->stopSystem();
    winParticle->setVisible(false);
    addChild(winParticle);

    // buildStars hangs its sprites on starFrame, which buildBox creates, so these two calls cannot
    // change places.
    buildBox();
    buildStars();
    buildLoadingCover();
    setKeypadEnabled(true);
    setVisible(false);
}

void Dialog_GameplaySuccess::buildBox() {
    box = engine::Sprite::createWithSpriteFrameName("box_dialog.png");
    box->setPosition(screenCentre());
    box->setVisible(false);
    addChild(box);
    const engine::Size boxSize = box->getContentSize();

    title = engine::Sprite::createWithSpriteFrameName("text_success.png");
    title->setPosition(boxSize.width * 0.5f, boxSize.height - kTitleInsetY);
    box->addChild(title);

    starFrame = engine::Sprite::createWithSpriteFrameName("star_frame.png");
    starFrame->setPosition(title->getPositionX(), boxSize.height * 0.5f + kStarFrameRaise);
    box->addChild(starFrame, 1);
    const engine::Vec2 frameAt = starFrame->getPosition();

    scoreLabel = engine::LabelBMFont::create("", GlobalVariable::getInstance()->scoreFont);
    scoreLabel->setPosition(boxSize.width * 0.5f, frameAt.y - kScoreBelowFrame);
    box->addChild(scoreLabel);

    const float shareY = frameAt.y - kShareBelowFrame;
    facebookButton = addButton("button_facebook.png", {frameAt.x - kShareOffsetX, shareY});
    twitterButton = addButton("button_twitter.png", {frameAt.x + kShareOffsetX, shareY});
    // The row starts 200 left of the centre and advances by 150. In a box 600 wide, shop, quit,
    // retry and next stand at 100, 250, 400 and 550.
    const float shopX = boxSize.width * 0.5f - kShopLeftOfCentre;
    shopButton = addButton("button_shop.png", {shopX, kButtonY});
    quitButton = addButton("button_quit.png", {shopX + kButtonSpacing, kButtonY});
    retryButton = addButton("button_retry.png", {shopX + 2 * kButtonSpacing, kButtonY});
    nextButton = addButton("button_next.png", {shopX + 3 * kButtonSpacing, kButtonY});
    setPreferredFocus(nextButton);
}

std::shared_ptr<ClickSprite> Dialog_GameplaySuccess::addButton(const std::string& frame,
                                                               engine::Vec2 position) {
    auto button = ClickSprite::createWithSpriteFrameName(frame);
    button->setPosition(position);
    box->addChild(button);
    // Registration also matters for wiring: wireWidgets goes through clickSpriteList and names no
    // button itself.
    addClickedSprite(button, false);
    return button;
}

void Dialog_GameplaySuccess::buildStars() {
    const engine::Size frame = starFrame->getContentSize();
    // Left, middle and right, in the order in which the stars drop. The positions are relative to
    // the frame: at 300 by 150 they are (35, 30), (150, 115) and (265, 30), with the middle star
    // raised.
    const std::array<engine::Vec2, 3> places{{
        {kStarInsetX, kStarLowY},
        {frame.width * 0.5f, frame.height - kStarTopInset},
        {frame.width - kStarInsetX, kStarLowY},
    }};
    for (size_t i = 0; i < places.size(); ++i) {
        stars[i] = engine::Sprite::createWithSpriteFrameName("star_sine.png");
        stars[i]->setPosition(places[i]);
        stars[i]->setVisible(false);
        starFrame->addChild(stars[i]);

        // Each star has its own burst at the same place and index, so dropStar can find the one
        // belonging to the star that has just landed.
        starParticles[i] = engine::ParticleSystem::create("particle/start.plist");
        starParticles[i]->setPosition(places[i]);
        starParticles[i]->stopSystem();
        starParticles[i]->setVisible(false);
        starFrame->addChild(starParticles[i]);
    }
}

void Dialog_GameplaySuccess::buildLoadingCover() {
    const engine::Size win = engine::Director::instance().getWinSize();
    loadingCover = engine::LayerColor::create(kLoadingBackdrop);
    loadingCover->setVisible(false);
    auto loadingLabel =
        engine::LabelBMFont::create("loading", GlobalVariable::getInstance()->newsFont);
    loadingLabel->setPosition(win.width * 0.5f, kLoadingLabelY);
    loadingCover->addChild(loadingLabel);
    // The higher order puts the cover above the box, which was added with the default order.
    addChild(loadingCover, 1);
}

void Dialog_GameplaySuccess::wireWidgets() {
    for (const auto& button : clickSpriteList) button->delegate = asReceiver<ClickSpriteDelegate>();
}

void Dialog_GameplaySuccess::showDialog(const Entity_UserLevel& level) {
    // A successful share hides its button. A new result makes both available again, because the
    // same dialog can be shown for several levels.
    facebookButton->setVisible(true);
    twitterButton->setVisible(true);
    levelIndex = level.n;
    // dropStar uses this count to index the star arrays, so it has to stay between 0 and 3: a
    // stored 5 becomes 3, and -1 becomes 0.
    starsToShow = std::clamp(level.s, 0, static_cast<int>(stars.size()));
    targetScore = level.sc;
    runningScore = 0;
    starsDropped = 0;
    scoreLabel->setString("");
    // A counter still running from an earlier showing would otherwise count towards the new score
    // before the title appears.
    unschedule(kRunningScoreKey);
    setLoadingCoverShown(false);

    setVisible(true);
    box->stopAllActions();
    // closeDialog leaves the box at height 1000, so it is centred again before the zoom.
    box->setPosition(screenCentre());
    // Set before the delegate is told and cleared by dropStar after the last star, so the buttons
    // stay dead during the whole presentation.
    busy = true;
    shown = false;
    if (auto receiver = delegate.lock()) receiver->dialogShow(this);

    title->setVisible(false);
    for (size_t i = 0; i < stars.size(); ++i) {
        stars[i]->setVisible(false);
        starParticles[i]->stopSystem();
        starParticles[i]->setVisible(false);
    }
    box->setScale(kZoomScale);
    box->setVisible(true);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    box->runAction(engine::sequence({
        engine::scaleTo(kBoxZoomSeconds, 1),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) showTitle();
        }),
    }));
}

void Dialog_GameplaySuccess::showTitle() {
    winParticle->setVisible(true);
    winParticle->resetSystem();
    title->setScale(kZoomScale);
    title->setVisible(true);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    title->runAction(engine::sequence({
        engine::scaleTo(kTitleZoomSeconds, 1),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) dropStar(0);
        }),
    }));
    // The counter runs beside the falling stars and does not hold up the input; the player may
    // leave before it has reached the score.
    schedule(kRunningScoreKey, [this](float) { updateRunningScore(); });
}

void Dialog_GameplaySuccess::updateRunningScore() {
    // The check comes before the step, so the counter stops one call after the final value was
    // shown. A score of 0 stops it at the first call and leaves the label empty.
    if (runningScore == targetScore) {
        unschedule(kRunningScoreKey);
        return;
    }
    // The last step is cut to fit. If the step were 100 and the score 250, the label would read
    // 100, 200 and 250.
    runningScore = std::min(runningScore + kScoreStep, targetScore);
    scoreLabel->setString(Function::toString(runningScore));
}

// The argument is the number of stars already down. With 2 stars earned, call 0 starts the first
// star, call 1 fires its burst and starts the second, and call 2 fires the second burst and opens
// the input.
void Dialog_GameplaySuccess::dropStar(int dropped) {
    starsDropped = dropped;
    if (dropped > 0) {
        engine::ParticleSystem& landed = *starParticles[dropped - 1];
        landed.setVisible(true);
        landed.resetSystem();
        Util_SoundManager::getInstance()->playCoin(kLandingCoin);
    }
    // Without any stars this holds in the first call, so the buttons open as soon as the title has
    // landed. With three stars they open after 0.5 + 0.3 + 3 * 0.2 = 1.4 s.
    if (dropped >= starsToShow) {
        busy = false;
        shown = true;
        return;
    }
    engine::Sprite& star = *stars[dropped];
    star.setScale(kZoomScale);
    star.setRotation(kStarStartRotation);
    star.setVisible(true);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    // Scaling and turning run together for 0.2 s, and the callback follows when both are done, so
    // the stars fall one after another.
    star.runAction(engine::sequence({
        engine::spawn(
            {engine::scaleTo(kStarLandSeconds, 1), engine::rotateTo(kStarLandSeconds, 0)}),
        engine::callFunc([this, weakSelf, dropped] {
            if (weakSelf.lock()) dropStar(dropped + 1);
        }),
    }));
}

void Dialog_GameplaySuccess::clickSpriteClicked(ClickSprite* sprite) {
    if (busy || !isVisible()) return;
    if (sprite == shopButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        result = kResultShop;
        // Opening the shop neither hides the dialog nor reports to the delegate.
        Util_SceneController::getInstance()->showShopSceneFromGameplay();
    } else if (sprite == quitButton.get() || sprite == retryButton.get() ||
               sprite == nextButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        result = sprite == quitButton.get()    ? kResultQuit
                 : sprite == retryButton.get() ? kResultRetry
                                               : kResultNext;
        closeDialog();
    } else if (sprite == facebookButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        // The cover must go up before the request: without a host, shareToFacebook fails within
        // the same call and takes the cover down again. In the opposite order it would stay and
        // block all input.
        setLoadingCoverShown(true);
        result = kResultFacebook;
        shareToFacebook();
    } else if (sprite == twitterButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        // Stored before the request, since socialSuccessed reads it to decide which button to
        // hide.
        result = kResultTwitter;
        shareToTwitter();
    }
}

void Dialog_GameplaySuccess::keyBackClicked() {
    // The back key counts as quit once the last star has landed; before that, and while the box
    // leaves, it is ignored.
    if (!shown || busy || !isVisible()) return;
    result = kResultQuit;
    closeDialog();
}

void Dialog_GameplaySuccess::closeDialog() {
    winParticle->setVisible(false);
    busy = true;
    shown = false;
    std::weak_ptr<Node> weakSelf = weak_from_this();
    box->runAction(engine::sequence({
        engine::moveTo(kCloseSeconds, {box->getPositionX(), kClosedBoxY}),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) finishClosing();
        }),
    }));
}

void Dialog_GameplaySuccess::finishClosing() {
    // The delegate may give up the dialog inside dialogClosed, so it is held until the method
    // returns.
    std::shared_ptr<Node> keepAlive = self();
    busy = false;
    // The player may have left before the counter reached the score, and it would go on ticking on
    // the hidden dialog.
    unschedule(kRunningScoreKey);
    // Hidden before the owner hears of it, so that it may show the dialog again at once.
    setVisible(false);
    if (auto receiver = delegate.lock()) receiver->dialogClosed(this, result, nullptr);
}

// Cover, touch and keypad change together, so neither a button nor the back key can close the
// dialog while a share is pending. Each way a share can end has to call this with false.
void Dialog_GameplaySuccess::setLoadingCoverShown(bool coverShown) {
    loadingCover->setVisible(coverShown);
    setTouchEnabled(!coverShown);
    setKeypadEnabled(!coverShown);
}

std::string Dialog_GameplaySuccess::shareMessage() const {
    // The index counts from 0 and the text from 1, so index 4 reads "(5-60)". The closing "
    // stars." is relied on by twitterText, which replaces exactly that ending.
    return "Horay! Finally, finished " + GlobalVariable::getInstance()->getCurrentStageName() +
           " level (" + Function::toString(levelIndex + 1) + "-" + Function::toString(60) + ") " +
           " and got " + Function::toString(starsToShow) + " stars.";
}

std::string Dialog_GameplaySuccess::sharePicture() const {
    const auto& character = Entity_UserData::getInstance()->activeCharacter;
    // Without an active character the address ends after the image folder.
    const std::string pattern = character ? character->getUrlPattern() : std::string();
    return bridge::endpoints::value(bridge::endpoints::kPictureService) + "vorpelin/image/" +
           pattern;
}

std::string Dialog_GameplaySuccess::twitterText() const {
    std::string message = shareMessage();
    const std::string ending = " stars.";
    // Adds a space after the full stop, so that the picture address does not run into the
    // sentence. The subtraction needs a message at least as long as the ending, which shareMessage
    // guarantees; a shorter one would wrap round and make replace throw.
    message.replace(message.size() - ending.size(), ending.size(), " stars. ");
    return message + sharePicture() + " " + bridge::endpoints::value(bridge::endpoints::kShareLink);
}

void Dialog_GameplaySuccess::shareToFacebook() {
    HostApplication* host = HostApplication::shared();
    if (!host) {
        // A missing host takes the same route as a refused share, so the cover comes down and the
        // player sees the failure message.
        socialFailed("", 0);
        return;
    }
    host->shareToFacebook(
        shareMessage(), kGameName, "Let's play " + kGameName + " on " + "Android" + " now !",
        "Fun game on multiplatform devices. Save your brothers from trap !",
        bridge::endpoints::value(bridge::endpoints::kShareLink), sharePicture(), this);
}

void Dialog_GameplaySuccess::shareToTwitter() {
    HostApplication* host = HostApplication::shared();
    if (!host) {
        socialFailed("", 0);
        return;
    }
    // The dialog passes itself as the receiver, so the outcome comes back through the same two
    // methods as for Facebook.
    host->shareToTwitter(twitterText(), this);
}

void Dialog_GameplaySuccess::socialSuccessed(const std::string& /*message*/, int /*number*/) {
    Entity_UserData* record = Entity_UserData::getInstance();
    record->gotGem(kGreenGem, kShareRewardGems);
    record->share();
    // Only the button of the network just used disappears, so the reward can be earned once per
    // network and showing, while the other button stays.
    if (result == kResultFacebook) facebookButton->setVisible(false);
    if (result == kResultTwitter) twitterButton->setVisible(false);
    Util_Dialog::showToast("Share Succeeded", kToastSeconds);
    setLoadingCoverShown(false);
}

void Dialog_GameplaySuccess::socialFailed(const std::string& /*message*/, int /*number*/) {
    // No reward is given and the button stays visible, so the player can try again.
    setLoadingCoverShown(false);
    Util_Dialog::showToast("Share Failed", kToastSeconds);
}
