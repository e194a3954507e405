/*
 * Stateless helpers for random numbers, text, clock readings and stored JSON. The time functions
 * all read the Director's clock, so they follow whatever clock it holds. The JSON readers share
 * one lookup, member, and check the kind of a value before taking it, because RapidJSON's getters
 * assert on a mismatch.
 */
#include "Function.h"

#include <cstdlib>
#include <limits>

#include "engine/Director.h"

namespace Function {

int random(int low, int high) {
    // This draw is thrown away but moves the sequence on: equal bounds use up one number, other
    // bounds two. Dropping it would change every later result for a given seed.
    lrand48();
    if (high == low) return low;
    // lrand48 gives 31 bits, more than a float holds, so the largest draws round up to exactly 1
    // and yield high itself.
    float unit = static_cast<float>(lrand48()) * 0x1p-31f;
    float value = static_cast<float>(low) + unit * static_cast<float>(high - low);
    return static_cast<int>(value);
}

std::string toString(int value) {
    return std::to_string(value);
}

std::string hourFormat(int32_t milliseconds) {
    // 125000 ms is 125 seconds and reads "02:05". Keeping just the last two digits makes 100
    // minutes read "00:00".
    int32_t seconds = milliseconds / 1000;
    auto lastTwo = [](int32_t number) {
        std::string text = "0" + std::to_string(number);
        return text.substr(text.size() - 2);
    };
    return lastTwo(seconds / 60) + ":" + lastTwo(seconds % 60);
}

int32_t millisecondsNow() {
    return engine::millisecondClock(engine::Director::instance().clock());
}

int64_t epochMillisecondsNow() {
    auto now = engine::Director::instance().clock().now();
    return now.seconds * 1000 + now.microseconds / 1000;
}

int32_t dayNumberNow() {
    return static_cast<int32_t>(engine::Director::instance().clock().now().seconds / 86400);
}

int32_t saturatingAdd(int32_t a, int64_t b) {
    // Summing in 64 bits lets 2147483647 + 1 be seen as too large and held at 2147483647.
    int64_t sum = int64_t(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

namespace {

// The result points into the caller's document, so it must not outlive that document or a change
// to it.
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace

int32_t readInt(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    // A number with a fraction or beyond 32 bits is not an Int to RapidJSON and reads as 0.
    return value && value->IsInt() ? value->GetInt() : 0;
}

int64_t readInt64(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    return value && value->IsInt64() ? value->GetInt64() : 0;
}

float readFloat(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    if (!value || !value->IsNumber()) return 0.0f;
    double number = value->GetDouble();
    // Converting a double outside float's range is undefined, so it is clamped first; 1e300
    // becomes the largest float.
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(number > kLargest    ? kLargest
                              : number < -kLargest ? -kLargest
                                                   : number);
}

std::string readString(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    if (!value || !value->IsString()) return {};
    // Passing the length keeps any zero characters inside the string.
    return std::string(value->GetString(), value->GetStringLength());
}

bool readBool(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    return value && value->IsTrue();
}

const rapidjson::Value* readArray(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    return value && value->IsArray() ? value : nullptr;
}

bool hasMember(const rapidjson::Value& object, const char* key) {
    // A key whose value is null still counts as present.
    return member(object, key) != nullptr;
}

}  // namespace Function
