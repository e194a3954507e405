#pragma once
// A costume room running in a headless director with the generated assets, a scripted host for
// the share, and a fresh player who has chosen a new character to dress.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Entity_MarbleCharacter.h"
#include "Scene_Saloon.h"
#include "bridge/HostApplication.h"
#include "bridge/ScriptedHost.h"
#include "engine/Headless.h"

namespace saloon_test {

class TestApplication : public HostApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class SaloonTest : public ::testing::Test {
protected:
    SaloonTest();
    ~SaloonTest() override;

    /// Owns accessories 1..count of `type`, in that order.
    static void own(int type, int count);
    /// Builds the room and makes it the running scene; the tutorial is taken as seen unless
    /// `firstVisit`.
    Scene_Saloon& open(bool firstVisit = false);
    /// Taps the node's centre and waits for the press pulse to end.
    void tapOn(const engine::Node& node);
    void tapToggle(const ToggleSprite& toggle);
    /// A drag across the card row by `dx` points, then time for the cards to settle.
    void swipe(float dx);

    /// The accessory ids the visible cards show, in card order.
    std::vector<int> shownIds() const;
    /// Which visible cards carry the worn mark.
    std::vector<int> markedIds() const;
    std::vector<std::string> toastTexts() const;
    int clickSounds() const;
    int visibleDots() const;
    bool cardHidden(int index) const;

    static engine::Vec2 centreOf(const engine::Node& node);

    engine::HeadlessRunner runner;
    TestApplication app;
    bridge::ScriptedHost host;
    std::shared_ptr<Entity_MarbleCharacter> edited;
    std::shared_ptr<Scene_Saloon> room;
};

}  // namespace saloon_test
