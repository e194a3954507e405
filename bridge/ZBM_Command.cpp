#include "bridge/ZBM_Command.h"

#include <cstdio>

namespace bridge {

std::string escapeJsonText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

ZBM_Command::ZBM_Command(const std::string& action)
    : text_("{\"action\":\"" + escapeJsonText(action) + "\"") {}

ZBM_Command& ZBM_Command::text(const std::string& key, const std::string& value) {
    text_ += ",\"" + key + "\":\"" + escapeJsonText(value) + "\"";
    return *this;
}

ZBM_Command& ZBM_Command::number(const std::string& key, long long value) {
    text_ += ",\"" + key + "\":" + std::to_string(value);
    return *this;
}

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
