#include "engine/TextureCache.h"

#include <algorithm>
#include <filesystem>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// "a/./b.png" and "a/b.png" name one texture.
std::string keyFor(const std::string& name) {
    return std::filesystem::path(name).lexically_normal().generic_string();
}

}  // namespace

struct TextureCache::Job {
    enum class State { Queued, Decoding, Ready };
    std::string key;
    Completion done;
    State state = State::Queued;
    TexturePtr texture;
};

TextureCache::TextureCache(const FileUtils& files, TextureLoading loading)
    : files_(files), loading_(loading) {}

TextureCache::~TextureCache() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

TexturePtr TextureCache::addImage(const std::string& name) {
    std::string key = keyFor(name);
    if (auto cached = getTextureForKey(key)) return cached;
    ByteBuffer bytes = files_.getDataFromFile(key);
    if (bytes.empty()) return nullptr;
    TexturePtr texture = Texture::fromEncoded(bytes, key);
    if (texture) textures_[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& name, Completion done) {
    auto job = std::make_shared<Job>();
    job->key = keyFor(name);
    job->done = std::move(done);
    if (auto cached = getTextureForKey(job->key)) {
        job->texture = std::move(cached);
        job->state = Job::State::Ready;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        jobCount_.store(jobs_.size(), std::memory_order_release);
        if (loading_ == TextureLoading::EachFrame) return;
        if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    }
    wake_.notify_one();
}

void TextureCache::workerLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        auto next = jobs_.end();
        wake_.wait(lock, [&] {
            next = std::find_if(jobs_.begin(), jobs_.end(),
                                [](const auto& job) { return job->state == Job::State::Queued; });
            return quitting_ || next != jobs_.end();
        });
        if (quitting_) return;
        std::shared_ptr<Job> job = *next;
        job->state = Job::State::Decoding;
        lock.unlock();
        TexturePtr texture = decode(job->key);
        lock.lock();
        job->texture = std::move(texture);
        job->state = Job::State::Ready;
    }
}

TexturePtr TextureCache::decode(const std::string& key) const {
    ByteBuffer bytes = files_.getDataFromFile(key);
    TexturePtr texture = bytes.empty() ? nullptr : Texture::fromEncoded(bytes, key);
    // Decoding is what a load is for: the screen that asked will draw it.
    if (texture) texture->pixels();
    return texture;
}

// A fixed amount of work per frame, so the frame a load completes in is the same on every run.
void TextureCache::decodeOneOnThisThread() {
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        auto next = std::find_if(jobs_.begin(), jobs_.end(),
                                 [](const auto& job) { return job->state == Job::State::Queued; });
        if (next == jobs_.end()) return;
        job = *next;
    }
    TexturePtr texture = decode(job->key);
    std::lock_guard lock(mutex_);
    job->texture = std::move(texture);
    job->state = Job::State::Ready;
}

void TextureCache::deliverCompletions() {
    // Loads are asked for on the main thread: none queued, nothing to decode or deliver.
    if (jobCount_.load(std::memory_order_acquire) == 0) return;
    if (loading_ == TextureLoading::EachFrame) decodeOneOnThisThread();
    // Loads asked for by these completions wait for the next delivery, so a chain of cached
    // textures advances one step per frame like any other load.
    size_t deliverable;
    {
        std::lock_guard lock(mutex_);
        deliverable = jobs_.size();
    }
    for (; deliverable > 0; --deliverable) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty() || jobs_.front()->state != Job::State::Ready) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            jobCount_.store(jobs_.size(), std::memory_order_release);
        }
        if (job->texture) {
            // A synchronous load of the same file may have won the race; keep one texture.
            auto [slot, inserted] = textures_.emplace(job->key, job->texture);
            if (!inserted) job->texture = slot->second;
        }
        if (job->done) job->done(job->texture);
    }
}

size_t TextureCache::pendingLoads() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void TextureCache::addTexture(const std::string& key, TexturePtr texture) {
    if (texture) textures_[keyFor(key)] = std::move(texture);
}

TexturePtr TextureCache::getTextureForKey(const std::string& name) const {
    auto found = textures_.find(keyFor(name));
    return found == textures_.end() ? nullptr : found->second;
}

void TextureCache::removeTexture(const TexturePtr& texture) {
    std::erase_if(textures_, [&](const auto& entry) { return entry.second == texture; });
}

void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(keyFor(name));
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace engine
