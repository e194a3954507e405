#pragma once
#include <rapidjson/document.h>
#include <cstdint>
#include <string>

// Small helpers shared by all screens.
namespace Function {

// A value in [low, high) from drand48's generator (rarely exactly high); always draws once
// more than needed, matching the game's established random sequence.
int random(int low, int high);
std::string toString(int value);
// "mm:ss" countdown of a millisecond span.
std::string hourFormat(int32_t milliseconds);
// The lives clock: wall-clock milliseconds in wrapping 32-bit arithmetic.
int32_t millisecondsNow();
// The same clock without the wrap: milliseconds since the epoch.
int64_t epochMillisecondsNow();
// Whole days since the epoch (UTC).
int32_t dayNumberNow();

// Adds without overflowing: counters stop at the ends of the 32-bit range.
int32_t saturatingAdd(int32_t a, int64_t b);

// Lenient readers for stored JSON: a missing key or a value of the wrong kind reads as 0, "",
// false, or as an empty array.
int32_t readInt(const rapidjson::Value& object, const char* key);
int64_t readInt64(const rapidjson::Value& object, const char* key);
float readFloat(const rapidjson::Value& object, const char* key);
std::string readString(const rapidjson::Value& object, const char* key);
bool readBool(const rapidjson::Value& object, const char* key);
const rapidjson::Value* readArray(const rapidjson::Value& object, const char* key);
bool hasMember(const rapidjson::Value& object, const char* key);

}  // namespace Function
