#pragma once
// The revive challenge: a black pit silhouette shrinks from full size to nothing in two seconds
// over a still one of a random smaller size; the player touches when both are about the same
// size. Three hits in a row win, one miss loses. Only the outcome is reported.
#include <deque>
#include <functional>
#include <memory>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "ParentLayer.h"
#include "PatternDelegate.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

class ReviveReflex : public ParentLayer, public ClickSpriteDelegate {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr int kTurnsToWin = 3;
    static constexpr float kShrinkSeconds = 2.0f;
    static constexpr float kTolerance = 0.2f;

    static std::shared_ptr<ReviveReflex> create(std::weak_ptr<PatternDelegate> delegate);
    explicit ReviveReflex(ConstructionKey);

    /// Starts over: "ready" fades in and out, then the first turn begins.
    void showReady();
    /// One turn, or the win once three turns were hit.
    void startRevive();
    /// The miss: "bad" is shown, then the challenge is reported as lost.
    void fail();

    void clickSpriteClicked(ClickSprite* sprite) override;
    void onTouchesBegan(const engine::Touches& touches) override;
    void keyBackClicked() override;
    /// While a turn runs, the challenge itself is the place to press (at the right moment).
    void addFocusTargets(std::vector<FocusTarget>& targets) override;

    bool isAccepting() const { return accepting; }
    int getHits() const { return hits; }
    float getTargetScale() const { return targetScale; }
    engine::Sprite* getMovingSilhouette() const { return movingSilhouette.get(); }
    engine::Sprite* getTargetSilhouette() const { return targetSilhouette.get(); }
    ClickSprite* getCancelButton() const { return cancelButton.get(); }
    engine::LabelTTF* getReadyLabel() const { return readyLabel.get(); }

    /// Not owned; see PatternDelegate.h.
    std::weak_ptr<PatternDelegate> delegate;
    /// Told of every judged touch: the turn (0 first), frames into the turn, the turn's target
    /// scale and whether it was a hit. Recordings keep them.
    std::function<void(int turn, long frames, float target, bool hit)> onTouchJudged;
    /// A replay's recorded targets: each turn takes the next one instead of drawing its own.
    std::deque<float> presetTargets;
    /// Frames the running turn has been on screen.
    long getTurnFrames() const { return turnFrames; }
    void update(float dt) override;

private:
    void wireWidgets();
    void judgeTouch();
    void cancel();
    void removeSilhouettes();
    void reportCanceled();

    std::shared_ptr<ClickSprite> cancelButton;
    std::shared_ptr<engine::LabelTTF> readyLabel;
    std::shared_ptr<engine::Sprite> movingSilhouette;
    std::shared_ptr<engine::Sprite> targetSilhouette;
    bool accepting = false;
    int hits = 0;
    float targetScale = 0;
    long turnFrames = 0;
};
