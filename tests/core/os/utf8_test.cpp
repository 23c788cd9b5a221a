/*
 * Runs the UTF-8 decoder over single sequences, well-formed and malformed, then sends characters
 * through the encoder and back. The decoder moves the given position past the character on
 * success; on a refused byte neither the position nor the output character may change, which the
 * start values 0 and '?' make visible. The encoder writes a replacement for a value that is no
 * character.
 */
#include "core/os/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/row_names.h"

namespace wegnetz {
namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    bool valid;
    char32_t character;
    std::size_t length;
};

void PrintTo(const DecodeCase& row, std::ostream* os) { *os << row.name; }

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, ReadsOneCharacterOrRefusesTheByte) {
    const auto& row = GetParam();
    std::size_t i = 0;
    char32_t c = U'?';
    EXPECT_EQ(decodeUtf8(row.bytes, i, c), row.valid);
    // On refusal the position still points at the bad byte, so a loop over a text has to step past
    // it itself or it never ends.
    EXPECT_EQ(i, row.valid ? row.length : 0u);
    EXPECT_EQ(c, row.valid ? row.character : U'?');
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Decode,
    ::testing::Values(DecodeCase{"Ascii", "Ab", true, U'A', 1},
                      DecodeCase{"TwoBytes", "\xC3\xA4x", true, U'ä', 2},
                      DecodeCase{"ThreeBytes", "\xE2\x82\xAC", true, U'€', 3},
                      DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", true, 0x1F600, 4},
                      DecodeCase{"Highest", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
                      DecodeCase{"LoneContinuation", "\x80", false, 0, 0},
                      DecodeCase{"Latin1Byte", "\xE4rger", false, 0, 0},
                      DecodeCase{"CutAtTheEnd", "\xE2\x82", false, 0, 0},
                      DecodeCase{"OverlongSlash", "\xC0\xAF", false, 0, 0},
                      DecodeCase{"OverlongThree", "\xE0\x80\xAF", false, 0, 0},
                      DecodeCase{"Surrogate", "\xED\xA0\x80", false, 0, 0},
                      DecodeCase{"AboveTheRange", "\xF4\x90\x80\x80", false, 0, 0},
                      DecodeCase{"FiveByteLead", "\xF8\x88\x80\x80\x80", false, 0, 0}),
    testing::RowName());

TEST(Utf8Encode, EveryCharacterReadsBackAndNoInvalidOneIsWritten) {
    // The values include the borders of the encoded lengths: U+07FF is the last of two bytes,
    // U+0800 the first of three, 0x10000 the first of four.
    for (const char32_t c : {U'\0', U'z', U'\u00E4', U'\u07FF', U'\u0800', U'\uFFFF',
                             static_cast<char32_t>(0x10000), static_cast<char32_t>(0x10FFFF)}) {
        std::string s;
        appendUtf8(s, c);
        std::size_t i = 0;
        char32_t back = 0;
        ASSERT_TRUE(decodeUtf8(s, i, back)) << static_cast<unsigned>(c);
        EXPECT_EQ(back, c);
        EXPECT_EQ(i, s.size());
    }
    // Both ends of the surrogate range and the first value above 0x10FFFF become U+FFFD, which is
    // EF BF BD in UTF-8.
    for (const char32_t c : {static_cast<char32_t>(0xD800), static_cast<char32_t>(0xDFFF),
                             static_cast<char32_t>(0x110000)}) {
        std::string s;
        appendUtf8(s, c);
        EXPECT_EQ(s, "\xEF\xBF\xBD") << static_cast<unsigned>(c);
    }
}

}  // namespace
}  // namespace wegnetz
