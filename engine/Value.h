#pragma once
// A dynamically typed value as property lists hold them: dictionaries, arrays and scalars.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;
using ByteBuffer = std::vector<uint8_t>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Array, Dictionary };

    Value() = default;
    Value(bool v) : data_(v) {}
    Value(int v) : data_(int64_t{v}) {}
    Value(int64_t v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(ByteBuffer v) : data_(std::move(v)) {}
    Value(ValueVector v) : data_(std::move(v)) {}
    Value(ValueMap v) : data_(std::move(v)) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }

    /// Conversions are lenient like the formats they read: numbers convert between integer and
    /// real, numeric strings convert to numbers, and anything else gives the fallback.
    bool asBool(bool fallback = false) const;
    int asInt(int fallback = 0) const;
    int64_t asInt64(int64_t fallback = 0) const;
    float asFloat(float fallback = 0) const;
    double asDouble(double fallback = 0) const;
    std::string asString(const std::string& fallback = {}) const;

    /// Empty containers when the value is of another type. The non-const forms turn a value of
    /// another type into an empty container first, so a null value can be filled in place.
    const ValueVector& asArray() const;
    const ValueMap& asDict() const;
    const ByteBuffer& asData() const;
    ValueVector& asArray();
    ValueMap& asDict();

    /// Dictionary lookup; a null value when absent or when this is not a dictionary.
    const Value& operator[](const std::string& key) const;
    bool hasKey(const std::string& key) const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, ByteBuffer, ValueVector,
                 ValueMap>
        data_;
};

}  // namespace engine
