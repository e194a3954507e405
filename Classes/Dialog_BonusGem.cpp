/*
 * Builds a modal panel, slides it in, and slides it out again on OK or the back key before telling
 * the delegate. create() runs the steps in a fixed order: delegate, widgets, then the wiring of
 * the button. showDialog and hideDialog each start an action on the panel whose callback ends that
 * phase, and busy and closing tell the input handlers which phase is running. The amount is read
 * once while building and decides both the bonus label and how many day boxes are green.
 */
#include "Dialog_BonusGem.h"

#include "GlobalVariable.h"
#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace {
constexpr engine::Color4B kBackdrop{0, 0, 0, 200};
constexpr float kOkButtonY = 50;
constexpr float kHeadingBelowTop = 20;
constexpr float kDayFontSize = 30;
constexpr float kDaySpacing = 100;
constexpr int kDaysInFirstRow = 4;
constexpr float kFirstRowLeftOfCentre = 150;
constexpr float kSecondRowLeftOfCentre = 100;
constexpr float kFirstRowBelowHeading = 100;
constexpr float kSecondRowBelowHeading = 150;
constexpr float kTextY = 200;
constexpr float kTextMargin = 100;
constexpr engine::Vec2 kGemIconFromCentreBottom{-100, 130};
constexpr float kBonusLabelGap = 100;
}  // namespace

std::shared_ptr<Dialog_BonusGem> Dialog_BonusGem::create(std::weak_ptr<DialogDelegate> delegate) {
    auto dialog = std::make_shared<Dialog_BonusGem>(ConstructionKey{});
    dialog->delegate = std::move(delegate);
    dialog->build();
    // The button needs a handle to an object that already has a shared owner, so it is wired after
    // make_shared has returned and not in the constructor.
    dialog->wireWidgets();
    return dialog;
}

Dialog_BonusGem::Dialog_BonusGem(ConstructionKey) {}

void Dialog_BonusGem::build() {
    engine::Director& director = engine::Director::instance();
    const engine::Size win = director.getWinSize();
    GlobalVariable* catalogue = GlobalVariable::getInstance();
    // Must be read before buildDayBoxes runs, since getReachedDay divides it by 50: a bonus of 150
    // turns days 1 to 3 green, and an amount below 50 turns none.
    bonus = catalogue->bonusToShow;
    director.spriteFrameCache().addSpriteFramesWithFile("scene/mainscene.plist");
    director.spriteFrameCache().addSpriteFramesWithFile("scene/dialog.plist");

    addChild(engine::LayerColor::create(kBackdrop));
    panel = engine::Sprite::createWithSpriteFrameName("main_box_dialog.png");
    panel->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(panel);
    const engine::Size panelSize = panel->getContentSize();

    okButton = ClickSprite::createWithSpriteFrameName("dialog_button_ok.png");
    okButton->setPosition(panelSize.width * 0.5f, kOkButtonY);
    panel->addChild(okButton);
    addClickedSprite(okButton, false);

    auto heading = engine::Sprite::createWithSpriteFrameName("main_congrats.png");
    heading->setPosition(panelSize.width * 0.5f, panelSize.height - kHeadingBelowTop);
    panel->addChild(heading);
    buildDayBoxes(panelSize, heading->getPositionY());

    auto text =
        engine::LabelBMFont::create("come back and get more bonus gems", catalogue->newsFont,
                                    panelSize.width - kTextMargin, engine::TextAlignment::Center);
    text->setPosition(panelSize.width * 0.5f, kTextY);
    panel->addChild(text);

    auto gemIcon = engine::Sprite::createWithSpriteFrameName("main_icon_gem.png");
    gemIcon->setPosition(engine::Vec2(panelSize.width * 0.5f, 0) + kGemIconFromCentreBottom);
    panel->addChild(gemIcon);
    bonusLabel = engine::LabelBMFont::create("+ " + std::to_string(bonus), catalogue->gemFont);
    bonusLabel->setPosition(gemIcon->getPosition() + engine::Vec2(kBonusLabelGap, 0));
    panel->addChild(bonusLabel);

    particles = engine::ParticleSystem::create("particle/bonusgem.plist");
    // The effect is decoration: when no particle system comes back, the dialog works without it.
    if (particles) {
        particles->setPosition(win.width * 0.5f, win.height);
        addChild(particles);
    }
}

