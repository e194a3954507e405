#pragma once
// Textures by asset name. Asynchronous loads decode on one background thread, or, where frames
// must come out the same on every run (headless) or there are no threads (the browser), on the
// main thread, one image per delivery. Either way their completions run on the main thread
// between frames (see Director::mainLoop), one at a time, in the order the loads were asked for.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Texture.h"

namespace engine {

class FileUtils;

/// Where asynchronous loads decode.
enum class TextureLoading {
    Background,  ///< on the loader thread; a load completes when it is done, in real time
    EachFrame,   ///< on the main thread, one image per delivery; no thread is ever started
};

class TextureCache {
public:
    using Completion = std::function<void(TexturePtr)>;

    explicit TextureCache(const FileUtils& files,
                          TextureLoading loading = TextureLoading::Background);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Loads (or returns the cached) texture; null and a log line when missing or undecodable.
    TexturePtr addImage(const std::string& name);
    /// Loads on the background thread; `done` gets the texture (null on failure) on the main
    /// thread. A texture already cached completes on the next delivery too, never inside the call.
    void addImageAsync(const std::string& name, Completion done);
    /// Adds a texture made in memory under a key.
    void addTexture(const std::string& key, TexturePtr texture);
    TexturePtr getTextureForKey(const std::string& name) const;

    void removeTexture(const TexturePtr& texture);
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();

    /// Runs the completions of finished asynchronous loads, in order. Called by the director.
    /// With TextureLoading::EachFrame it first decodes the oldest waiting image, if any.
    void deliverCompletions();
    TextureLoading loading() const { return loading_; }
    /// Loads still queued or waiting for delivery.
    size_t pendingLoads() const;

private:
    struct Job;
    void workerLoop();
    TexturePtr decode(const std::string& key) const;
    void decodeOneOnThisThread();

    const FileUtils& files_;
    const TextureLoading loading_;
    std::map<std::string, TexturePtr> textures_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;  // in request order; the worker fills them in
    // jobs_.size(), kept beside it so that a frame with nothing asked for takes no lock.
    std::atomic<size_t> jobCount_{0};
    bool quitting_ = false;
    std::thread worker_;
};

}  // namespace engine
