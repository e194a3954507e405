/*
 * Runs loading as a chain: setDelegate resets the index, loadTextures takes one step, and the end
 * of that step calls loadTextures again until both files and bar pieces have run out. A step with
 * a file waits for the texture cache, one without waits for a short delay. The last step tells the
 * delegate, if it still exists. The tutorial picture runs beside this chain and shares no state
 * with it; each turn drops the old picture's texture before showing the next.
 */
#include "Scene_Loading.h"

#include <algorithm>

#include "Function.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {
constexpr float kBarY = 80;
constexpr float kEmptyPieceSeconds = 0.1f;
constexpr int kTutorialPictures = 9;

std::string barPieceFrame(int index) {
    return "loading_" + std::to_string(index + 1) + ".png";
}
}  // namespace

std::shared_ptr<Scene_Loading> Scene_Loading::create() {
    std::shared_ptr<Scene_Loading> layer(new Scene_Loading());
    layer->init();
    return layer;
}

engine::ScenePtr Scene_Loading::scene(std::weak_ptr<LoadingDelegate> delegate,
                                      std::vector<std::string> files) {
    auto scene = engine::Scene::create();
    auto layer = create();
    scene->addChild(layer);
    layer->setDelegate(std::move(delegate), std::move(files));
    return scene;
}

Scene_Loading::~Scene_Loading() {
    // The name is empty only if init never got as far as a picture; otherwise the texture on show
    // leaves the cache with the screen.
    if (tutorialFile_.empty()) return;
    engine::Director::instance().textureCache().removeTextureForKey(tutorialFile_);
}

void Scene_Loading::init() {
    auto& director = engine::Director::instance();
    director.purgeCachedData();
    director.spriteFrameCache().addSpriteFramesWithFile("scene/loadingscene.plist");

    const engine::Size win = director.getWinSize();
    const engine::Vec2 barPosition(win.width / 2, kBarY);
    auto box = engine::Sprite::createWithSpriteFrameName("loading_box.png");
    box->setPosition(barPosition);
    addChild(box);
    for (int i = 0; i < kBarPieces; ++i) {
        auto piece = engine::Sprite::createWithSpriteFrameName(barPieceFrame(i));
        piece->setPosition(barPosition);
        // Pieces share one position, so what sets them apart lies in their frames.
        piece->setVisible(false);
        addChild(piece);
        barPieces_.push_back(piece);
    }
    auto side = engine::Sprite::createWithSpriteFrameName("loading_side.png");
    side->setPosition(barPosition);
    addChild(side);

    addTutorialPicture();
}

void Scene_Loading::addTutorialPicture() {
    // Function::random discards one draw before the one it uses. Its largest draw rounds up to
    // the upper bound in single precision, and there is no picture past the ninth.
    showTutorialPicture(std::min(Function::random(1, kTutorialPictures + 1), kTutorialPictures));
}

void Scene_Loading::showTutorialPicture(int number) {
    tutorialNumber_ = number;
    tutorialFile_ = "marble/tutorial/tutorial_" + std::to_string(tutorialNumber_) + ".png";
    tutorial_ = engine::Sprite::create(tutorialFile_);
    const engine::Size win = engine::Director::instance().getWinSize();
    tutorial_->setPosition(win.width / 2, win.height / 2);
    addChild(tutorial_);
}

void Scene_Loading::onTouchesEnded(const engine::Touches& touches) {
    ParentLayer::onTouchesEnded(touches);
    showNextTutorialPicture();
}

void Scene_Loading::showNextTutorialPicture() {
    tutorial_->removeFromParent();
    // This needs the old key, which showTutorialPicture overwrites.
    engine::Director::instance().textureCache().removeTextureForKey(tutorialFile_);
    // Wraps round: picture 4 gives 4 % 9 + 1 = 5, picture 9 gives 9 % 9 + 1 = 1.
    showTutorialPicture(tutorialNumber_ % kTutorialPictures + 1);
}

void Scene_Loading::setDelegate(std::weak_ptr<LoadingDelegate> delegate,
                                std::vector<std::string> files) {
    delegate_ = std::move(delegate);
    files_ = std::move(files);
    // One before the first file, since loadTextures increments before it reads.
    loadIndex_ = -1;
    loadTextures();
}

// With 2 files, indexes 0 and 1 load and show a piece, 2 to 4 only show a piece for 0.1 seconds
// each, and 5 finishes. With 7 files, indexes 4 to 6 all show the fifth piece and 7 finishes.
void Scene_Loading::loadTextures() {
    ++loadIndex_;
    // A load can complete after the screen has gone, so the callback checks a weak pointer before
    // it uses this.
    std::weak_ptr<Node> weakSelf = weak_from_this();
    auto next = [this, weakSelf] {
        if (weakSelf.lock()) loadTextures();
    };
    if (loadIndex_ < static_cast<int>(files_.size())) {
        showBarPiece(std::min(loadIndex_, kBarPieces - 1));
        engine::Director::instance().textureCache().addImageAsync(
            files_[static_cast<size_t>(loadIndex_)], [next](engine::TexturePtr) { next(); });
    } else if (loadIndex_ < kBarPieces) {
        showBarPiece(loadIndex_);
        runAction(
            engine::sequence({engine::delayTime(kEmptyPieceSeconds), engine::callFunc(next)}));
    } else if (auto delegate = delegate_.lock()) {
        delegate->loadingFinish();
    }
}

bool Scene_Loading::isBarPieceShown(int piece) const {
    // Pieces count from 1 here but from 0 in the vector.
    if (piece < 1 || piece > kBarPieces) return false;
    return barPieces_[static_cast<size_t>(piece - 1)]->isVisible();
}

void Scene_Loading::showBarPiece(int index) {
    barPieces_[static_cast<size_t>(index)]->setVisible(true);
}
