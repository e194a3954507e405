/*
 * Drives the game through one shared object that owns the file, texture, audio and settings
 * services and a stack of scenes. Each mainLoop call runs posted tasks, steps the scheduler,
 * switches scenes and draws the running one. Replacing, pushing or popping a scene normally
 * changes just the stack, and running_ catches up in the next animated frame, so the two can
 * differ for a while. Touches and keys do not wait for a frame: they go straight to the running
 * scene's layers, front first. Posted tasks sit behind a mutex, while scenes and touches have no
 * lock.
 */
#include "engine/Director.h"

#include "engine/Label.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/SilentAudio.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

namespace engine {

namespace {
constexpr Size kDefaultDesignSize{1024, 600};
constexpr double kDefaultInterval = 1.0 / 60;
}  // namespace

Director& Director::instance() {
    static Director director;
    return director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      files_(std::make_unique<FileUtils>()),
      audio_(std::make_unique<SilentAudio>()),
      clock_(std::make_shared<SystemClock>()) {
    textures_ = std::make_unique<TextureCache>(*files_);
    frames_cache_ = std::make_unique<SpriteFrameCache>(*files_, *textures_);
    updateViewport();
}

Director::~Director() {
    // Nodes tell the scheduler they are gone, so they go while it still exists.
    clearScenes();
    scheduler_->clear();
}

void Director::reset(const Config& config) {
    // Whichever thread calls reset() counts as the main one from here on.
    mainThread_ = std::this_thread::get_id();
    clearScenes();
    scheduler_->clear();
    renderer_ = nullptr;
    touches_.clear();
    navigation_ = nullptr;
    {
        std::lock_guard lock(tasksMutex_);
        tasks_.clear();
    }
    ending_ = false;
    animating_ = true;
    interval_ = kDefaultInterval;
    frames_ = 0;
    design_ = kDefaultDesignSize;
    frameSize_ = kDefaultDesignSize;
    updateViewport();

    clock_ = config.clock ? config.clock : std::make_shared<SystemClock>();
    std::filesystem::path dataFolder =
        config.dataFolder.empty() ? defaultDataFolder() : config.dataFolder;

    // The caches refer to the file service, so they go first and come back after it.
    frames_cache_.reset();
    textures_.reset();
    auto files = std::make_unique<FileUtils>();
    files->shareParsedFilesWith(*files_);  // parsed once per process, whatever the asset root
    // The old file service must live until this move, because the new one has just taken its
    // parsed files from it.
    files_ = std::move(files);
    if (!config.assetRoot.empty()) files_->setAssetRoot(config.assetRoot);
    files_->setWritablePath(dataFolder);
    textures_ = std::make_unique<TextureCache>(*files_, config.textureLoading);
    frames_cache_ = std::make_unique<SpriteFrameCache>(*files_, *textures_);
    settings_ = std::make_unique<UserDefault>(dataFolder / "settings.json");
    audio_ = std::make_unique<SilentAudio>();
}

UserDefault& Director::userDefault() {
    // Covers callers that ask for settings before reset() has run, since the constructor leaves
    // settings_ null.
    if (!settings_)
        settings_ = std::make_unique<UserDefault>(defaultDataFolder() / "settings.json");
    return *settings_;
}

void Director::setAudio(std::unique_ptr<Audio> audio) {
    // A null argument means silence, so audio_ can be used without a null check.
    audio_ = audio ? std::move(audio) : std::make_unique<SilentAudio>();
}

void Director::purgeCachedData() {
    frames_cache_->removeSpriteFrames();
    textures_->removeAllTextures();
    purgeFontCaches();
}

// --- Scenes -------------------------------------------------------------------------------

void Director::runWithScene(ScenePtr scene) {
    if (!scene) {
        logWarning("director: runWithScene without a scene");
        return;
    }
    if (running_ || !stack_.empty()) {
        logWarning("director: a scene already runs; replacing it instead");
        replaceScene(std::move(scene));
        return;
    }
    stack_.push_back(scene);
    running_ = std::move(scene);
    running_->onEnter();
}

void Director::replaceScene(ScenePtr scene) {
    if (!scene) {
        logWarning("director: replaceScene without a scene");
        return;
    }
    if (stack_.empty()) {
        if (!running_) {
            runWithScene(std::move(scene));
            return;
        }
        stack_.push_back(std::move(scene));
        return;
    }
    // The scene being replaced stays in running_ and gets its onExit and cleanup when the frame
    // loop applies the change.
    stack_.back() = std::move(scene);
}

void Director::pushScene(ScenePtr scene) {
    if (!scene) {
        logWarning("director: pushScene without a scene");
        return;
    }
    stack_.push_back(std::move(scene));
}

void Director::popScene() {
    // The last scene is not popped: leaving it ends the game instead, so the stack keeps a top for
    // applyPendingScene() to read.
    if (stack_.size() <= 1) {
        end();
        return;
    }
    stack_.pop_back();
}

// Called only when sceneChangePending(): the frame loop checks it inline.
void Director::applyPendingScene() {
    // Holding a reference of its own keeps the next scene alive even if onExit below changes the
    // stack. With B pushed over A, A exits but is not cleaned up; when B is popped, B exits and is
    // cleaned up, and A enters again.
    ScenePtr next = stack_.back();
    if (running_) {
        ScenePtr leaving = std::move(running_);
        leaving->onExit();
        // A scene kept on the stack waits underneath; any other is done with.
        bool kept = std::find(stack_.begin(), stack_.end(), leaving) != stack_.end();
        if (!kept) leaving->cleanup();
    }
    running_ = std::move(next);
    running_->onEnter();
}

void Director::clearScenes() {
    // Both the stack and running_ are emptied before their scenes get a callback, so a callback
    // that looks at the director finds no scene left.
    std::vector<ScenePtr> scenes = std::move(stack_);
    stack_.clear();
    if (ScenePtr leaving = std::move(running_)) {
        if (leaving->isRunning()) leaving->onExit();
        leaving->cleanup();
    }
    for (auto& scene : scenes) scene->cleanup();
}

// --- Frame loop ---------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    // Lives until the function returns, so it spans the tasks, the scheduler and the drawing, and
    // also the early return below.
    FlushBatch frameWrites(settings_.get());
    runMainThreadTasks();
    textures_->deliverCompletions();
    // Tasks and finished texture loads are handled even while animation is stopped; the frame
    // count, scheduler, scene changes and drawing are not.
    if (!animating_) return;
    ++frames_;
    if (navigation_) navigation_->navigationFrame(dt);
    scheduler_->tick(dt);
    // Coming after the tick, this lets a scene requested by a scheduled callback be entered and
    // drawn in the same frame.
    if (sceneChangePending()) applyPendingScene();
    if (renderer_ && running_) {
        // The local reference keeps the scene alive through its own drawing, whatever happens to
        // running_ meanwhile.
        ScenePtr scene = running_;
        scene->visit(*renderer_, AffineTransform::identity(), 255, colors::white);
    }
}

void Director::runOnMainThread(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard lock(tasksMutex_);
        tasks_.push_back(std::move(task));
    }
    // Set after the task is in the list. The other way round, a frame could clear the flag, find
    // the list empty and leave the task waiting for some later post.
    tasksPosted_.store(true, std::memory_order_release);
}

