/*
 * Drives the shared director in place of a window: the constructor resets it onto a virtual clock,
 * stepping advances that clock and runs the main loop, and input is passed straight in. The scenes
 * live in the director, not in the runner, so two runners alive at once would work on the same
 * ones.
 */
#include "engine/Headless.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <system_error>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Deletes everything under the folder, so callers must pass one whose contents may be lost.
void emptyFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    if (error) logError("headless: cannot prepare %s: %s", folder.c_str(), error.message().c_str());
}

std::filesystem::path assetRootFromEnvironment() {
    const char* assets = std::getenv("QUORBLY_ASSETS");
    return assets ? std::filesystem::path(assets) : std::filesystem::path();
}

}  // namespace

HeadlessRunner::HeadlessRunner(const std::filesystem::path& dataFolder,
                               std::filesystem::path assetRoot)
    : clock_(std::make_shared<VirtualClock>()) {
    // Done before the reset, so that the director starts on an emptied folder.
    emptyFolder(dataFolder);
    if (assetRoot.empty()) assetRoot = assetRootFromEnvironment();
    // Frames on a virtual clock take no real time: loads must not depend on it either.
    Director::instance().reset({assetRoot, dataFolder, clock_, TextureLoading::EachFrame});
}

HeadlessRunner::~HeadlessRunner() {
    Director& director = Director::instance();
    director.clearScenes();
    director.setRenderer(nullptr);
}

void HeadlessRunner::step(int frames, float dt) {
    Director& director = Director::instance();
    for (int i = 0; i < frames; ++i) {
        double micros = double(dt) * 1e6 + microsecondRemainder_;
        // At 1/60 s, three frames advance 16666, 16667 and 16667 microseconds: 50000 in all, where
        // dropping the fractions would give 49998.
        double whole = std::floor(micros);
        microsecondRemainder_ = micros - whole;
        // The clock moves first, so code run in the frame sees the time at its end.
        clock_->advanceMicroseconds(static_cast<int64_t>(whole));
        director.mainLoop(dt);
    }
}

// A part frame counts as a whole one: 0.51 s is 30.6 frames and runs 31. Zero or less runs none.
void HeadlessRunner::runFor(float seconds) {
    constexpr double kFrame = 1.0 / 60;
    // A hair of tolerance so that 0.5 s is 30 frames, not 31.
    int frames = static_cast<int>(std::ceil(double(seconds) / kFrame - 1e-6));
    step(frames, static_cast<float>(kFrame));
}

void HeadlessRunner::touchDown(Vec2 designPoint, int id) {
    Director::instance().touchesBegan({{id, designPoint}});
}

void HeadlessRunner::touchMove(Vec2 designPoint, int id) {
    Director::instance().touchesMoved({{id, designPoint}});
}

void HeadlessRunner::touchUp(Vec2 designPoint, int id) {
    Director::instance().touchesEnded({{id, designPoint}});
}

void HeadlessRunner::tap(Vec2 designPoint, int id) {
    touchDown(designPoint, id);
    touchUp(designPoint, id);
}

void HeadlessRunner::backKey() {
    Director::instance().backKeyPressed();
}

std::filesystem::path freshTestFolder(const std::string& name) {
    const char* root = std::getenv("QUORBLY_TEST_TMP");
    std::filesystem::path base = root ? std::filesystem::path(root)
                                      : std::filesystem::temp_directory_path() / "quorbly-tests";
    // ctest runs the cases of one binary as parallel processes: keep their folders apart.
    std::filesystem::path folder = base / (name + "-" + std::to_string(::getpid()));
    // A second call with the same name in one process gets the same folder, emptied again.
    emptyFolder(folder);
    return folder;
}

}  // namespace engine
