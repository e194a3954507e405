/*
 * Drives a costume room without a display: the constructor prepares the singletons, the scripted
 * host and a new character to edit, open() builds a room for that character and makes its scene
 * the running one, and the tap and swipe helpers feed touches to it through the runner. The query
 * helpers then read the cards, toasts, dots and sounds back. Input and queries share the `room`
 * pointer and the running scene, so a test calls open() before it uses them.
 */
#include "SaloonFixture.h"

#include <algorithm>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "PagedCardGrid.h"
#include "SaloonItem.h"
#include "SaloonLayer.h"
#include "Toast.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/SilentAudio.h"
#include "engine/UserDefault.h"

namespace saloon_test {
namespace {

void resetSingletons() {
    Util_SceneController::resetForTests();
    Util_SoundManager::resetForTests();
    Entity_AllAchievement::resetForTests();
    GlobalVariable::resetForTests();
    Entity_UserData::resetForTests();
}

}  // namespace

// Members are built before this body runs, so the runner has its fresh folder before the
// singletons are reset. The edited character must be in place before open() builds the room.
SaloonTest::SaloonTest() : runner(engine::freshTestFolder("saloon")) {
    resetSingletons();
    host.attach(app.hostClass());
    edited = Entity_UserData::getInstance()->createNewMarble();
    edited->cn = "dressed";
    GlobalVariable::getInstance()->editedCharacter = edited;
}

// The fixture's reference and the director's scenes both keep the room alive, so both are let go
// here, while the runner, app and host members still exist.
SaloonTest::~SaloonTest() {
    room.reset();
    engine::Director::instance().clearScenes();
    resetSingletons();
}

// Ids start at 1, so own(type, 3) adds 1, 2 and 3, and a count of 0 adds nothing.
void SaloonTest::own(int type, int count) {
    for (int id = 1; id <= count; ++id) Entity_UserData::getInstance()->addAccessories({id, type});
}

// The key is set here but never cleared: open(true) merely leaves it alone, so it counts as a
// first visit only while nothing has set the key. A second call replaces `room`, so use the
// reference returned last.
Scene_Saloon& SaloonTest::open(bool firstVisit) {
    if (!firstVisit) engine::Director::instance().userDefault().setBoolForKey("tutorkostum", true);
    auto scene = engine::Scene::create();
    room = Scene_Saloon::create();
    scene->addChild(room);
    engine::Director::instance().runWithScene(scene);
    runner.step();
    return *room;
}

engine::Vec2 SaloonTest::centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

void SaloonTest::tapOn(const engine::Node& node) {
    runner.tap(centreOf(node));
    runner.runFor(0.3f);
}

// The point comes from the sprite now showing, not from the toggle node itself. One step is enough
// here because no press pulse is waited for.
void SaloonTest::tapToggle(const ToggleSprite& toggle) {
    runner.tap(centreOf(*toggle.getActiveSprite()));
    runner.step();
}

// With dx -300 the finger goes from x 512 to 362 and then 212, and lifts there.
void SaloonTest::swipe(float dx) {
    const engine::Vec2 start{512, 170};
    runner.touchDown(start);
    runner.touchMove({start.x + dx / 2, start.y});
    runner.touchMove({start.x + dx, start.y});
    runner.touchUp({start.x + dx, start.y});
    runner.runFor(1.0f);
}

// Hidden cards and cards without an accessory are skipped, so a position in the result need not be
// the card's index.
std::vector<int> SaloonTest::shownIds() const {
    std::vector<int> ids;
    for (int i = 0; i < SaloonLayer::kCardCount; ++i) {
        const SaloonItem* card = room->getCardRow()->getItem(i);
        if (card->isVisible() && card->getAccessory()) ids.push_back(card->getAccessory()->aid);
    }
    return ids;
}

std::vector<int> SaloonTest::markedIds() const {
    std::vector<int> ids;
    for (int i = 0; i < SaloonLayer::kCardCount; ++i) {
        const SaloonItem* card = room->getCardRow()->getItem(i);
        if (card->isVisible() && card->getWornMark()->isVisible())
            ids.push_back(card->getAccessory()->aid);
    }
    return ids;
}

// Toasts are looked for among the direct children of the running scene, not inside the room.
std::vector<std::string> SaloonTest::toastTexts() const {
    std::vector<std::string> texts;
    for (const auto& child : engine::Director::instance().getRunningScene()->getChildren()) {
        if (auto* toast = dynamic_cast<const Toast*>(child.get()))
            texts.push_back(toast->getText());
    }
    return texts;
}

// Counts over everything the audio has recorded, matching part of the path so that folder and
// extension don't matter. The reference cast throws if the director's audio is not the silent one.
int SaloonTest::clickSounds() const {
    auto& audio = dynamic_cast<engine::SilentAudio&>(engine::Director::instance().audio());
    const auto& played = audio.playedEffects();
    return int(std::count_if(played.begin(), played.end(), [](const std::string& path) {
        return path.find("button_click") != std::string::npos;
    }));
}

int SaloonTest::visibleDots() const {
    const auto& dots = room->getGrid()->getDots();
    return int(
        std::count_if(dots.begin(), dots.end(), [](const auto& dot) { return dot->isVisible(); }));
}

bool SaloonTest::cardHidden(int index) const {
    return !room->getCardRow()->getItem(index)->isVisible();
}

}  // namespace saloon_test
