/*
 * Checks the lenient value type and the property-list reader and writer built on it. The first
 * group reads values through typed accessors: const reads convert or fall back, while non-const
 * container access can change the value in place. The plist group goes from text to a Value tree,
 * then back through the writer and the reader again. No state is shared between tests; they use
 * only local values and one constant sample document.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ServiceTestSupport.h"
#include "engine/Plist.h"
#include "engine/Value.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

TEST(Value, LenientConversionsBetweenNumbersStringsAndBools) {
    struct Case {
        Value value;
        int asInt;
        double asDouble;
        bool asBool;
        std::string asString;
    };
    // Reals lose their fraction towards zero, so -2.75 reads as -2, not -3. Text must be a number
    // as a whole: " 3.5e2 " gives 350 despite its spaces, but "12abc" gives the fallback, not 12.
    // The text "true" counts as a bool only; as a number it yields the fallback.
    const Case cases[] = {
        {Value(42), 42, 42.0, true, "42"},
        {Value(int64_t{-7}), -7, -7.0, true, "-7"},
        {Value(2.75), 2, 2.75, true, "2.75"},
        {Value(-2.75), -2, -2.75, true, "-2.75"},
        {Value(0.0), 0, 0.0, false, "0"},
        {Value(true), 1, 1.0, true, "true"},
        {Value(false), 0, 0.0, false, "false"},
        {Value("17"), 17, 17.0, true, "17"},
        {Value(" 3.5e2 "), 350, 350.0, true, " 3.5e2 "},
        {Value("+8"), 8, 8.0, true, "+8"},
        {Value("true"), -1, -1.0, true, "true"},
        {Value("12abc"), -1, -1.0, false, "12abc"},
        {Value(""), -1, -1.0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asString);
        // The fallback of -1 differs from 0, so a failed conversion can be told from a real zero
        // such as Value(false).
        EXPECT_EQ(c.value.asInt(-1), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(-1), c.asDouble);
        EXPECT_EQ(c.value.asBool(false), c.asBool);
        EXPECT_EQ(c.value.asString("fallback"), c.asString);
    }
}

TEST(Value, OtherTypesGiveTheFallbackAndEmptyContainers) {
    const Value null;
    const Value array(ValueVector{Value(1)});
    const Value dict(ValueMap{{"k", Value(1)}});
    // Null, array and dictionary have no scalar reading, so the caller's fallback comes back. Data
    // has no fallback parameter and comes back empty instead.
    for (const Value* v : {&null, &array, &dict}) {
        EXPECT_EQ(v->asInt(9), 9);
        EXPECT_EQ(v->asString("none"), "none");
        EXPECT_TRUE(v->asData().empty());
    }
    EXPECT_TRUE(null.asArray().empty());
    EXPECT_TRUE(array.asDict().empty());
    EXPECT_TRUE(dict.asArray().empty());
    // A lookup on a const value cannot insert, so a missing key, or a key asked of an array, reads
    // as null.
    EXPECT_TRUE(dict["missing"].isNull());
    EXPECT_TRUE(array["k"].isNull());
    EXPECT_EQ(dict["k"].asInt(), 1);
    EXPECT_TRUE(dict.hasKey("k"));
    EXPECT_FALSE(array.hasKey("k"));
}

TEST(Value, HugeNumbersClampInsteadOfWrapping) {
    // 2 to the power 40 is far above the largest 32-bit int. Keeping only the low bits would give
    // 0, so the expected maximum tells clamping from wrapping.
    EXPECT_EQ(Value(int64_t{1} << 40).asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Value(-1e300).asInt64(), std::numeric_limits<int64_t>::min());
    // NaN has no nearest integer and gives 0, not the fallback 5: the value is a number, so the
    // fallback for unconvertible types does not apply.
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).asInt(5), 0);
    EXPECT_EQ(Value("1e300").asInt64(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Value("99999999999").asInt(), std::numeric_limits<int>::max());
}

TEST(Value, NullIsFilledInPlace) {
    Value v;
    // The reference points into v itself. Appending through it and then reading v["list"] shows
    // that both the null root and the new null entry became containers in place, not in a
    // temporary copy.
    Value& list = v.asDict()["list"];
    list.asArray().emplace_back(3);
    EXPECT_EQ(v["list"].asArray().at(0).asInt(), 3);
    Value text("words");
    // Non-const container access to a value of another type discards the old content: "words" is
    // gone and the array holds just the new element. Code that only wants to look should go
    // through a const Value.
    text.asArray().emplace_back(1);
    EXPECT_EQ(text.type(), Value::Type::Array) << "another type becomes an empty container";
    EXPECT_EQ(text.asArray().size(), 1u);
}

// The sample mixes the awkward forms: named and numeric character references, self-closing
// elements, base64 on its own indented line, text with significant spaces, and containers inside
// an array.
constexpr const char* kEveryKind = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key>
    <string>Tom &amp; Jerry &lt;3 &#x41;</string>
    <key>count</key>
    <integer>-12</integer>
    <key>ratio</key>
    <real>1.5e-3</real>
    <key>plainReal</key>
    <real>32</real>
    <key>yes</key>
    <true/>
    <key>no</key>
    <false/>
    <key>blob</key>
    <data>
    AAEC/w==
    </data>
    <key>when</key>
    <date>2013-05-01T10:00:00Z</date>
    <key>emptyArray</key>
    <array/>
    <key>emptyDict</key>
    <dict/>
    <key>emptyString</key>
    <string/>
    <key>spaced</key>
    <string>  two  spaces  </string>
    <key>nested</key>
    <array>
        <dict><key>x</key><integer>1</integer></dict>
        <array><string>a</string><string>b</string></array>
    </array>
</dict>
</plist>
)";

TEST(Plist, ReadsEveryKindOfValue) {
    Value root;
    std::string error;
    ASSERT_TRUE(engine::parsePlist(kEveryKind, root, &error)) << error;
    // The references decode to plain characters; &#x41; is hexadecimal 41, the letter A.
    EXPECT_EQ(root["name"].asString(), "Tom & Jerry <3 A");
    EXPECT_EQ(root["count"].type(), Value::Type::Integer);
    EXPECT_EQ(root["count"].asInt(), -12);
    EXPECT_EQ(root["ratio"].type(), Value::Type::Real);
    EXPECT_DOUBLE_EQ(root["ratio"].asDouble(), 0.0015);
    // The element name decides the type, not the digits: 32 inside a real element stays Real,
    // though it converts to the integer 32.
    EXPECT_EQ(root["plainReal"].type(), Value::Type::Real);
    EXPECT_EQ(root["plainReal"].asInt(), 32);
    EXPECT_EQ(root["yes"], Value(true));
    EXPECT_EQ(root["no"], Value(false));
    // The line breaks and indentation around the base64 are skipped. AAEC decodes to 00 01 02, and
    // the padded /w== adds the single byte ff.
    EXPECT_EQ(root["blob"].asData(), (engine::ByteBuffer{0x00, 0x01, 0x02, 0xff}));
    // Dates are kept as their text, with no date type of their own.
    EXPECT_EQ(root["when"].asString(), "2013-05-01T10:00:00Z");
    EXPECT_EQ(root["emptyArray"].type(), Value::Type::Array);
    EXPECT_EQ(root["emptyDict"].type(), Value::Type::Dictionary);
    EXPECT_EQ(root["emptyString"], Value(""));
    // Spaces in a string element are content and must not be trimmed or collapsed.
    EXPECT_EQ(root["spaced"].asString(), "  two  spaces  ");
    const auto& nested = root["nested"].asArray();
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[0]["x"].asInt(), 1);
    EXPECT_EQ(nested[1].asArray(), (ValueVector{Value("a"), Value("b")}));
}

TEST(Plist, AcceptsEitherDoctypeOrNone) {
    const char* prologues[] = {
        "",
        R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)",
        R"(<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)",
    };
    for (const char* prologue : prologues) {
        std::string xml = std::string("<?xml version=\"1.0\"?>\n") + prologue +
                          "\n<plist version=\"1.0\"><array><integer>5</integer></array></plist>";
        Value root;
        // The error argument is left out here, so the parser must also work without one.
        ASSERT_TRUE(engine::parsePlist(xml, root)) << prologue;
        EXPECT_EQ(root.asArray().at(0).asInt(), 5);
    }
}

TEST(Plist, MalformedInputFailsWithAReasonAndANullResult) {
    struct Case {
        const char* what;
        std::string xml;
    };
    auto wrap = [](const std::string& body) {
        return "<plist version=\"1.0\">" + body + "</plist>";
    };
    // Apart from text that is not well-formed XML, the cases break plist rules: a missing plist
    // wrapper, zero or two root values, keys and values that do not pair up, and scalar text that
    // does not parse completely.
    const Case cases[] = {
        {"empty text", ""},
        {"not XML", "this is not a plist"},
        {"unclosed element", wrap("<dict><key>a</key><string>x</dict>")},
        {"wrong root", "<dict><key>a</key><string>x</string></dict>"},
        {"no value", "<plist version=\"1.0\"></plist>"},
        {"two values", wrap("<true/><false/>")},
        {"key without value", wrap("<dict><key>a</key></dict>")},
        {"value without key", wrap("<dict><string>a</string></dict>")},
        {"bad integer", wrap("<integer>12x</integer>")},
        {"empty integer", wrap("<integer></integer>")},
        {"bad real", wrap("<real>1.2.3</real>")},
        {"bad data", wrap("<data>!!!</data>")},
        {"unknown element", wrap("<array><float>1</float></array>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from 42 shows that a failed parse clears the result; a null start would pass
        // even if the parser left it untouched.
        Value root(42);
        std::string error;
        EXPECT_FALSE(engine::parsePlist(c.xml, root, &error));
        EXPECT_TRUE(root.isNull());
        EXPECT_FALSE(error.empty());
        // The reason has to stay on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(Plist, WriteThenReadGivesTheSameValue) {
    ValueMap dict;
    // An XML reader turns a literal CR LF into LF, so this text survives only if the writer
    // escapes the carriage return as well as the markup characters.
    dict["text"] = Value("a < b && c > d\r\nline");
    // The magnitude is 2 to the power 53 plus 1, which a double cannot hold, so a detour through
    // floating point would change the last digit.
    dict["int"] = Value(int64_t{-9007199254740993});
    dict["real"] = Value(0.1);
    dict["tiny"] = Value(6.02e-23);
    dict["flag"] = Value(true);
    dict["bytes"] = Value(engine::ByteBuffer{1, 2, 3, 4, 5});
    dict["empty"] = Value(ValueVector{});
    dict["list"] = Value(ValueVector{Value(1), Value("two"), Value(ValueMap{{"k", Value(false)}})});
    const Value original(dict);

    Value reread;
    std::string error;
    ASSERT_TRUE(engine::parsePlist(engine::writePlist(original), reread, &error)) << error;
    EXPECT_EQ(reread, original);
}

TEST(Plist, OutputIsStableWhateverTheInsertionOrder) {
    ValueMap first, second;
    first["b"] = Value(1);
    first["a"] = Value(2);
    second["a"] = Value(2);
    second["b"] = Value(1);
    const std::string text = engine::writePlist(Value(first));
    EXPECT_EQ(text, engine::writePlist(Value(second)));
    // Keys come out in sorted order, which keeps files comparable between runs. The rfind call
    // with position 0 below is a starts-with test: the XML declaration must be the very first
    // text.
    EXPECT_LT(text.find("<key>a</key>"), text.find("<key>b</key>"));
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
}

}  // namespace
