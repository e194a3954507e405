/*
 * Runs a chain of opening, waiting and folding that is driven by action callbacks. showTutorial
 * opens the picture at pageIndex, a tap reaches hideTutorial, which advances the index and starts
 * the fold, and pictureFolded calls showTutorial again. Once the index lies outside the page list,
 * hideDialog ends the chain. isAnimating shuts out taps while a picture moves, but not the back
 * key, so skip has to cope with a fold already under way.
 */
#include "TutorialDialog.h"

#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/TextureCache.h"

namespace {
constexpr engine::Color4B kBackdrop{0, 0, 0, 150};
constexpr float kSkipInsetX = 100;
constexpr float kSkipY = 80;
// Above the pictures, which arrive later and would otherwise cover it.
constexpr int kSkipZOrder = 1;
// The opening is cut short when a fold starts, so that its end cannot clear the busy flag
// halfway through the fold.
constexpr int kOpeningTag = 1;
}  // namespace

std::shared_ptr<TutorialDialog> TutorialDialog::create(std::weak_ptr<DialogDelegate> delegate) {
    auto dialog = std::make_shared<TutorialDialog>(ConstructionKey{});
    dialog->delegate = std::move(delegate);
    dialog->skipButton->delegate = dialog->asReceiver<ClickSpriteDelegate>();
    return dialog;
}

TutorialDialog::TutorialDialog(ConstructionKey) {
    const engine::Size win = engine::Director::instance().getWinSize();
    addChild(engine::LayerColor::create(kBackdrop));

    skipButton = ClickSprite::create("marble/tutorial/tutorial_skip.png");
    skipButton->setPosition(win.width - kSkipInsetX, kSkipY);
    addChild(skipButton, kSkipZOrder);
    addClickedSprite(skipButton, false);

    setKeypadEnabled(true);
}

std::string TutorialDialog::pictureFileFor(int page) {
    return "marble/tutorial/tutorial_" + std::to_string(page) + ".png";
}

// The caller must hold a shared_ptr to the dialog during this call. An empty list makes
// showTutorial close the dialog at once, and members are still written after that. The delegate's
// dialogShow runs before the new pages are stored, so it can't read them yet.
void TutorialDialog::showDialog(std::vector<int> pageList, bool skippable) {
    setVisible(true);
    if (auto receiver = delegate.lock()) receiver->dialogShow(this);
    pages = std::move(pageList);
    pageIndex = 0;
    showTutorial();
    isSkippable = skippable;
    skipButton->setVisible(skippable);
}

void TutorialDialog::showTutorial() {
    // Set before the range check, so a dialog that closes here goes on ignoring taps.
    isAnimating = true;
    if (pageIndex < 0 || static_cast<size_t>(pageIndex) >= pages.size()) {
        hideDialog();
        return;
    }
    const engine::Size win = engine::Director::instance().getWinSize();
    pageFile = pictureFileFor(pages[static_cast<size_t>(pageIndex)]);
    pageSprite = engine::Sprite::create(pageFile);
    pageSprite->setPosition(win.width * 0.5f, win.height * 0.5f);
    pageSprite->setScaleX(0);
    addChild(pageSprite);

    // The callback uses a raw this, which is valid only while the weak pointer still locks.
    std::weak_ptr<Node> weakSelf = weak_from_this();
    auto opening = engine::sequence({
        engine::scaleTo(kTurnSeconds, 1, 1),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) isAnimating = false;
        }),
    });
    opening->setTag(kOpeningTag);
    pageSprite->runAction(opening);
}

void TutorialDialog::hideTutorial() {
    if (!pageSprite) return;
    // The picture keeps its own reference to the image while it folds away.
    engine::Director::instance().textureCache().removeTextureForKey(pageFile);
    // The index moves on before the fold ends, and the callback opens whatever it then names. With
    // pages {14, 8}, the first tap makes it 1 and page 8 opens; the second makes it 2, which
    // equals the size, and the dialog closes.
    ++pageIndex;
    isAnimating = true;
    pageSprite->stopActionByTag(kOpeningTag);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    pageSprite->runAction(engine::sequence({
        engine::scaleTo(kTurnSeconds, 0, 1),
        engine::callFuncN([this, weakSelf](engine::Node& picture) {
            if (weakSelf.lock()) pictureFolded(picture);
        }),
    }));
}

void TutorialDialog::pictureFolded(engine::Node& picture) {
    // Removal with clean-up also stops a second fold a quick skip may have started on it.
    picture.removeFromParent(true);
    // Cleared before showTutorial, so that after the last page hideTutorial finds no picture and
    // returns early.
    if (pageSprite.get() == &picture) pageSprite.reset();
    showTutorial();
}

void TutorialDialog::hideDialog() {
    // Removal may release the last owner, yet delegate and this are still needed for the closing
    // report.
    std::shared_ptr<Node> keepAlive = self();
    setVisible(false);
    removeFromParent(true);
    if (auto receiver = delegate.lock()) receiver->dialogClosed(this, 0, nullptr);
}

void TutorialDialog::onTouchesEnded(const engine::Touches& touches) {
    if (isAnimating) return;
    // Holds the dialog in case the base handler leads to its last owner letting go, since
    // hideTutorial runs on it afterwards.
    std::shared_ptr<Node> keepAlive = self();
    ParentLayer::onTouchesEnded(touches);
    hideTutorial();
}

void TutorialDialog::addFocusTargets(std::vector<FocusTarget>& targets) {
    if (pageSprite && pageSprite->isVisible() && isVisible())
        targets.push_back(
            {pageSprite,
             pageSprite->convertToWorldSpace(
                 {pageSprite->getContentSize().width / 2, pageSprite->getContentSize().height / 2}),
             true});
    ParentLayer::addFocusTargets(targets);
}

void TutorialDialog::clickSpriteClicked(ClickSprite* sprite) {
    if (sprite != skipButton.get()) return;
    Util_SoundManager::getInstance()->playClick();
    skip();
}

void TutorialDialog::keyBackClicked() {
    skip();
}

void TutorialDialog::skip() {
    // The back key comes through here too, so it does nothing on a dialog that isn't skippable.
    if (!isSkippable) return;
    // Jumps to the last index so that hideTutorial's increment lands past the end: five pages give
    // 4, then 5. Repeating it during a fold gives the same result.
    pageIndex = static_cast<int>(pages.size()) - 1;
    hideTutorial();
}
