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
    bool flush();

    const std::filesystem::path& file() const { return file_; }
    bool canSave() const { return canSave_; }

    /// Copies the value of `key` into "<key>.corrupt-<n>" beside the settings file, for a value
    /// its reader cannot decode and is about to replace. Returns the copy's name (empty: none).
    std::filesystem::path keepValueAside(const std::string& key) const;

private:
    void load();

    std::filesystem::path file_;
    // Values are kept as text with a type tag so that a bool read back as a bool stays a bool.
    struct Entry {
        char type;  // 's', 'b', 'i'
        std::string text;
    };
    std::map<std::string, Entry> values_;
    bool canSave_ = true;
};

}  // namespace engine