void Director::runMainThreadTasks() {
    // Most frames have none: no lock then. A task posted after the flag is read waits a frame.
    if (!tasksPosted_.load(std::memory_order_acquire)) return;
    // Cleared before the list is taken. A task that slips in between runs now and costs one empty
    // pass next frame; clearing afterwards could wipe the flag of a task still in the list.
    tasksPosted_.store(false, std::memory_order_relaxed);
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(tasksMutex_);
        // Swapping the list out frees the mutex before any task runs, so a task may itself call
        // runOnMainThread() without deadlock.
        due.swap(tasks_);
    }
    // Tasks posted while these run wait for the next frame.
    for (auto& task : due) task();
}

// --- Resolution ---------------------------------------------------------------------------

void Director::setDesignResolution(Size design) {
    if (design.width <= 0 || design.height <= 0) {
        logWarning("director: design resolution %gx%g ignored", design.width, design.height);
        return;
    }
    design_ = design;
    updateViewport();
}

void Director::setFrameSize(Size pixels) {
    frameSize_ = pixels;
    updateViewport();
}

void Director::updateViewport() {
    if (frameSize_.width <= 0 || frameSize_.height <= 0) {
        // Without a usable window size the scale stays 1, so that convertToGL() does not divide by
        // zero.
        viewport_ = {1, Rect(0, 0, design_.width, design_.height)};
        return;
    }
    // Show all: the whole design area, scaled uniformly, centred between bands.
    float scale = std::min(frameSize_.width / design_.width, frameSize_.height / design_.height);
    // A 1024x600 design in a 1920x1080 window has ratios 1.875 and 1.8. The smaller wins, giving
    // 1843.2x1080 pixels with a band of 38.4 on the left and right.
    float width = design_.width * scale;
    float height = design_.height * scale;
    viewport_.scale = scale;
    viewport_.pixels =
        Rect((frameSize_.width - width) / 2, (frameSize_.height - height) / 2, width, height);
}

