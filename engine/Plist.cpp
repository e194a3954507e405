/*
 * Converts between XML property list text and a tree of Values. Reading goes from text to a
 * tinyxml2 document, whose single value under the root is turned into a Value by recursive
 * descent; the first error stops the descent and comes back as one line of text. Writing walks the
 * tree the other way and appends to one string, escaping text and indenting by depth. The round
 * trip is not exact for each type: a null comes back as an empty string, and a date is read as a
 * string and written as one.
 */
#include "engine/Plist.h"

#include <tinyxml2.h>

#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include "engine/CharConv.h"

namespace engine {

namespace {

using tinyxml2::XMLElement;

// A character's index here is its six-bit value; the decoder inverts this table and the encoder
// indexes it directly.
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Collects six bits per character and emits a byte whenever eight are ready. "TQ==" gives 19 and
// then 16, so bits is 1232 with 12 held; shifting right by 4 yields 77, and the 4 bits left over
// are dropped. Empty text gives an empty buffer, which is a success and distinct from nullopt.
std::optional<ByteBuffer> decodeBase64(std::string_view text) {
    std::array<int, 256> digit{};
    // Zero is the value of 'A', so characters outside the alphabet need -1 to be told apart.
    digit.fill(-1);
    for (int i = 0; i < 64; ++i) digit[static_cast<uint8_t>(kBase64Alphabet[i])] = i;

    ByteBuffer bytes;
    uint32_t bits = 0;
    int bitCount = 0;
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        // The cast matters where char is signed: a byte above 127 would otherwise index below the
        // array.
        int d = digit[static_cast<uint8_t>(c)];
        // Once a '=' has been seen, only whitespace and further '=' may follow.
        if (d < 0 || padding) return std::nullopt;
        // Old bits fall off the top of the unsigned word harmlessly: no more than 12 are ever
        // pending, and the cast below keeps just the low eight.
        bits = (bits << 6) | uint32_t(d);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(uint8_t(bits >> bitCount));
        }
    }
    return bytes;
}

std::string encodeBase64(const ByteBuffer& bytes) {
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give 6 / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t chunk = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
        out += kBase64Alphabet[(chunk >> 18) & 63];
        out += kBase64Alphabet[(chunk >> 12) & 63];
        // A short last group was filled with zero bits, and '=' replaces the characters that carry
        // no input at all: one byte ends in "==", two bytes in "=".
        out += i + 1 < bytes.size() ? kBase64Alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64Alphabet[chunk & 63] : '=';
    }
    return out;
}

// All text inside an element (tinyxml2 splits text around CDATA sections and comments).
std::string textOf(const XMLElement& element) {
    std::string text;
    for (auto* node = element.FirstChild(); node; node = node->NextSibling()) {
        if (auto* piece = node->ToText()) text += piece->Value();
    }
    return text;
}

std::string_view trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text has to leave here, since the subtraction below relies on first being a real
    // position.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "Whole" refers to the text, not the number: this also parses doubles. The conversion must
