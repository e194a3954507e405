#pragma once
// Stored settings: string, bool and integer values by key, kept in one file in the data folder.
#include <filesystem>
#include <map>
#include <string>

namespace engine {

class UserDefault {
public:
    /// Opens the settings kept in `file`. A file that cannot be parsed is logged and renamed aside
    /// (".corrupt-<n>"), and the settings start empty; it is never silently overwritten.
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

private:
    void load();

    std::filesystem::path file_;
    // Values are kept as text with a type tag so that a bool read back as a bool stays a bool.
    struct Entry {
        char type;  // 's', 'b', 'i'
        std::string text;
    };
    std::map<std::string, Entry> values_;
};

}  // namespace engine
