/*
 * Builds a scene out of whatever the first asset search path holds: up to twelve atlas sprites, a
 * title and a particle system, with a system font and built-in sparks standing in when fonts or
 * particle files are missing. makeDemoScene makes a DemoLayer, and build fills it from the asset
 * helpers. From then on touches drive it: track keeps the fingers that are down, moves the sparks
 * with one and zooms the sprites with two.
 */
#include "DemoScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr size_t kShownFrames = 12;

// Asset names (relative to the asset root) of files with the extension, in a stable order.
std::vector<std::string> assetsWithExtension(const std::string& extension) {
    std::vector<std::string> names;
    const auto& paths = Director::instance().fileUtils().searchPaths();
    if (paths.empty()) return names;
    const fs::path root = paths.front();
    // With an error_code, a root that cannot be opened ends the loop and gives an empty list
    // instead of an exception.
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == extension) {
            names.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    // Directory order is unspecified; sorting lets the callers that take the first match pick the
    // same asset each run.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> loadSomeFrames() {
    std::vector<std::string> frames;
    auto& files = Director::instance().fileUtils();
    for (const std::string& plist : assetsWithExtension(".plist")) {
        ValueMap atlas = files.getValueMapFromFile(plist);
        auto framesEntry = atlas.find("frames");
        if (framesEntry == atlas.end()) continue;
        if (!Director::instance().spriteFrameCache().addSpriteFramesWithFile(plist)) continue;
        for (const auto& [name, frame] : framesEntry->second.asDict()) {
            frames.push_back(name);
            if (frames.size() == kShownFrames) return frames;
        }
    }
    return frames;
}

// A soft round dot for the sparks when no particle file is among the assets.
TexturePtr softDot() {
    constexpr int kSize = 32;
    std::vector<uint8_t> pixels(kSize * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Distance runs from the pixel's centre to the middle of the square. At 8 pixels out
            // alpha is 1 - 8/16 = 0.5, and squaring it gives 0.25, stored as 63, so the edge fades
            // softly. The clamp holds the corners, more than 16 away, at 0. Colour stays white
            // from the initial 255.
            const float distance = std::hypot(x + 0.5f - kSize / 2.0f, y + 0.5f - kSize / 2.0f);
            const float alpha = std::clamp(1.0f - distance / (kSize / 2.0f), 0.0f, 1.0f);
            pixels[size_t(y * kSize + x) * 4 + 3] = uint8_t(alpha * alpha * 255);
        }
    }
    return std::make_shared<Texture>(kSize, kSize, std::move(pixels), "demo-dot");
}

std::shared_ptr<ParticleSystem> makeSparks() {
    for (const std::string& plist : assetsWithExtension(".plist")) {
        if (plist.rfind("particle/", 0) == 0) return ParticleSystem::create(plist);
    }
    ValueMap sparks{
        {"maxParticles", 200},       {"duration", -1},          {"angle", 90.0},
        {"angleVariance", 30.0},     {"particleLifespan", 1.2}, {"particleLifespanVariance", 0.3},
        {"startColorRed", 1.0},      {"startColorGreen", 0.8},  {"startColorBlue", 0.3},
        {"startColorAlpha", 1.0},    {"finishColorRed", 1.0},   {"finishColorGreen", 0.2},
        {"finishColorBlue", 0.1},    {"finishColorAlpha", 0.0}, {"startParticleSize", 28.0},
        {"finishParticleSize", 6.0}, {"gravityy", -250.0},      {"speed", 260.0},
        {"speedVariance", 60.0},     {"blendFuncSource", 770},  {"blendFuncDestination", 1},
        {"emitterType", 0}};
    auto system = std::make_shared<ParticleSystem>(sparks, "demo-sparks");
    // The built-in map names no texture, so one has to be set here.
    system->setTexture(softDot());
    return system;
}

