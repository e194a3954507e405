#pragma once
// Stored settings: string, bool and integer values by key, kept in one file in the data folder.
#include <filesystem>
#include <map>
#include <string>

namespace engine {

class UserDefault {
public:
    /// Larger than any settings the game writes (a few kilobytes) by far.
    static constexpr size_t kMaxFileBytes = 4u << 20;

    /// Opens the settings kept in `file`. A file that cannot be parsed or is too large is logged
    /// and renamed aside (".corrupt-<n>"), and the settings start empty; it is never silently
    /// overwritten. When `file` is a folder, a FIFO or the like, the settings live in memory only
    /// and flush() saves nothing.
    explicit UserDefault(std::filesystem::path file);

    std::string getStringForKey(const std::string& key, const std::string& fallback = {}) const;
    bool getBoolForKey(const std::string& key, bool fallback = false) const;
    int getIntegerForKey(const std::string& key, int fallback = 0) const;

    void setStringForKey(const std::string& key, const std::string& value);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);

    /// Writes all values to the file atomically. Returns false (and logs) when writing failed.
    /// While a batch is open the write waits for the end of the outermost batch.
    bool flush();

    /// Opens a batch: flushes asked for until the matching endBatch() become one write then.
    /// The director holds one over every frame and every input event.
    void beginBatch() { ++batchDepth_; }
    /// Closes a batch; the outermost one writes what was flushed inside it. False when that
    /// write failed.
    bool endBatch();
    /// Writes a flush held back by an open batch now (going to the background, quitting).
    bool flushPending();
    bool hasPendingFlush() const { return pending_; }
    /// Writes to the file so far (for benchmarks and tests of the batching).
    size_t writeCount() const { return writes_; }

    const std::filesystem::path& file() const { return file_; }
    bool canSave() const { return canSave_; }

    /// Copies the value of `key` into "<key>.corrupt-<n>" beside the settings file, for a value
    /// its reader cannot decode and is about to replace. Returns the copy's name (empty: none).
    std::filesystem::path keepValueAside(const std::string& key) const;

private:
    void load();
    bool write();

    std::filesystem::path file_;
    // Values are kept as text with a type tag so that a bool read back as a bool stays a bool.
    struct Entry {
        char type;  // 's', 'b', 'i'
        std::string text;
    };
    std::map<std::string, Entry> values_;
    bool canSave_ = true;
    int batchDepth_ = 0;
    bool pending_ = false;
    size_t writes_ = 0;
};

/// Holds the flushes of one scope (a frame, an event, one change) back into a single write.
/// A null settings pointer holds nothing.
class FlushBatch {
public:
    explicit FlushBatch(UserDefault* settings) : settings_(settings) {
        if (settings_) settings_->beginBatch();
    }
    ~FlushBatch() {
        if (settings_) settings_->endBatch();
    }
    FlushBatch(const FlushBatch&) = delete;
    FlushBatch& operator=(const FlushBatch&) = delete;

private:
    UserDefault* settings_;
};

}  // namespace engine
