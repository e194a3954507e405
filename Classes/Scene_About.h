#pragma once
// The credits screen: the game's logo, then the credits one entry at a time, round and round,
// until the player goes back.
#include <memory>
#include <string>
#include <vector>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "ParentLayer.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

struct AboutData {
    std::string title;
    /// May hold several lines separated by line breaks.
    std::string detail;
};

class Scene_About : public ParentLayer, public ClickSpriteDelegate {
public:
    static std::shared_ptr<Scene_About> create();
    static engine::ScenePtr scene();
    ~Scene_About() override;

    void clickSpriteClicked(ClickSprite* sprite) override;
    void keyBackClicked() override;

    void showLogo();
    void showAboutText();
    void showAboutTextFinish();

    const std::vector<AboutData>& getEntries() const { return entries_; }
    size_t getNextIndex() const { return index_; }
    const engine::LabelBMFont* getEntryTitle() const { return entryTitle_.get(); }
    const engine::Sprite* getLogo() const { return logo_.get(); }
    const ClickSprite* getBackButton() const { return backButton_.get(); }

private:
    Scene_About() = default;
    void init();
    static std::vector<AboutData> credits();
    /// A step of the loop that does nothing once the screen has gone.
    engine::FiniteActionPtr then(void (Scene_About::*step)());

    std::vector<AboutData> entries_;
    size_t index_ = 0;
    std::shared_ptr<ClickSprite> backButton_;
    std::shared_ptr<engine::Sprite> logo_;
    std::shared_ptr<engine::LabelBMFont> entryTitle_;
    std::shared_ptr<engine::LabelBMFont> entryDetail_;
};