// build has to run before touches arrive, since track relies on content_ and sparks_ being set.
// The sprites hang under content_ so that zooming scales them and leaves the title, help and
// sparks alone.
class DemoLayer : public Layer {
public:
    DemoLayer() {
        setTouchEnabled(true);
        setKeypadEnabled(true);
    }

    void build() {
        const Size win = Director::instance().getWinSize();
        addChild(LayerColor::create({24, 32, 56, 255}), -10);

        content_ = Node::create();
        addChild(content_);
        const std::vector<std::string> frames = loadSomeFrames();
        for (size_t i = 0; i < frames.size(); ++i) {
            auto sprite = Sprite::createWithSpriteFrameName(frames[i]);
            const Size size = sprite->getContentSize();
            // The longest side is brought to 110 at most: a sprite 220 wide gets 0.5, while the
            // min below leaves smaller ones at full size. The 1.0 avoids dividing by zero for an
            // empty frame.
            const float fit = 110 / std::max({size.width, size.height, 1.0f});
            sprite->setScale(std::min(1.0f, fit));
            // Six to a row: sprite 7 lands in column 1 of row 1, at x 265 and y 190.
            sprite->setPosition(100 + float(i % 6) * 165, 330 - float(i / 6) * 140);
            sprite->runAction(repeatForever(sequence({rotateBy(2, 15), rotateBy(2, -15)})));
            content_->addChild(sprite);
        }

        auto fonts = assetsWithExtension(".fnt");
        std::shared_ptr<Node> title;
        if (!fonts.empty()) {
            title = LabelBMFont::create("Quorbly\nengine demo", fonts.front(), 0,
                                        TextAlignment::Center);
        } else {
            title = LabelTTF::create("Quorbly engine demo", kSystemFont, 40);
        }
        title->setPosition(win.width / 2, win.height - 70);
        addChild(title, 5);

        auto help = LabelTTF::create(
            "Click or drag: sparks  -  wheel: zoom  -  F11: fullscreen  -"
            "  F12: screenshot  -  Esc: quit",
            kSystemFont, 18);
        help->setColor({200, 210, 230});
        help->setPosition(win.width / 2, 30);
        addChild(help, 5);

        sparks_ = makeSparks();
        sparks_->setPosition(win.width / 2, 120);
        addChild(sparks_, 3);

        if (frames.empty()) log("demo: no atlases under the asset folder, showing text only");
    }

    void onTouchesBegan(const Touches& touches) override { track(touches); }
    void onTouchesMoved(const Touches& touches) override { track(touches); }
    void onTouchesEnded(const Touches& touches) override {
        for (const Touch* touch : touches) down_.erase(touch->id);
    }
    void keyBackClicked() override { Director::instance().end(); }

private:
    void track(const Touches& touches) {
        for (const Touch* touch : touches) down_[touch->id] = touch->location;
        if (down_.size() == 2) {
            const float now = down_.begin()->second.distance(std::next(down_.begin())->second);
            // The distance is compared with that of the previous event, not with the start of the
            // pinch, so the steps multiply: going from 100 to 120 scales by 1.2. While pinchStart_
            // is 0 the distance is only recorded.
            if (pinchStart_ > 0) {
                const float zoom = std::clamp(content_->getScale() * now / pinchStart_, 0.5f, 2.5f);
                content_->setScale(zoom);
            }
            pinchStart_ = now;
            return;
        }
        // With any other number of fingers the distance is forgotten, so that a later pair is not
        // measured against an old one.
        pinchStart_ = 0;
        if (down_.size() == 1) sparks_->setPosition(down_.begin()->second);
    }

    std::shared_ptr<Node> content_;
    std::shared_ptr<ParticleSystem> sparks_;
    std::map<int, Vec2> down_;
    float pinchStart_ = 0;
};

}  // namespace

engine::ScenePtr makeDemoScene() {
    auto scene = Scene::create();
    auto layer = std::make_shared<DemoLayer>();
    scene->addChild(layer);
    layer->build();
    return scene;
}
