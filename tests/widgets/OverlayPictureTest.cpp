// The overlays drawn with the real assets offscreen: a confirmation with its check box and a
// tutorial page, each over a dimmed main-menu background. The pictures are kept as PNG files
// for people to look at; the checks make sure the dimming and the panels really are on them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Dialog_Confirmation.h"
#include "GlobalVariable.h"
#include "TutorialDialog.h"
#include "Util_Dialog.h"
#include "Util_SoundManager.h"
#include "WidgetFixture.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/sdl/DesktopHost.h"

namespace widgets_test {
namespace {

namespace fs = std::filesystem;

// Channels run from 0 to 255 each.
struct Pixel {
    int r, g, b;
};

Pixel pixelAt(SDL_Surface& surface, int x, int yUp) {
    SDL_LockSurface(&surface);
    // Points count upwards from the bottom edge, while surface rows count downwards from the top.
    // In a picture 600 high, yUp 0 is row 599.
    const int y = surface.h - 1 - yUp;
    const auto* row = static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch;
    Uint32 value = 0;
    // Rows are pitch bytes apart, which can be more than width times pixel size. Copying just the
    // pixel's own bytes into a zeroed value works for formats of fewer than four bytes and needs
    // no alignment.
    std::memcpy(&value, row + x * surface.format->BytesPerPixel, surface.format->BytesPerPixel);
    SDL_UnlockSurface(&surface);
    Uint8 r, g, b;
    SDL_GetRGB(value, surface.format, &r, &g, &b);
    return {r, g, b};
}

// A plain sum from 0 to 765, enough to compare the same spot before and after dimming.
int brightness(Pixel p) {
    return p.r + p.g + p.b;
}

// SetUp opens a headless host, shows the background and captures it undimmed. A test then adds an
// overlay, lets it settle, captures again and compares equal points in the two pictures. Both
// captures must come from the same scene, or the ratio would say nothing about the backdrop.
class OverlayPictureTest : public ::testing::Test {
protected:
    // The checks sit here and not in a constructor because a fatal failure in SetUp skips the test
    // body, which could not work without the host or the assets.
    void SetUp() override {
        const char* assets = std::getenv("QUORBLY_ASSETS");
        ASSERT_NE(assets, nullptr) << "the generated assets are needed";
        ASSERT_TRUE(fs::exists(fs::path(assets) / "scene/dialog.plist"));
        // The folder is named after the running test, so the pictures of different tests do not
        // overwrite each other.
        folder = engine::freshTestFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        engine::sdl::DesktopOptions options;
        options.headless = true;
        options.assetRoot = assets;
        options.dataFolder = folder / "data";
        host = std::make_unique<engine::sdl::DesktopHost>(options);
        ASSERT_TRUE(host->open());
        // These two keep state beyond a single test, so each test begins by resetting them.
        Util_SoundManager::resetForTests();
        GlobalVariable::resetForTests();

        auto& frames = engine::Director::instance().spriteFrameCache();
        // The atlas has to be loaded before the background sprite asks for its frame by name.
        ASSERT_TRUE(frames.addSpriteFramesWithFile("scene/mainscene.plist"));
        auto scene = engine::Scene::create();
        screen = std::make_shared<RecordingScreen>(record);
        auto background = engine::Sprite::createWithSpriteFrameName("main_bg.png");
        background->setPosition(512, 300);
        screen->addChild(background);
        scene->addChild(screen);
        engine::Director::instance().runWithScene(scene);
        // The scene has to be drawn once before there is anything to capture.
        runFrames(1);
        undimmed = host->captureDesignFrame();
        ASSERT_TRUE(undimmed);
    }
    void TearDown() override {
        // The Director outlives the test, so its scenes are cleared while the host that drew them
        // still exists.
        engine::Director::instance().clearScenes();
        host.reset();
    }
    void runFrames(int count) {
        // Each frame advances by a fixed 1/60 s, so animations reach the same point however fast
        // the machine draws.
        for (int i = 0; i < count; ++i) host->runFrame(1.0 / 60);
    }
    /// Where a point of the screen was darkened, compared with the picture before the overlay.
    void expectDimmed(SDL_Surface& picture, int x, int y, double keptAtMost) {
        const int before = brightness(pixelAt(*undimmed, x, y));
        const int after = brightness(pixelAt(picture, x, y));
        // On a nearly black spot the tolerance of 6 below would hide missing dimming. Example: a
        // brightness of 300 with 60/255 kept may be at most about 70.6 + 6 = 76.6 afterwards.
        ASSERT_GT(before, 60) << "the background is bright enough there to show dimming";
        EXPECT_LE(after, before * keptAtMost + 6) << "at (" << x << ", " << y << ")";
    }
    fs::path keep(SDL_Surface& picture, const std::string& name) {
        const fs::path file = folder / name;
        // A failed save is reported without ending the test, so the brightness checks still run.
        EXPECT_TRUE(engine::sdl::savePng(picture, file));
        std::cout << "overlay picture: " << file.string() << "\n";
        return file;
    }

