// Windows-1252, the code page of a German Windows, for systems that have no ANSI code page of
// their own. Every byte maps to a character: the five bytes that Windows-1252 leaves undefined
// map to the C1 control characters of the same value, as Windows itself converts them, so any
// file reads and saves back byte for byte.
#include <array>
#include <cstdint>
#include <cstring>

#include "core/os/native_system.h"

namespace wegnetz {

namespace {

constexpr std::array<char32_t, 32> kHigh80to9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t charOfByte(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? kHigh80to9F[b - 0x80] : b;
}

// The UTF-8 form of every byte's character, worked out once: reading a full list converts
// millions of bytes.
struct Utf8OfByte {
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};
};

constexpr Utf8OfByte makeUtf8OfByte() {
    Utf8OfByte t;
    for (int b = 0; b < 256; ++b) {
        const char32_t c = charOfByte(static_cast<unsigned char>(b));
        auto& out = t.bytes[static_cast<std::size_t>(b)];
        auto& len = t.length[static_cast<std::size_t>(b)];
        if (c < 0x80) {
            out[0] = static_cast<char>(c);
            len = 1;
        } else if (c < 0x800) {
            out[0] = static_cast<char>(0xC0 | (c >> 6));
            out[1] = static_cast<char>(0x80 | (c & 0x3F));
            len = 2;
        } else {
            out[0] = static_cast<char>(0xE0 | (c >> 12));
            out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (c & 0x3F));
            len = 3;
        }
    }
    return t;
}

constexpr Utf8OfByte kUtf8OfByte = makeUtf8OfByte();

// The byte of a character above 0x7F, or -1 when Windows-1252 has none for it.
int byteOfChar(char32_t c) {
    if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
    for (std::size_t i = 0; i < kHigh80to9F.size(); ++i)
        if (kHigh80to9F[i] == c) return static_cast<int>(0x80 + i);
    return -1;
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
    out.resize(utf8.size());  // never longer than the UTF-8 text
    char* p = out.data();
    std::size_t i = 0;
    while (i < utf8.size()) {
        // The common case first: a run of ASCII is copied as it stands.
        std::size_t run = i;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
        if (run > i) {
            std::memcpy(p, utf8.data() + i, run - i);
            p += run - i;
            i = run;
            if (i == utf8.size()) break;
        }
        char32_t c = 0;
        if (!nextCodePoint(utf8, i, c)) return false;
        const int byte = byteOfChar(c);
        if (byte < 0) return false;
        *p++ = static_cast<char>(byte);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    ansi = std::move(out);
    return true;
}

std::string NativeSystem::fromAnsi(const std::string& ansi) const {
    // A byte above 0x7F takes at most three bytes in UTF-8: sized once from a count of those,
    // so a text is neither grown step by step nor held at three times its size.
    std::size_t high = 0;
    for (const char ch : ansi) high += static_cast<unsigned char>(ch) >> 7;
    std::string out;
    out.resize(ansi.size() + 2 * high);
    char* p = out.data();
    for (const char ch : ansi) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            *p++ = ch;
            continue;
        }
        const auto& seq = kUtf8OfByte.bytes[b];
        p[0] = seq[0];
        p[1] = seq[1];
        p[2] = seq[2];
        p += kUtf8OfByte.length[b];
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

}  // namespace wegnetz
