#include "engine/UserDefault.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Value.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

bool pathIsTaken(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Keeps an unreadable settings file for inspection under the first free ".corrupt-N" name.
void moveAside(const fs::path& file) {
    for (int n = 1;; ++n) {
        fs::path aside = file;
        aside += ".corrupt-" + std::to_string(n);
        if (pathIsTaken(aside)) continue;
        std::error_code ec;
        fs::rename(file, aside, ec);
        if (ec) {
            logError(
                "cannot move the unreadable settings file %s aside: %s; it will be replaced "
                "at the next save",
                file.c_str(), ec.message().c_str());
        } else {
            logError("the unreadable settings file was kept as %s", aside.c_str());
        }
        return;
    }
}

}  // namespace

UserDefault::UserDefault(fs::path file) : file_(std::move(file)) {
    load();
}

void UserDefault::load() {
    removeAbandonedTemporaries(file_);
    if (!pathIsTaken(file_)) return;  // first run
    auto text = readText(file_);
    if (!text) {
        logError("cannot read settings file %s; starting from defaults", file_.c_str());
        moveAside(file_);
        return;
    }
    rapidjson::Document document;
    document.Parse(text->data(), text->size());
    if (document.HasParseError() || !document.IsObject()) {
        const char* reason = document.HasParseError()
                                 ? rapidjson::GetParseError_En(document.GetParseError())
                                 : "not a JSON object";
        logError("settings file %s cannot be parsed (%s, offset %zu); starting from defaults",
                 file_.c_str(), reason, document.GetErrorOffset());
        moveAside(file_);
        return;
    }
    for (const auto& member : document.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        const auto& value = member.value;
        if (value.IsString()) {
            values_[key] = {'s', std::string(value.GetString(), value.GetStringLength())};
        } else if (value.IsBool()) {
            values_[key] = {'b', value.GetBool() ? "true" : "false"};
        } else if (value.IsInt64()) {
            values_[key] = {'i', std::to_string(value.GetInt64())};
        } else {
            logWarning("settings entry '%s' is not a string, bool or integer; ignored",
                       key.c_str());
        }
    }
}

namespace {

Value asValue(char type, const std::string& text) {
    if (type == 'b') return Value(text == "true");
    if (type == 'i') return Value(Value(text).asInt64());
    return Value(text);
}

}  // namespace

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

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    values_[key] = {'s', value};
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    values_[key] = {'b', value ? "true" : "false"};
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    values_[key] = {'i', std::to_string(value)};
}

bool UserDefault::flush() {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, entry] : values_) {
        writer.Key(key.data(), rapidjson::SizeType(key.size()));
        if (entry.type == 'b') {
            writer.Bool(entry.text == "true");
        } else if (entry.type == 'i') {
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
