/*
 * Converts between raw bytes and Base64 text with '=' padding. The decoder's lookup table is
 * computed at compile time from the encoder's alphabet, so the two cannot disagree.
 */
#include "Base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks a character outside the alphabet. The entries are int8_t because plain char may be
// unsigned, which would break the sign test in decode().
constexpr std::array<int8_t, 256> makeReverseTable() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
    return table;
}

constexpr auto kReverse = makeReverseTable();

}  // namespace

namespace Base64 {

std::string encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                         uint32_t(uint8_t(bytes[i + 2]));
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        out += kAlphabet[group >> 6 & 63];
        out += kAlphabet[group & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    // One or two bytes remain, filled up with zero bits: "M" (0x4D) gives sextets 19 and 16, so
    // "TQ==".
    uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
    out += '=';
    return out;
}

std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int bitCount = 0;
    for (char c : text) {
        int8_t sextet = kReverse[static_cast<unsigned char>(c)];
        if (sextet < 0) break;  // '=' is outside the alphabet too
        // At most 12 bits are still unread here, so the mask drops nothing but bits already
        // written out.
        bits = (bits << 6 | uint32_t(sextet)) & 0xFFFFFF;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out += char(bits >> bitCount & 0xFF);
        }
    }
    return out;
}

}  // namespace Base64
