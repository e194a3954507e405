#pragma once
// A fresh player, catalogue and controller, silent audio that remembers what it played, and the
// generated assets. Screens are opened the way the game opens them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scene_Shop.h"
#include "engine/Headless.h"
#include "engine/SilentAudio.h"

namespace shop_test {

class ShopTest : public ::testing::Test {
protected:
    ShopTest();
    ~ShopTest() override;

    /// Runs the shop as the only scene; the tutorial is marked seen unless `firstVisit`.
    std::shared_ptr<Scene_Shop> openShop(bool firstVisit = false);
    static std::shared_ptr<Scene_Shop> shopIn(engine::Node& scene);
    std::vector<std::string> toastTexts() const;

    /// Drags sideways inside the swipe area, starting clear of the cards, and lets go.
    void swipe(float dx);
    /// Taps the buy button of card `index` and waits for its press pulse to end.
    void tapBuy(int index);
    void tapNode(const engine::Node& node);
    static engine::Vec2 centreOf(const engine::Node& node);

    static std::string testName();

    engine::HeadlessRunner runner;
    engine::SilentAudio* audio = nullptr;  // owned by the director
    std::shared_ptr<Scene_Shop> shop;
};

}  // namespace shop_test