void Dialog_BonusGem::buildDayBoxes(engine::Size panelSize, float headingY) {
    const std::string& font = GlobalVariable::getInstance()->labelFont;
    const int reached = getReachedDay();
    for (int day = 1; day <= kDaysInCycle; ++day) {
        const bool firstRow = day <= kDaysInFirstRow;
        // Days 1 to 4 take columns 0 to 3, and days 5 to 7 take columns 0 to 2 of the second row.
        // Day 4 stands at centre - 150 + 300, that is centre + 150, and day 6 at centre - 100 +
        // 100, the centre itself, so both rows are symmetrical.
        const int column = firstRow ? day - 1 : day - 1 - kDaysInFirstRow;
        const float left =
            panelSize.width * 0.5f - (firstRow ? kFirstRowLeftOfCentre : kSecondRowLeftOfCentre);
        const float y = headingY - (firstRow ? kFirstRowBelowHeading : kSecondRowBelowHeading);
        auto dayBox = engine::Sprite::createWithSpriteFrameName(
            day <= reached ? "main_empty_green.png" : "main_empty.png");
        dayBox->setPosition(left + kDaySpacing * column, y);
        auto number = engine::LabelTTF::create(std::to_string(day), font, kDayFontSize);
        number->setPosition(dayBox->getContentSize().width * 0.5f,
                            dayBox->getContentSize().height * 0.5f);
        dayBox->addChild(number);
        panel->addChild(dayBox);
        dayBoxes.push_back(dayBox);
    }
}

void Dialog_BonusGem::wireWidgets() {
    okButton->delegate = asReceiver<ClickSpriteDelegate>();
}

void Dialog_BonusGem::showDialog() {
    // Keeps the OK button from answering until the slide-in has ended.
    busy = true;
    setVisible(true);
    if (auto receiver = delegate.lock()) receiver->dialogShow(this);

    const engine::Size win = engine::Director::instance().getWinSize();
    panel->setPosition(win.width * 0.5f, kOffScreenY);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    panel->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {panel->getPositionX(), win.height * 0.5f}),
        engine::callFunc([this, weakSelf] {
            // The members are touched after the weak handle has shown that the dialog still
            // exists, because the callback holds no ownership of it.
            if (!weakSelf.lock()) return;
            busy = false;
            setKeypadEnabled(true);
        }),
    }));
}

void Dialog_BonusGem::clickSpriteClicked(ClickSprite* sprite) {
    if (sprite != okButton.get() || busy || closing) return;
    Util_SoundManager::getInstance()->playClick();
    hideDialog();
}

// Tests closing but not busy, so a back press that arrives during the slide-in is accepted and
// sends the panel off from wherever it is.
void Dialog_BonusGem::keyBackClicked() {
    if (closing) return;
    hideDialog();
}

void Dialog_BonusGem::hideDialog() {
    // Closing happens once: the owner removes the dialog after the one -9999.
    closing = true;
    setKeypadEnabled(false);
    busy = true;
    // Drops a slide-in that is still running together with its callback, which would otherwise
    // clear busy and enable the keypad in the middle of closing.
    panel->stopAllActions();
    std::weak_ptr<Node> weakSelf = weak_from_this();
    panel->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {panel->getPositionX(), kOffScreenY}),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) finishClosing();
        }),
    }));
}

void Dialog_BonusGem::finishClosing() {
    // The delegate may release its last reference inside dialogClosed; this handle keeps the
    // object alive until the method returns.
    std::shared_ptr<Node> keepAlive = self();
    busy = false;
    setVisible(false);
    setTouchEnabled(false);
    if (auto receiver = delegate.lock()) receiver->dialogClosed(this, kResultClosed, nullptr);
}
