// Windows-1252, the code page of a German Windows, for systems that have no ANSI code page of
// their own. Every byte maps to a character: the five bytes that Windows-1252 leaves undefined
// map to the C1 control characters of the same value, as Windows itself converts them, so any
// file reads and saves back byte for byte.
#include <array>
#include <unordered_map>

#include "platform/native_system.h"

namespace wegnetz {

namespace {

constexpr std::array<char32_t, 32> kHigh80to9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t charOfByte(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kHigh80to9F[b - 0x80];
    return b;
}

const std::unordered_map<char32_t, unsigned char>& byteOfChar() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (int b = 0x80; b <= 0xFF; ++b)
            t[charOfByte(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Next code point of a UTF-8 text; false for a malformed sequence.
bool nextCodePoint(const std::string& s, std::size_t& i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    if (b0 < 0x80) {
        c = b0;
        len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        c = b0 & 0x1F;
        len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        c = b0 & 0x0F;
        len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
        c = b0 & 0x07;
        len = 4;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(len) > s.size()) return false;
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    // A character spelt with more bytes than it needs is malformed, not the character: taking
    // it would let two different texts save as the same bytes.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(len);
    return true;
}

}  // namespace

unsigned NativeSystem::ansiCodePage() const { return 1252; }

bool NativeSystem::toAnsi(const std::string& utf8, std::string& ansi) const {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {  // the common case, without a look-up
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t c = 0;
        if (!nextCodePoint(utf8, i, c)) return false;
        const auto& table = byteOfChar();
        const auto it = table.find(c);
        if (it == table.end()) return false;
        out += static_cast<char>(it->second);
    }
    ansi = std::move(out);
    return true;
}

std::string NativeSystem::fromAnsi(const std::string& ansi) const {
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 8);
    for (const char ch : ansi) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            appendUtf8(out, charOfByte(b));
        }
    }
    return out;
}

}  // namespace wegnetz
