#pragma once
// Builds the one-line JSON command text the host reads: {"action":"<name>","key":value,...},
// fields in the order they are added, no spaces.
#include <string>

namespace bridge {

class ZBM_Command {
public:
    explicit ZBM_Command(const std::string& action);

    /// A quoted text field. Quotes, backslashes and control characters are escaped so that no
    /// text can break out of its field.
    ZBM_Command& text(const std::string& key, const std::string& value);
    /// A bare decimal integer field.
    ZBM_Command& number(const std::string& key, long long value);
    /// A bare field for ids the host reads as numbers; anything that is not a plain integer is
    /// written as a quoted text instead, so it cannot inject further fields.
    ZBM_Command& bareId(const std::string& key, const std::string& value);

    std::string str() const { return text_ + "}"; }

private:
    std::string text_;
};

}  // namespace bridge
