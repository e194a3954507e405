/*
 * Plays the credits as an endless chain of timed fades. The logo fades in and out, then
 * showAboutText shows the entry at index_, advances it and schedules itself again; once the
 * entries run out, the logo starts the next round. Each step is launched by the end of the
 * previous step's action, so no timer or update method is involved. With nine entries a round
 * lasts about 29 seconds: 2 for the logo and 3 for each entry.
 */
#include "Scene_About.h"

#include "Util_SceneController.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace {
constexpr const char* kAtlas = "scene/aboutscene.plist";
constexpr const char* kTitleFont = "fonts/tittle_startqz7.fnt";
constexpr const char* kDetailFont = "fonts/newsqz7.fnt";
constexpr float kFade = 0.5f;
constexpr float kLogoStay = 1;
constexpr float kEntryStay = 2;
constexpr float kEntryTitleRise = 120;
constexpr float kDetailBelowTitle = 60;
}  // namespace

std::shared_ptr<Scene_About> Scene_About::create() {
    std::shared_ptr<Scene_About> layer(new Scene_About());
    // Must run after the shared pointer owns the layer. Called from the constructor,
    // weak_from_this would still be empty and the steps of the loop would never fire.
    layer->init();
    return layer;
}

engine::ScenePtr Scene_About::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

Scene_About::~Scene_About() {
    engine::Director::instance().spriteFrameCache().removeSpriteFramesFromFile(kAtlas);
}

std::vector<AboutData> Scene_About::credits() {
    return {
        {"Orvane Games", "present"},
        {"Quorbly", "1.0.0.4"},
        {"Producer", "Maren Ostrova"},
        {"Team Leader", "Tobiah Lindqvist"},
        {"Programmer", "Ilse Varadi\nKenji Arborne\nRuth Calloway"},
        {"Artist", "Petra Solberg"},
        {"Level Designer", "Anselm Ruiz"},
        {"Other Team", "Dario Keel\nNoor Halvorsen\nFelix Umbra"},
        {"Thanks", "to you who like to play our games"},
    };
}

void Scene_About::init() {
    auto& director = engine::Director::instance();
    // Has to come before the back button and the logo, which are created from frame names in this
    // atlas.
    director.spriteFrameCache().addSpriteFramesWithFile(kAtlas);
    const engine::Size win = director.getWinSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);
    entries_ = credits();

    auto background = engine::Sprite::create("scene/scene_bg.png");
    background->setPosition(centre);
    addChild(background);

    auto title = engine::LabelBMFont::create("about", kTitleFont);
    title->setScale(0.8f);
    title->setPosition(win.width / 2, win.height - 50);
    addChild(title);

    backButton_ = ClickSprite::createWithSpriteFrameName("about_button_back.png");
    backButton_->setPosition(win.width - backButton_->getContentSize().width - 5, 40);
    backButton_->delegate = asReceiver<ClickSpriteDelegate>();
    addClickedSprite(backButton_);

    logo_ = engine::Sprite::createWithSpriteFrameName("about_logo.png");
    logo_->setPosition(centre);
    addChild(logo_);

    entryTitle_ = engine::LabelBMFont::create("", kTitleFont);
    entryTitle_->setPosition(win.width / 2, win.height / 2 + kEntryTitleRise);
    entryTitle_->setOpacity(0);
    addChild(entryTitle_);

    entryDetail_ = engine::LabelBMFont::create("", kDetailFont, 0, engine::TextAlignment::Center);
    // Anchored at the middle of its top edge, so a detail of several lines grows downwards and
    // never up into the title. That edge lies 60 above the screen centre: 120 for the title less
    // 60.
    entryDetail_->setAnchorPoint({0.5f, 1});
    entryDetail_->setPosition(win.width / 2, entryTitle_->getPositionY() - kDetailBelowTitle);
    entryDetail_->setOpacity(0);
    addChild(entryDetail_);

    setKeypadEnabled(true);
    showLogo();
}

// Wraps a member function as the last action of a sequence. The weak pointer is checked before the
// member is called; a strong one would let an action held by the layer's own child keep the layer
// alive.
engine::FiniteActionPtr Scene_About::then(void (Scene_About::*step)()) {
    std::weak_ptr<Node> weakSelf = weak_from_this();
    return engine::callFunc([this, weakSelf, step] {
        if (weakSelf.lock()) (this->*step)();
    });
}

void Scene_About::showLogo() {
    // Rewinds the credits, so every round begins with the first entry.
    index_ = 0;
    logo_->setOpacity(0);
    logo_->runAction(engine::sequence({engine::fadeIn(kFade), engine::delayTime(kLogoStay),
                                       engine::fadeOut(kFade), then(&Scene_About::showAboutText)}));
}

void Scene_About::showAboutText() {
    if (index_ >= entries_.size()) {
        showAboutTextFinish();
        return;
    }
    const AboutData& entry = entries_[index_];
    entryTitle_->setString(entry.title);
    entryDetail_->setString(entry.detail);
    entryTitle_->setOpacity(0);
    entryDetail_->setOpacity(0);
    // Builds a fresh sequence per call, because title and detail each need an action of their own
    // to run in parallel.
    auto fadeThrough = [] {
        return engine::sequence(
            {engine::fadeIn(kFade), engine::delayTime(kEntryStay), engine::fadeOut(kFade)});
    };
    entryDetail_->runAction(fadeThrough());
    // Only the title carries the next step. If the detail had it too, each entry would start two
    // successors.
    entryTitle_->runAction(engine::sequence({fadeThrough(), then(&Scene_About::showAboutText)}));
    ++index_;
}

void Scene_About::showAboutTextFinish() {
    showLogo();
}

void Scene_About::clickSpriteClicked(ClickSprite* sprite) {
    if (sprite == backButton_.get()) Util_SceneController::getInstance()->back();
}

void Scene_About::keyBackClicked() {
    Util_SceneController::getInstance()->back();
}