Vec2 Director::convertToGL(Vec2 viewPoint) const {
    // View y runs down and design y runs up, so y is measured from the area's bottom edge. Points
    // in the bands are not clamped and come out below zero or beyond the design size.
    const Rect& area = viewport_.pixels;
    return {(viewPoint.x - area.minX()) / viewport_.scale,
            (area.maxY() - viewPoint.y) / viewport_.scale};
}

Vec2 Director::convertToView(Vec2 designPoint) const {
    const Rect& area = viewport_.pixels;
    return {area.minX() + designPoint.x * viewport_.scale,
            area.maxY() - designPoint.y * viewport_.scale};
}

// --- Input --------------------------------------------------------------------------------

void Director::touchesBegan(const std::vector<std::pair<int, Vec2>>& touches) {
    dispatchTouches(TouchPhase::Began, touches);
}
void Director::touchesMoved(const std::vector<std::pair<int, Vec2>>& touches) {
    dispatchTouches(TouchPhase::Moved, touches);
}
void Director::touchesEnded(const std::vector<std::pair<int, Vec2>>& touches) {
    dispatchTouches(TouchPhase::Ended, touches);
}
void Director::touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches) {
    dispatchTouches(TouchPhase::Cancelled, touches);
}

void Director::dispatchTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& touches) {
    FlushBatch eventWrites(settings_.get());
    auto recordOf = [this](int id) {
        return std::find_if(touches_.begin(), touches_.end(),
                            [id](const Touch& t) { return t.id == id; });
    };
    std::vector<int> ids;
    for (const auto& [id, location] : touches) {
        auto record = recordOf(id);
        if (phase == TouchPhase::Began) {
            // A second Began for an id that is already down starts that touch afresh.
            if (record != touches_.end()) touches_.erase(record);
            touches_.push_back(Touch{id, location, location, location});
        } else if (record == touches_.end()) {
            logWarning("director: touch %d was never down; ignored", id);
            continue;
        } else {
            record->previousLocation = record->location;
            record->location = location;
        }
        ids.push_back(id);
    }
    if (ids.empty()) return;
    // Copies: a handler may inject more touches while this event is delivered.
    std::vector<Touch> changed;
    // Each id was recorded in the loop above and nothing has been erased since, so the lookup
    // cannot miss.
    for (int id : ids) changed.push_back(*recordOf(id));
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Ended touches leave the list before delivery, so a handler that starts a new touch with
        // the same id does not have it erased afterwards.
        for (int id : ids) {
            auto record = recordOf(id);
            // An id listed twice in one call is already gone the second time.
            if (record != touches_.end()) touches_.erase(record);
        }
    }
    Touches event;
    // The pointers are taken once `changed` is complete, as growing it could move its elements.
    // They die with this call, so handlers must copy what they want to keep.
    for (const Touch& touch : changed) event.push_back(&touch);
    deliverTouches(phase, event);
}

