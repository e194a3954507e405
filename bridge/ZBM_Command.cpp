/*
 * Assembles the command by appending to one string that stays without its closing brace, so fields
 * can be chained in any number until str() adds the brace to a copy.
 */
#include "bridge/ZBM_Command.h"

#include "engine/JsonText.h"

namespace bridge {

namespace {
std::string escaped(const std::string& text) {
    std::string out;
    engine::appendJsonEscaped(out, text);
    return out;
}
}  // namespace

ZBM_Command::ZBM_Command(const std::string& action)
    : text_("{\"action\":\"" + escaped(action) + "\"") {}

ZBM_Command& ZBM_Command::text(const std::string& key, const std::string& value) {
    text_ += ",\"" + key + "\":\"" + escaped(value) + "\"";
    return *this;
}

ZBM_Command& ZBM_Command::number(const std::string& key, long long value) {
    text_ += ",\"" + key + "\":" + std::to_string(value);
    return *this;
}

// Accepts an optional minus followed by digits only. An empty text and a lone "-" are refused, so
// bareId writes "-12" bare but "12a" quoted.
static bool isPlainInteger(const std::string& text) {
    size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

ZBM_Command& ZBM_Command::bareId(const std::string& key, const std::string& value) {
    if (!isPlainInteger(value)) return this->text(key, value);
    text_ += ",\"" + key + "\":" + value;
    return *this;
}

}  // namespace bridge
