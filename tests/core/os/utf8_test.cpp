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

// How long a text is for a message, for Windows's limits and where it may be cut. A byte that
// starts no character is one of its own in every count: a path from a code page has each of
// its bytes counted, whatever byte it is.
TEST(Utf8Lengths, CountCharactersUnitsAndCutOnlyBetweenCharacters) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t characters;
        std::size_t utf16;
        // The start of the character holding each byte.
        std::vector<std::size_t> starts;
    };
    const Row rows[] = {
        {"ascii", "ab", 2, 2, {0, 1}},
        {"two bytes", "a\xC3\xA4z", 3, 3, {0, 1, 1, 3}},
        {"three bytes", "\xE2\x82\xAC", 1, 1, {0, 0, 0}},
        {"beyond the first plane", "\xF0\x9F\x98\x80x", 2, 3, {0, 0, 0, 0, 4}},
        {"code page byte", "\xE4rger", 5, 5, {0, 1, 2, 3, 4}},
        // Windows-1252's "°" and "§" are continuation bytes to UTF-8, still characters here.
        {"lone continuation bytes", "90\xB0\xA7", 4, 4, {0, 1, 2, 3}},
        {"cut sequence", "\xE2\x82", 2, 2, {0, 1}},
        {"overlong", "\xC0\xAF", 2, 2, {0, 1}},
        {"empty", "", 0, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(characterCount(r.text), r.characters);
        EXPECT_EQ(utf16Length(r.text), r.utf16);
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < r.text.size(); ++i) starts.push_back(characterStart(r.text, i));
        EXPECT_EQ(starts, r.starts);
    }
    // The character holding a byte is found however far into a long text it lies.
    const std::string longText = std::string(1000, 'a') + "\xF0\x9F\x98\x80" + "\xC3\xA4";
    EXPECT_EQ(characterStart(longText, 1003), 1000u);
    EXPECT_EQ(characterStart(longText, 1005), 1004u);
    EXPECT_EQ(characterStart(longText, 999), 999u);
}

}  // namespace
}  // namespace wegnetz