    fs::path folder;
    std::unique_ptr<engine::sdl::DesktopHost> host;
    std::shared_ptr<Record> record = std::make_shared<Record>();
    std::shared_ptr<RecordingScreen> screen;
    engine::sdl::SurfaceHandle undimmed;
};

TEST_F(OverlayPictureTest, ConfirmationWithItsCheckBoxTicked) {
    auto dialog = Util_Dialog::showConfirmationDialog(
        screen.get(), "Do you enjoy Quorbly? Rate it five stars!", true, "Don't show this message",
        screen->asReceiver<DialogDelegate>());
    // 20 frames are a third of a second, just past the 0.3 s slide in, so the panel stands still
    // in the picture.
    runFrames(20);
    ToggleSprite* check = dialog->getCheckToggle();
    ASSERT_GT(check->getActiveSprite()->getContentSize().width, 0) << "the atlas frames loaded";
    // The index is set directly, so the picture does not depend on where the real art places the
    // check box. One more frame is needed to draw the tick.
    check->setActiveIndex(1);
    runFrames(1);
    auto picture = host->captureDesignFrame();
    ASSERT_TRUE(picture);
    keep(*picture, "confirmation.png");

    // The bound is 60 and not 55 to leave a little room for blending and rounding. The point is
    // near the lower left corner, where the backdrop is expected and not the panel.
    expectDimmed(*picture, 40, 40, 60.0 / 255);  // black at alpha 200 keeps 55 of 255
    const engine::Vec2 panelCentre = dialog->getDialogBackground()->getPosition();
    EXPECT_GT(brightness(pixelAt(*picture, int(panelCentre.x), int(panelCentre.y))), 150)
        << "the panel is drawn over the backdrop";
}

TEST_F(OverlayPictureTest, TutorialPageOverTheDimmedScreen) {
    auto dialog = Util_Dialog::showAllTutorial(screen.get(), screen->asReceiver<DialogDelegate>());
    runFrames(20);
    ASSERT_FALSE(dialog->animating());
    const engine::Sprite* page = dialog->getPageSprite();
    // The sprite is tested before its texture is asked for, so a missing page fails the assertion
    // and does not crash.
    ASSERT_TRUE(page && page->getTexture()) << "tutorial_1.png loaded";
    auto picture = host->captureDesignFrame();
    ASSERT_TRUE(picture);
    keep(*picture, "tutorial_page.png");

    // The point is 10 units from the top left corner. This backdrop is lighter than the
    // confirmation's, so more of the background may remain.
    expectDimmed(*picture, 10, 590, 110.0 / 255);  // black at alpha 150 keeps 105 of 255
    EXPECT_GT(dialog->getSkipButton()->getContentSize().width, 0);
    EXPECT_TRUE(dialog->getSkipButton()->isVisible());
}

}  // namespace
}  // namespace widgets_test
