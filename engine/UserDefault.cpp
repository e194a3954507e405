/*
 * Holds settings in memory as text with a one-letter type tag, and stores them as one JSON object.
 * The constructor fills the map from the file; getters and setters then touch only the map, and
 * nothing reaches the disk until flush. Inside a batch flush merely notes that a write is due, and
 * the endBatch that closes the outermost level performs it. A file that is not a regular one turns
 * saving off for the life of the object.
 */
#include "engine/UserDefault.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/FileUtils.h"
#include "engine/JsonDocument.h"
#include "engine/Log.h"
#include "engine/Value.h"

namespace engine {

namespace fs = std::filesystem;

UserDefault::UserDefault(fs::path file) : file_(std::move(file)) {
    load();
}

void UserDefault::load() {
    removeAbandonedTemporaries(file_);
    StoredFile stored = readStoredFile(file_, kMaxFileBytes);
    switch (stored.status) {
        case StoredFile::Status::Missing:
            return;  // first run
        case StoredFile::Status::NotRegular:
            // Not ours to replace: keep everything in memory for this run.
            canSave_ = false;
            logError(
                "settings file %s cannot be used (%s); settings are kept in memory and progress "
                "cannot be saved",
                file_.c_str(), stored.problem.c_str());
            return;
        case StoredFile::Status::TooLarge:
        case StoredFile::Status::Unreadable:
            logError("cannot read settings file %s (%s); starting from defaults", file_.c_str(),
                     stored.problem.c_str());
            // values_ is still empty here, so a later write would replace the old contents; moving
            // the file away first keeps them from being overwritten.
            moveAside(file_);
            return;
        case StoredFile::Status::Read:
            break;
    }
    rapidjson::Document document;
    std::string reason;
    // Valid JSON such as an array parses without a reason, so the text for the log is filled in
    // below.
    if (!parseJson(document, stored.text, &reason) || !document.IsObject()) {
        if (reason.empty()) reason = "not a JSON object";
        logError("settings file %s cannot be parsed (%s); starting from defaults", file_.c_str(),
                 reason.c_str());
        moveAside(file_);
        return;
    }
    for (const auto& member : document.GetObject()) {
        // Taking the length explicitly keeps keys and strings that contain a zero byte whole.
        std::string key(member.name.GetString(), member.name.GetStringLength());
        const auto& value = member.value;
        if (value.IsString()) {
            values_[key] = {'s', std::string(value.GetString(), value.GetStringLength())};
        } else if (value.IsBool()) {
            values_[key] = {'b', value.GetBool() ? "true" : "false"};
        } else if (value.IsInt64()) {
            values_[key] = {'i', std::to_string(value.GetInt64())};
        } else {
            // A value such as 1.5 or a nested object never enters values_, so the next write
            // leaves it out of the file.
            logWarning("settings entry '%s' is not a string, bool or integer; ignored",
                       key.c_str());
        }
    }
}

// Puts the stored text in a file named after the key, beside the settings file. An unknown key
// gives an empty path, and the entry in memory stays as it was.
fs::path UserDefault::keepValueAside(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return {};
    return keepCopyAside(file_.parent_path() / key, found->second.text);
}

namespace {

// Rebuilds a typed value from the stored text, so that the getters below can convert between
// types; any tag other than 'b' or 'i' is treated as a string.
Value asValue(char type, const std::string& text) {
    if (type == 'b') return Value(text == "true");
    if (type == 'i') return Value(Value(text).asInt64());
    return Value(text);
}

}  // namespace

// Returns the text whatever the tag: an integer 7 reads as "7" and a bool as "true" or "false".
std::string UserDefault::getStringForKey(const std::string& key,
                                         const std::string& fallback) const {
    auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second.text;
}

bool UserDefault::getBoolForKey(const std::string& key, bool fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    return asValue(found->second.type, found->second.text).asBool(fallback);
}

int UserDefault::getIntegerForKey(const std::string& key, int fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    return asValue(found->second.type, found->second.text).asInt(fallback);
}

// Replaces the tag along with the text, so a key can change type. As with the other setters, the
// change stays in memory until a flush.
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    values_[key] = {'s', value};
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    // asValue and write compare with exactly "true", so the spelling matters.
    values_[key] = {'b', value ? "true" : "false"};
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    values_[key] = {'i', std::to_string(value)};
}

// Inside a batch, true means only that the write was put off; its real outcome comes from the
// endBatch that performs it.
bool UserDefault::flush() {
    if (!canSave_) return false;  // said once, when the file was found unusable
    if (batchDepth_ > 0) {
        pending_ = true;
        return true;
    }
    return write();
}

// With depth 2 this drops to 1 and returns true without writing; the next call reaches 0 and
// writes once, however many flushes were asked for. An extra call leaves the depth at 0.
bool UserDefault::endBatch() {
    if (batchDepth_ > 0) --batchDepth_;
    return batchDepth_ > 0 || flushPending();
}

bool UserDefault::flushPending() {
    // Nothing pending counts as success and leaves the file untouched.
    return !pending_ || write();
}

bool UserDefault::write() {
    pending_ = false;
    // Counts attempts, failed ones included.
    ++writes_;
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, entry] : values_) {
        writer.Key(key.data(), rapidjson::SizeType(key.size()));
        if (entry.type == 'b') {
            writer.Bool(entry.text == "true");
        } else if (entry.type == 'i') {
            // Written as 64 bits so that a loaded integer too large for int survives being saved
            // again.
            writer.Int64(Value(entry.text).asInt64());
        } else {
            writer.String(entry.text.data(), rapidjson::SizeType(entry.text.size()));
        }
    }
    writer.EndObject();
    std::string json(buffer.GetString(), buffer.GetSize());
    json += '\n';
    if (!writeFileAtomically(file_, json)) {
        logError("settings were not saved to %s", file_.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
