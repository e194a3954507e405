#pragma once
// The first screen of every start: the studio logo, the game logo with a jolt, then the story
// comic. It hands over to the main menu through the loading screen. The comic can be skipped
// only once it has been started before ("story").
#include <memory>
#include <string>
#include <vector>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "ParentLayer.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"

class Scene_Splash : public ParentLayer, public ClickSpriteDelegate {
public:
    static std::shared_ptr<Scene_Splash> create();
    static engine::ScenePtr scene();
    ~Scene_Splash() override;

    void clickSpriteClicked(ClickSprite* sprite) override;

    void shock();
    void shockFinish();
    void showGamesAnimation();
    void page1();
    void page2_1();
    void page2_2();
    void page2_3();
    void page3_1();
    void page3_2();
    void page3_3();
    void page4();
    void loadTexture();
    void finishSplash();

    ClickSprite* getSkipButton() const { return skipButton_.get(); }
    size_t getStoryPictureCount() const { return storyPictures_.size(); }

private:
    Scene_Splash() = default;
    void init();
    void showStudioLogo();
    void showGameLogo();
    /// A step of the sequence that does nothing once the screen has gone.
    engine::FiniteActionPtr then(void (Scene_Splash::*step)());
    /// A comic picture at (W/2, y), y 0 meaning the centre, transparent until it fades in.
    std::shared_ptr<engine::Sprite> addStoryPicture(const std::string& frame, float y);
    void showPictureThen(const std::string& frame, float y, float stay,
                         void (Scene_Splash::*next)());
    void clearStoryPictures();

    std::shared_ptr<engine::Sprite> logo_;
    std::shared_ptr<ClickSprite> skipButton_;
    std::vector<std::shared_ptr<engine::Node>> storyPictures_;
    bool finished_ = false;
};
