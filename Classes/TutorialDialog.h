#pragma once
// A darkened full-screen overlay showing tutorial pictures one after another. Each picture opens
// sideways from a vertical line, stays until a tap, and folds away again; after the last one the
// overlay removes itself and reports result 0. Taps while a picture moves are ignored, so a
// double tap advances one page. When skippable, the skip button and the back key close it after
// the current picture.
#include <memory>
#include <string>
#include <vector>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "ParentLayer.h"
#include "engine/Sprite.h"

class TutorialDialog : public ParentLayer, public ClickSpriteDelegate {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr float kTurnSeconds = 0.3f;

    /// The only way to make one: the skip button is wired to the dialog once it is owned.
    static std::shared_ptr<TutorialDialog> create(std::weak_ptr<DialogDelegate> delegate);
    explicit TutorialDialog(ConstructionKey);

    /// "marble/tutorial/tutorial_<page>.png"
    static std::string pictureFileFor(int page);

    void showDialog(std::vector<int> pageList, bool skippable);
    /// Opens the picture at `pageIndex`, or closes the overlay when none is left.
    void showTutorial();
    /// Folds the current picture away and moves on.
    void hideTutorial();
    void hideDialog();

    void onTouchesEnded(const engine::Touches& touches) override;
    void clickSpriteClicked(ClickSprite* sprite) override;
    void keyBackClicked() override;
    /// A tap anywhere turns the page: the page itself is a place to press.
    void addFocusTargets(std::vector<FocusTarget>& targets) override;

    bool animating() const { return isAnimating; }
    bool skippable() const { return isSkippable; }
    const std::vector<int>& getPages() const { return pages; }
    int getPageIndex() const { return pageIndex; }
    /// The picture on screen, or null between pictures.
    engine::Sprite* getPageSprite() const { return pageSprite.get(); }
    ClickSprite* getSkipButton() const { return skipButton.get(); }

    /// Not owned; see DialogDelegate.h.
    std::weak_ptr<DialogDelegate> delegate;

private:
    void skip();
    void pictureFolded(engine::Node& picture);

    std::shared_ptr<ClickSprite> skipButton;
    std::vector<int> pages;
    int pageIndex = 0;
    std::shared_ptr<engine::Sprite> pageSprite;
    std::string pageFile;
    bool isAnimating = false;
    bool isSkippable = false;
};
