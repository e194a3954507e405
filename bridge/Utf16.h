#pragma once
// UTF-8 <-> UTF-16 for hosts whose strings are UTF-16 (Java). Broken input never fails: each
// invalid UTF-8 sequence and each unpaired surrogate becomes U+FFFD.
#include <string>
#include <string_view>

namespace bridge {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace bridge
