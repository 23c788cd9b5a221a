// Windows-1252, the code page of a German Windows, for systems that have no ANSI code page of
// their own. Every byte maps to a character: the five bytes that Windows-1252 leaves undefined
// map to the C1 control characters of the same value, as Windows itself converts them, so any
// file reads and saves back byte for byte.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/os/native_system.h"
#include "core/os/utf8.h"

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

Utf8OfByte makeUtf8OfByte() {
    Utf8OfByte t;
    for (int b = 0; b < 256; ++b) {
        std::string seq;
        appendUtf8(seq, charOfByte(static_cast<unsigned char>(b)));
        auto& out = t.bytes[static_cast<std::size_t>(b)];
        for (std::size_t k = 0; k < seq.size(); ++k) out[k] = seq[k];
        t.length[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(seq.size());
    }
    return t;
}

const Utf8OfByte kUtf8OfByte = makeUtf8OfByte();

// The byte of a character above 0x7F, or -1 when Windows-1252 has none for it.
int byteOfChar(char32_t c) {
    if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
    for (std::size_t i = 0; i < kHigh80to9F.size(); ++i)
        if (kHigh80to9F[i] == c) return static_cast<int>(0x80 + i);
    return -1;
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
        // Eight bytes at a time while none has its high bit set.
        std::size_t run = i;
        for (std::uint64_t word = 0; run + 8 <= utf8.size(); run += 8) {
            std::memcpy(&word, utf8.data() + run, 8);
            if (word & 0x8080808080808080ull) break;
        }
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
        if (run > i) {
            std::memcpy(p, utf8.data() + i, run - i);
            p += run - i;
            i = run;
            if (i == utf8.size()) break;
        }
        char32_t c = 0;
        if (!decodeUtf8(utf8, i, c)) return false;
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
