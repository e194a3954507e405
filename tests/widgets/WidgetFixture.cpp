/*
 * Sets up the small world the widget tests run in: picture files in a fresh folder, a headless
 * runner, silent audio and a running scene with one recording screen. The constructor writes the
 * pictures first, because the runner is given their folder, then puts the audio in place and
 * resets the game's global state before the scene starts. Other helpers make buttons, toggles and
 * atlas frames from textures held in memory, so those need no files.
 */
#include "WidgetFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

#include "GlobalVariable.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"

namespace widgets_test {

namespace {

std::filesystem::path writeAssets(const std::string& name) {
    std::filesystem::path root = engine::freshTestFolder(name + "-assets");
    for (int page = 1; page <= 19; ++page) {
        writePicture(root, "marble/tutorial/tutorial_" + std::to_string(page) + ".png", kPageSize);
    }
    writePicture(root, "marble/tutorial/tutorial_skip.png", kSkipSize);
    writePicture(root, "global/toast_box.png", kToastBoxSize);
    return root;
}

}  // namespace

engine::TexturePtr solidTexture(engine::Size size) {
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // Four bytes for each pixel, all 255, give opaque white; a 30 x 30 texture takes 3600 bytes.
    // Widening to `size_t` first keeps the product from overflowing `int`.
    return std::make_shared<engine::Texture>(
        width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 255));
}

void writePicture(const std::filesystem::path& assetRoot, const std::string& name,
                  engine::Size size) {
    const std::filesystem::path file = assetRoot / name;
    // Names such as "global/toast_box.png" contain folders, which must exist before the PNG is
    // saved.
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, int(size.width), int(size.height), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error(SDL_GetError());
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 180, 90, 255));
    const int status = IMG_SavePNG(surface, file.c_str());
    // The surface is freed before the status is checked, so a failed save does not leak it when
    // the exception leaves.
    SDL_FreeSurface(surface);
    if (status != 0) throw std::runtime_error(IMG_GetError());
}

std::string WidgetTest::testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
        // Parameterised tests have slashes in their names, which would turn one folder name into
        // nested folders.
        if (c == '/') c = '_';
    }
    return name;
}

WidgetTest::WidgetTest()
    : assetRoot(writeAssets(testName())), runner(engine::freshTestFolder(testName()), assetRoot) {
    auto silent = std::make_unique<engine::SilentAudio>();
    // The raw pointer is taken before the move, since `silent` is empty afterwards; it stays valid
    // as long as the director keeps this audio.
    audio = silent.get();
    engine::Director::instance().setAudio(std::move(silent));
    Util_SoundManager::resetForTests();
    GlobalVariable::resetForTests();

    scene = engine::Scene::create();
    screen = std::make_shared<RecordingScreen>(record);
    scene->addChild(screen);
    engine::Director::instance().runWithScene(scene);
}

std::shared_ptr<ClickSprite> WidgetTest::makeButton(engine::Size size, engine::Vec2 position) {
    auto button = ClickSprite::create();
    button->setTexture(solidTexture(size));
    button->setPosition(position);
    return button;
}

std::shared_ptr<ToggleSprite> WidgetTest::makeToggle(int looks, engine::Size size,
                                                     engine::Vec2 position) {
    auto toggle = ToggleSprite::create();
    // The looks all sit at the toggle's own origin, one on top of another, and have the same size.
    for (int i = 0; i < looks; ++i) toggle->addChild(makeButton(size, {0, 0}));
    toggle->setPosition(position);
    return toggle;
}

void WidgetTest::addDialogFrames() {
    auto& frames = engine::Director::instance().spriteFrameCache();
    auto add = [&frames](const std::string& name, engine::Size size) {
        frames.addSpriteFrame(name, engine::SpriteFrame::wholeTexture(solidTexture(size)));
    };
    add("dialog_bg.png", kPanelSize);
    add("dialog_button_ok.png", kDialogButtonSize);
    add("dialog_button_cancel.png", kDialogButtonSize);
    add("dialog_check_off.png", kCheckSize);
    add("dialog_check_on.png", kCheckSize);
}

engine::Vec2 WidgetTest::centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

}  // namespace widgets_test
