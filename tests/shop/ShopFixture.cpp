/*
 * Sets up each shop test with new singletons, a recording audio and a folder of its own, then
 * opens the shop scene and finds the Scene_Shop inside it. The helpers turn a node or a card index
 * into touches for the runner. They work on the shared `shop` pointer, which openShop() fills, so
 * swipe() and tapBuy() make sense only after it or after a test has set `shop` itself.
 */
#include "ShopFixture.h"

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Toast.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"

namespace shop_test {

// The name becomes a folder name, such as "ShopTest-TutorialOnTheFirstVisitOnly". Parameterised
// tests have slashes in their names, which would otherwise be read as subfolders.
std::string ShopTest::testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

ShopTest::ShopTest() : runner(engine::freshTestFolder(testName())) {
    auto silent = std::make_unique<engine::SilentAudio>();
    // The raw pointer is taken before the move, since `silent` is empty afterwards and the
    // director owns the object.
    audio = silent.get();
    engine::Director::instance().setAudio(std::move(silent));
    Entity_AllAchievement::resetForTests();
    Entity_UserData::resetForTests();
    GlobalVariable::resetForTests();
    Util_SceneController::resetForTests();
    Util_SoundManager::resetForTests();
    // A fixed seed makes the drand48 family give the same sequence in each test.
    srand48(7);
}

ShopTest::~ShopTest() {
    shop.reset();
    Util_SceneController::resetForTests();
}

std::shared_ptr<Scene_Shop> ShopTest::openShop(bool firstVisit) {
    if (!firstVisit) engine::Director::instance().userDefault().setBoolForKey("tutorshop", true);
    auto scene = Scene_Shop::scene();
    engine::Director::instance().runWithScene(scene);
    runner.step();
    shop = shopIn(*scene);
    return shop;
}

// Searches direct children only and returns null if there is no shop among them.
std::shared_ptr<Scene_Shop> ShopTest::shopIn(engine::Node& scene) {
    for (const auto& child : scene.getChildren()) {
        if (auto found = std::dynamic_pointer_cast<Scene_Shop>(child)) return found;
    }
    return nullptr;
}

std::vector<std::string> ShopTest::toastTexts() const {
    std::vector<std::string> texts;
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    for (const auto& child : scene->getChildren()) {
        if (auto toast = std::dynamic_pointer_cast<Toast>(child)) texts.push_back(toast->getText());
    }
    return texts;
}

// A drag left starts at the right edge and a drag right at the left edge: swipe(-300) goes 1014,
// 864, 714. It returns while the cards still move, so the caller must run time on before it looks
// at the settled page.
void ShopTest::swipe(float dx) {
    // The cards sit around the middle; the edges of the swipe area are clear of them.
    engine::Vec2 start(dx < 0 ? 1014.0f : 10.0f, 300);
    runner.touchDown(start);
    runner.touchMove({start.x + dx / 2, start.y});
    runner.touchMove({start.x + dx, start.y});
    runner.touchUp({start.x + dx, start.y});
}

engine::Vec2 ShopTest::centreOf(const engine::Node& node) {
    engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

void ShopTest::tapNode(const engine::Node& node) {
    runner.tap(centreOf(node));
    runner.runFor(0.3f);
}

// The index is that of a card on the current page, not of an item in the whole list.
void ShopTest::tapBuy(int index) {
    tapNode(*shop->getShopLayer()->getItem(index)->getBuyButton());
}

}  // namespace shop_test
