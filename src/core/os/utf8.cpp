#include "core/os/utf8.h"

namespace wegnetz {

bool decodeUtf8(std::string_view s, std::size_t& i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        c = b0;
        ++i;
        return true;
    }
    std::size_t len = 0;
    char32_t v = 0;
    // The lead byte gives the length and the top bits: E2 82 AC starts with 2, then takes 02 and
    // 2C, six bits each, and ends as U+20AC.
    if ((b0 & 0xE0) == 0xC0) {
        v = b0 & 0x1F;
        len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        v = b0 & 0x0F;
        len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
        v = b0 & 0x07;
        len = 4;
    } else {
        return false;
    }
    // Compared as a remainder, so that no sum of `i` and `len` can overflow.
    if (len > s.size() - i) return false;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        v = (v << 6) | (b & 0x3F);
    }
    // A character spelt with more bytes than it needs is malformed, not the character: taking
    // it would let two different texts stand for the same name.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
    // reach.
    if (v < kLeast[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    c = v;
    i += len;
    return true;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // U+1F600 becomes F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// Calls `each` with every character's start and length; a byte that starts none is one of its
// own.
template <typename Each>
void eachCharacter(std::string_view s, std::size_t from, Each each) {
    for (std::size_t i = from; i < s.size();) {
        const std::size_t start = i;
        char32_t c = 0;
        if (!decodeUtf8(s, i, c)) ++i;
        if (!each(start, i - start, c)) return;
    }
}

}  // namespace

std::size_t characterCount(std::string_view s) {
    std::size_t n = 0;
    eachCharacter(s, 0, [&](std::size_t, std::size_t, char32_t) {
        ++n;
        return true;
    });
    return n;
}

std::size_t utf16Length(std::string_view s) {
    std::size_t n = 0;
    eachCharacter(s, 0, [&](std::size_t, std::size_t, char32_t c) {
        n += c >= 0x10000 ? 2 : 1;
        return true;
    });
    return n;
}

std::size_t characterStart(std::string_view s, std::size_t i) {
    // A character is at most four bytes long: the one holding `i` begins at most three before.
    std::size_t found = i;
    eachCharacter(s, i >= 3 ? i - 3 : 0, [&](std::size_t start, std::size_t length, char32_t) {
        if (start > i) return false;
        if (start + length > i) {
            found = start;
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace wegnetz