// succeed and use up every character left after trimming, so " +42 " gives 42 while "42px" and
// blank text fail.
template <typename Number>
bool parseWholeNumber(std::string_view text, Number& out) {
    text = trimmed(text);
    // The standard from_chars functions take no leading plus sign, so it is removed beforehand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = engine::fromChars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

class PlistReader {
public:
    // Picks the reader by tag name, and the dict and array readers call back in here for their
    // children. A false result means error_ has been set; callers pass it straight up, so the
    // message keeps the line of the innermost failure.
    bool read(const XMLElement& element, Value& out) {
        std::string_view tag = element.Name();
        if (tag == "dict") return readDict(element, out);
        if (tag == "array") return readArray(element, out);
        if (tag == "string" || tag == "date") {
            // String text is kept as it stands, surrounding spaces included; only numbers are
            // trimmed.
            out = textOf(element);
            return true;
        }
        if (tag == "integer") return readInteger(element, out);
        if (tag == "real") return readReal(element, out);
        if (tag == "true" || tag == "false") {
            out = tag == "true";
            return true;
        }
        if (tag == "data") return readData(element, out);
        return fail(element, "unknown element <" + std::string(tag) + ">");
    }

    const std::string& error() const { return error_; }

private:
    bool readDict(const XMLElement& element, Value& out) {
        // Filled locally and moved out at the end, so a failure halfway leaves the caller's value
        // alone.
        ValueMap dict;
        for (auto* key = element.FirstChildElement(); key; key = key->NextSiblingElement()) {
            if (std::strcmp(key->Name(), "key") != 0) {
                return fail(*key, "expected <key>, found <" + std::string(key->Name()) + ">");
            }
            auto* valueElement = key->NextSiblingElement();
            if (!valueElement) return fail(*key, "key '" + textOf(*key) + "' has no value");
            // A repeated key addresses the same entry, so the last value wins.
            if (!read(*valueElement, dict[textOf(*key)])) return false;
            // Keys and values are siblings in pairs: stepping onto the value here lets the loop's
            // own advance land on the next key.
            key = valueElement;
        }
        out = std::move(dict);
        return true;
    }

    bool readArray(const XMLElement& element, Value& out) {
        ValueVector array;
        for (auto* item = element.FirstChildElement(); item; item = item->NextSiblingElement()) {
            // The new element is filled in place. Nested arrays build their own vectors, so this
            // one cannot grow while the reference is in use.
            if (!read(*item, array.emplace_back())) return false;
        }
        out = std::move(array);
        return true;
    }

    bool readInteger(const XMLElement& element, Value& out) {
        int64_t number = 0;
        if (!parseWholeNumber(textOf(element), number)) {
            return fail(element, "bad integer '" + textOf(element) + "'");
        }
        out = number;
        return true;
    }

    bool readReal(const XMLElement& element, Value& out) {
        double number = 0;
        if (!parseWholeNumber(textOf(element), number)) {
            return fail(element, "bad real '" + textOf(element) + "'");
        }
        out = number;
        return true;
    }

    bool readData(const XMLElement& element, Value& out) {
        auto bytes = decodeBase64(textOf(element));
        if (!bytes) return fail(element, "bad base64 data");
        out = std::move(*bytes);
        return true;
    }

    // Returns false so that a reader can record the reason and leave in one statement.
    bool fail(const XMLElement& element, const std::string& reason) {
        error_ = "line " + std::to_string(element.GetLineNum()) + ": " + reason;
        return false;
    }

    std::string error_;
};

bool parseDocument(const std::string& xml, Value& out, std::string& error) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not well-formed XML: ") + document.ErrorStr();
        return false;
    }
    auto* root = document.RootElement();
    if (!root || std::strcmp(root->Name(), "plist") != 0) {
        error = "root element is not <plist>";
        return false;
    }
    auto* value = root->FirstChildElement();
    if (!value) {
        error = "<plist> holds no value";
        return false;
    }
    // Extra values are refused rather than ignored, so no content is silently lost.
    if (value->NextSiblingElement()) {
        error = "<plist> holds more than one value";
        return false;
    }
    PlistReader reader;
    if (!reader.read(*value, out)) {
        error = reader.error();
        return false;
    }
    return true;
}

void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";
                break;  // XML readers turn a raw CR into LF
            default:
                out += c;
        }
    }
}

std::string realText(double v) {
    char buffer[64];
    auto [end, ec] = engine::toChars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

// Each call writes its own indent and closing newline, so callers add neither. A dictionary at
// depth 0 puts its keys one tab in and passes depth 1 on, which lines each value up with its key.
void writeValue(std::string& out, const Value& value, int depth) {
    std::string indent(size_t(depth), '\t');
    out += indent;
    switch (value.type()) {
        // Property lists have no null; an empty string is the closest reading.
        case Value::Type::Null:
            out += "<string></string>\n";
            break;
        case Value::Type::Bool:
            out += value.asBool() ? "<true/>\n" : "<false/>\n";
            break;
        case Value::Type::Integer:
            out += "<integer>" + std::to_string(value.asInt64()) + "</integer>\n";
            break;
        case Value::Type::Real:
            out += "<real>" + realText(value.asDouble()) + "</real>\n";
            break;
        case Value::Type::String:
            out += "<string>";
            appendEscaped(out, value.asString());
            out += "</string>\n";
            break;
        case Value::Type::Data:
            out += "<data>" + encodeBase64(value.asData()) + "</data>\n";
            break;
        case Value::Type::Array:
            if (value.asArray().empty()) {
                out += "<array/>\n";
                break;
            }
            out += "<array>\n";
            for (const Value& item : value.asArray()) writeValue(out, item, depth + 1);
            out += indent + "</array>\n";
            break;
        case Value::Type::Dictionary:
            if (value.asDict().empty()) {
                out += "<dict/>\n";
                break;
            }
            out += "<dict>\n";
            for (const auto& [key, item] : value.asDict()) {
                out += indent + "\t<key>";
                appendEscaped(out, key);
                out += "</key>\n";
                writeValue(out, item, depth + 1);
            }
            out += indent + "</dict>\n";
            break;
    }
}

}  // namespace

bool parsePlist(const std::string& xml, Value& out, std::string* error) {
    std::string reason;
    // Parsing goes into a local so that a half-read tree never reaches the caller; out is replaced
    // only once the outcome is known.
    Value parsed;
    if (!parseDocument(xml, parsed, reason)) {
        out = Value();
        if (error) *error = reason;
        return false;
    }
    out = std::move(parsed);
    return true;
}

std::string writePlist(const Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace engine
