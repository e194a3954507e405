/*
 * Reads a dynamically typed value as whatever type the caller asks for. The scalar readers switch
 * on the stored type and pass strings through parseNumber(), which accepts a number only when it
 * fills the whole trimmed text. Integer reads go through 64 bits and clamp at the ends of the
 * range instead of wrapping. The const container readers return a reference to the stored
 * container or to a shared empty one, while the non-const ones replace a value of another type.
 * The switches rely on type(), so the Type enum and the variant's alternatives must keep the same
 * order.
 */
#include "engine/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/CharConv.h"

namespace engine {

namespace {

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The whole (trimmed) text must be the number; "12abc" is not a number.
template <typename Number>
bool parseNumber(std::string_view text, Number& out) {
    text = trimmed(text);
    // One leading plus is dropped, so "+5" is converted as "5"; a lone "+" leaves nothing and is
    // refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = engine::fromChars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Clamps where a plain cast would change the number: 3000000000 becomes 2147483647 for a 32-bit
// int.
template <typename Int>
Int clampedTo(int64_t v) {
    if (v < std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
    if (v > std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// Casting a double outside the target's range is undefined in C++, so NaN and both ends are dealt
// with before the cast, which then cuts towards zero.
int64_t realAsInt64(double v) {
    if (std::isnan(v)) return 0;
    if (v <= double(std::numeric_limits<int64_t>::min()))
        return std::numeric_limits<int64_t>::min();
    // The largest int64_t rounds up to 2^63 as a double, which no longer fits, so the test must be
    // >= and not >.
    if (v >= double(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(v);
}

// Text that is no whole integer gets a second try as a real: "2.7" stops at the point, is read
// again as 2.7 and gives 2. On false, out may have been changed, so callers must use their
// fallback.
bool stringAsInt64(std::string_view text, int64_t& out) {
    if (parseNumber(text, out)) return true;
    double real = 0;
    if (!parseNumber(text, real) || std::isnan(real)) return false;
    out = realAsInt64(real);
    return true;
}

std::string realAsString(double v) {
    char buffer[64];
    auto [end, ec] = engine::toChars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

// The words are matched with their exact case, then numbers are tried: "0" is false, "2" is true,
// and "True" gives the fallback.
bool Value::asBool(bool fallback) const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_);
        case Type::Integer:
            return std::get<int64_t>(data_) != 0;
        case Type::Real:
            return std::get<double>(data_) != 0;
        case Type::String: {
            std::string_view text = trimmed(std::get<std::string>(data_));
            if (text == "true" || text == "yes" || text == "YES") return true;
            if (text == "false" || text == "no" || text == "NO") return false;
            double number = 0;
            return parseNumber(text, number) ? number != 0 : fallback;
        }
        default:
            return fallback;
    }
}

int64_t Value::asInt64(int64_t fallback) const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Type::Integer:
            return std::get<int64_t>(data_);
        case Type::Real:
            return realAsInt64(std::get<double>(data_));
        case Type::String: {
            int64_t number = 0;
            return stringAsInt64(std::get<std::string>(data_), number) ? number : fallback;
        }
        default:
            return fallback;
    }
}

// Both paths clamp the 64-bit result, so a real of 3e9 gives 2147483647 and not a wrapped negative
// number.
int Value::asInt(int fallback) const {
    if (type() == Type::String) {
        int64_t number = 0;
        return stringAsInt64(std::get<std::string>(data_), number) ? clampedTo<int>(number)
                                                                   : fallback;
    }
    bool numeric = type() == Type::Bool || type() == Type::Integer || type() == Type::Real;
    return numeric ? clampedTo<int>(asInt64()) : fallback;
}

// Integers beyond 2^53 can lose their lowest digits here; use asInt64() where they matter.
double Value::asDouble(double fallback) const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Type::Integer:
            return double(std::get<int64_t>(data_));
        case Type::Real:
            return std::get<double>(data_);
        case Type::String: {
            double number = 0;
            return parseNumber(std::get<std::string>(data_), number) ? number : fallback;
        }
        default:
            return fallback;
    }
}

float Value::asFloat(float fallback) const {
    return static_cast<float>(asDouble(fallback));
}

std::string Value::asString(const std::string& fallback) const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? "true" : "false";
        case Type::Integer:
            return std::to_string(std::get<int64_t>(data_));
        case Type::Real:
            return realAsString(std::get<double>(data_));
        case Type::String:
            return std::get<std::string>(data_);
        default:
            return fallback;
    }
}

// The static empty array lives as long as the program, so the reference holds even when the value
// is of another type.
const ValueVector& Value::asArray() const {
    static const ValueVector empty;
    auto* array = std::get_if<ValueVector>(&data_);
    return array ? *array : empty;
}

const ValueMap& Value::asDict() const {
    static const ValueMap empty;
    auto* dict = std::get_if<ValueMap>(&data_);
    return dict ? *dict : empty;
}

const ByteBuffer& Value::asData() const {
    static const ByteBuffer empty;
    auto* bytes = std::get_if<ByteBuffer>(&data_);
    return bytes ? *bytes : empty;
}

// Discards what a value of another type held. A non-const value picks this overload even for
// reading, so read through a const reference when the content must stay.
ValueVector& Value::asArray() {
    if (type() != Type::Array) data_ = ValueVector{};
    return std::get<ValueVector>(data_);
}

ValueMap& Value::asDict() {
    if (type() != Type::Dictionary) data_ = ValueMap{};
    return std::get<ValueMap>(data_);
}

// Missing keys give a reference to a shared null value, so lookups can be chained through absent
// levels. A key stored with a null value looks the same; hasKey() tells them apart.
const Value& Value::operator[](const std::string& key) const {
    static const Value null;
    auto* dict = std::get_if<ValueMap>(&data_);
    if (!dict) return null;
    auto found = dict->find(key);
    return found == dict->end() ? null : found->second;
}

bool Value::hasKey(const std::string& key) const {
    auto* dict = std::get_if<ValueMap>(&data_);
    return dict && dict->count(key) != 0;
}

}  // namespace engine
