/*
 * Orders UTF-8 texts by their case-folded characters. compareFolded walks both texts in step,
 * folds pairs of ASCII bytes on the spot and sends every other pair through nextCharacter, which
 * decodes, and foldCase, which maps one character to one. foldCase settles ASCII, Latin-1 and
 * Deseret by arithmetic and finds the rest by binary search in a constant table, so a row out of
 * order there would make lookups miss. No state is kept between calls.
 */
#include "core/os/case_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/os/utf8.h"

namespace wegnetz {

namespace {

// A run of characters that fold alike: every one (step 1), or every other one beginning with
// the first (step 2, where capital and small letters alternate), moves by `delta`.
struct FoldRange {
    char32_t first;
    // Inclusive. In a row of step 2 it is itself a character that moves.
    char32_t last;
    // Signed, as some partners have the lower number: 0x0178 goes to 0x00FF, a delta of -121.
    std::int32_t delta;
    std::uint8_t step;
};

// A row for a single character, given by its target instead of a delta. Step 1 suits the remainder
// test in foldCase, which divides by the step.
constexpr FoldRange one(char32_t from, char32_t to) {
    return {from, from, static_cast<std::int32_t>(to) - static_cast<std::int32_t>(from), 1};
}

// Sorted by `first`, without overlaps.
constexpr FoldRange kRanges[] = {
    // Latin Extended-A
    {0x0100, 0x012E, 1, 2},
    {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},
    one(0x0178, 0x00FF),
    {0x0179, 0x017D, 1, 2},
    one(0x017F, 0x0073),
    // Latin Extended-B
    one(0x0181, 0x0253),
    {0x0182, 0x0184, 1, 2},
    one(0x0186, 0x0254),
    one(0x0187, 0x0188),
    one(0x0189, 0x0256),
    one(0x018A, 0x0257),
    one(0x018B, 0x018C),
    one(0x018E, 0x01DD),
    one(0x018F, 0x0259),
    one(0x0190, 0x025B),
    one(0x0191, 0x0192),
    one(0x0193, 0x0260),
    one(0x0194, 0x0263),
    one(0x0196, 0x0269),
    one(0x0197, 0x0268),
    one(0x0198, 0x0199),
    one(0x019C, 0x026F),
    one(0x019D, 0x0272),
    one(0x019F, 0x0275),
    {0x01A0, 0x01A4, 1, 2},
    one(0x01A6, 0x0280),
    one(0x01A7, 0x01A8),
    one(0x01A9, 0x0283),
    one(0x01AC, 0x01AD),
    one(0x01AE, 0x0288),
    one(0x01AF, 0x01B0),
    one(0x01B1, 0x028A),
    one(0x01B2, 0x028B),
    one(0x01B3, 0x01B4),
    one(0x01B5, 0x01B6),
    one(0x01B7, 0x0292),
    one(0x01B8, 0x01B9),
    one(0x01BC, 0x01BD),
    one(0x01C4, 0x01C6),
    one(0x01C5, 0x01C6),
    one(0x01C7, 0x01C9),
    one(0x01C8, 0x01C9),
    one(0x01CA, 0x01CC),
    one(0x01CB, 0x01CC),
    {0x01CD, 0x01DB, 1, 2},
    {0x01DE, 0x01EE, 1, 2},
    one(0x01F1, 0x01F3),
    one(0x01F2, 0x01F3),
    one(0x01F4, 0x01F5),
    one(0x01F6, 0x0195),
    one(0x01F7, 0x01BF),
    {0x01F8, 0x021E, 1, 2},
    one(0x0220, 0x019E),
    {0x0222, 0x0232, 1, 2},
    one(0x023A, 0x2C65),
    one(0x023B, 0x023C),
    one(0x023D, 0x019A),
    one(0x023E, 0x2C66),
    one(0x0241, 0x0242),
    one(0x0243, 0x0180),
    one(0x0244, 0x0289),
    one(0x0245, 0x028C),
    {0x0246, 0x024E, 1, 2},
    // Greek and Coptic
    one(0x0345, 0x03B9),
    one(0x0370, 0x0371),
    one(0x0372, 0x0373),
    one(0x0376, 0x0377),
    one(0x037F, 0x03F3),
    one(0x0386, 0x03AC),
    {0x0388, 0x038A, 37, 1},
    one(0x038C, 0x03CC),
    {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},
    {0x03A3, 0x03AB, 32, 1},
    one(0x03C2, 0x03C3),
    one(0x03CF, 0x03D7),
    one(0x03D0, 0x03B2),
    one(0x03D1, 0x03B8),
    one(0x03D5, 0x03C6),
    one(0x03D6, 0x03C0),
    {0x03D8, 0x03EE, 1, 2},
    one(0x03F0, 0x03BA),
    one(0x03F1, 0x03C1),
    one(0x03F4, 0x03B8),
    one(0x03F5, 0x03B5),
    one(0x03F7, 0x03F8),
    one(0x03F9, 0x03F2),
    one(0x03FA, 0x03FB),
    {0x03FD, 0x03FF, -130, 1},
    // Cyrillic and its supplement
    {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1},
    {0x0460, 0x0480, 1, 2},
    {0x048A, 0x04BE, 1, 2},
    one(0x04C0, 0x04CF),
    {0x04C1, 0x04CD, 1, 2},
    {0x04D0, 0x052E, 1, 2},
    // Armenian, Georgian
    {0x0531, 0x0556, 48, 1},
    {0x10A0, 0x10C5, 0x1C60, 1},
    one(0x10C7, 0x2D27),
    one(0x10CD, 0x2D2D),
    // Latin Extended Additional
    {0x1E00, 0x1E94, 1, 2},
    one(0x1E9B, 0x1E61),
    one(0x1E9E, 0x00DF),
    {0x1EA0, 0x1EFE, 1, 2},
    // Letterlike symbols, Roman numerals, circled letters
    one(0x2126, 0x03C9),
    one(0x212A, 0x006B),
    one(0x212B, 0x00E5),
    one(0x2132, 0x214E),
    {0x2160, 0x216F, 16, 1},
    one(0x2183, 0x2184),
    {0x24B6, 0x24CF, 26, 1},
    // Glagolitic, Latin Extended-C
    {0x2C00, 0x2C2F, 48, 1},
    one(0x2C60, 0x2C61),
    one(0x2C62, 0x026B),
    one(0x2C63, 0x1D7D),
    one(0x2C64, 0x027D),
    {0x2C67, 0x2C6B, 1, 2},
    one(0x2C6D, 0x0251),
    one(0x2C6E, 0x0271),
    one(0x2C6F, 0x0250),
    one(0x2C70, 0x0252),
    one(0x2C72, 0x2C73),
    one(0x2C75, 0x2C76),
    one(0x2C7E, 0x023F),
    one(0x2C7F, 0x0240),
    // Cyrillic Extended-B
    {0xA640, 0xA66C, 1, 2},
    {0xA680, 0xA69A, 1, 2},
    // Fullwidth Latin
    {0xFF21, 0xFF3A, 32, 1},
};

}  // namespace

char32_t nextCharacter(std::string_view s, std::size_t& i) {
    char32_t c = 0;
    if (decodeUtf8(s, i, c)) return c;
    // The cast matters where char is signed: without it byte 0xE4 would widen to a huge number
    // instead of 0xE4.
    return static_cast<unsigned char>(s[i++]);  // not UTF-8: the byte read as Latin-1
}

char32_t foldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c < 0x100) {
        // Capital mu, 0x039C, also folds to 0x03BC by its row in the table, so both compare equal.
        if (c == 0xB5) return 0x03BC;  // micro sign: Greek mu
        // 0xD7 is the multiplication sign amid the capitals; adding 32 would turn it into the
        // division sign, 0xF7.
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
    }
    if (c >= 0x10400 && c <= 0x10427) return c + 40;  // Deseret
    // Finds the first row that begins after c; as rows do not overlap, only the one before it can
    // hold c.
    auto it = std::upper_bound(std::begin(kRanges), std::end(kRanges), c,
                               [](char32_t v, const FoldRange& r) { return v < r.first; });
    // The first row begins at 0x0100 and smaller characters have already returned, so this only
    // guards std::prev should the table change.
    if (it == std::begin(kRanges)) return c;
    const FoldRange& r = *std::prev(it);
    // Drops characters in a gap between rows and, at step 2, those already small: 0x0101 is 1 past
    // 0x0100, which leaves a remainder of 1.
    if (c > r.last || (c - r.first) % r.step != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + r.delta);
}

// The first differing pair decides. Zero means equal after folding, not equal bytes.
int compareFolded(std::string_view a, std::string_view b) {
    std::size_t i = 0, k = 0;
    while (i < a.size() && k < b.size()) {
        // Unsigned, so that a byte above 0x7F cannot pass the ASCII test as a negative number.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[k]);
        if (ca < 0x80 && cb < 0x80) {
            // Plain ASCII, by far the most common: no decoding.
            const int fa = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
            const int fb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
            if (fa != fb) return fa < fb ? -1 : 1;
            ++i;
            ++k;
            continue;
        }
        // Both sides take the full path even if one is ASCII, because a character beyond ASCII can
        // fold into it: the Kelvin sign 0x212A equals "k". The indexes may advance by different
        // numbers of bytes.
        const char32_t fa = foldCase(nextCharacter(a, i));
        const char32_t fb = foldCase(nextCharacter(b, k));
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    // At most one text has anything left here, and the longer one sorts after its own beginning:
    // "ab" comes before "ABC".
    if (i < a.size()) return 1;
    if (k < b.size()) return -1;
    return 0;
}

}  // namespace wegnetz