namespace {

void collectLayersInDrawOrder(const std::shared_ptr<Node>& node, std::vector<LayerPtr>& out) {
    const auto& children = node->getChildren();
    // Relies on children being sorted by z order. Children at -1, 0 and 2 give -1, the node
    // itself, 0, 2, which layersFrontFirst() reverses to 2, 0, node, -1.
    size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i)
        collectLayersInDrawOrder(children[i], out);
    if (auto layer = std::dynamic_pointer_cast<Layer>(node)) out.push_back(std::move(layer));
    for (; i < children.size(); ++i) collectLayersInDrawOrder(children[i], out);
}

}  // namespace

std::vector<LayerPtr> Director::layersFrontFirst() const {
    std::vector<LayerPtr> layers;
    // The result is a snapshot of shared pointers, so layers removed by a handler stay valid while
    // the caller walks the list.
    if (running_) collectLayersInDrawOrder(running_, layers);
    std::reverse(layers.begin(), layers.end());
    return layers;
}

void Director::deliverTouches(TouchPhase phase, const Touches& touches) {
    // Each layer is asked again just before its turn: an earlier handler may have removed it
    // or switched its touches off.
    for (const LayerPtr& layer : layersFrontFirst()) {
        if (!layer->isRunning() || !layer->isTouchEnabled()) continue;
        // Nothing stops the event at the first taker: every layer that passes the check above gets
        // it.
        switch (phase) {
            case TouchPhase::Began:
                layer->onTouchesBegan(touches);
                break;
            case TouchPhase::Moved:
                layer->onTouchesMoved(touches);
                break;
            case TouchPhase::Ended:
                layer->onTouchesEnded(touches);
                break;
            case TouchPhase::Cancelled:
                layer->onTouchesCancelled(touches);
                break;
        }
    }
}

void Director::backKeyPressed() {
    FlushBatch eventWrites(settings_.get());
    for (const LayerPtr& layer : layersFrontFirst()) {
        // All running layers with the keypad enabled hear the key, not just the front one.
        if (layer->isRunning() && layer->isKeypadEnabled()) layer->keyBackClicked();
    }
}

void Director::navigationButton(NavButton button, bool down, NavDevice device) {
    // A navigation handler takes over every button, Back included. Without one, pressing Back acts
    // as the back key, and releases and other buttons do nothing.
    if (navigation_) {
        navigation_->navigationButton(button, down, device);
    } else if (button == NavButton::Back && down) {
        backKeyPressed();
    }
}

void Director::navigationStick(Vec2 value) {
    if (navigation_) navigation_->navigationStick(value);
}

void Director::navigationDevicesLost() {
    if (navigation_) navigation_->navigationDevicesLost();
}

void Director::keyPressed(char key) {
    FlushBatch eventWrites(settings_.get());
    for (const LayerPtr& layer : layersFrontFirst()) {
        if (layer->isRunning() && layer->isKeypadEnabled()) layer->keyPressed(key);
    }
}

// --- Time ---------------------------------------------------------------------------------

int32_t millisecondClock(const Clock& clock) {
    WallTime now = clock.now();
    // Unsigned arithmetic wraps without overflow; the result is read back as signed 32-bit.
    uint64_t millis =
        static_cast<uint64_t>(now.seconds) * 1000u + static_cast<uint64_t>(now.microseconds / 1000);
    // Keeps the low 32 bits, so the value wraps about every 49.7 days and may be negative:
    // 1,700,000,000 s gives -807,049,216.
    return static_cast<int32_t>(static_cast<uint32_t>(millis));
}

}  // namespace engine
