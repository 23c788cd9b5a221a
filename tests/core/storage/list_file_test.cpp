// The list file format to the byte, in both directions.
#include "core/storage/list_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/os/native_system.h"
#include "support/memory_system.h"
#include "support/row_names.h"

namespace wegnetz {
namespace {

using Entries = std::vector<std::string>;

struct FormatCase {
    std::string name;
    std::string bytes;
    Entries entries;
    // What the entries save as, where that is not the bytes they were read from.
    std::optional<std::string> savedAs;
    // The entries hold a line end and are not saved at all.
    bool refusedOnSave = false;
};

// Shown in the test's name instead of the bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

std::string allBytesExceptCr() {
    std::string s;
    for (int b = 0; b < 256; ++b)
        if (b != '\r') s += static_cast<char>(b);
    return s;
}

const std::vector<FormatCase>& formatCases() {
    static const std::vector<FormatCase> cases = {
        {"ThreeEntriesWithAnEmptyOne", "C:\\a\r\n\r\nC:\\b\r\n", {"C:\\a", "", "C:\\b"}, {}},
        {"LoneCrEndsALineLoneLfDoesNot", "A\rB\nC", {"A", "B\nC"}, {}, true},
        {"TwoClosingCrLfGiveAnEmptyLastEntry", "C:\\a\r\n\r\n", {"C:\\a", ""}, {}},
        {"EmptyFileIsEmptyList", "", {}, {}},
        {"OneEmptyEntry", "\r\n", {""}, {}},
        {"LastLineWithoutLineEnd", "C:\\a\r\nC:\\b", {"C:\\a", "C:\\b"}, "C:\\a\r\nC:\\b\r\n"},
        {"LoneCrThenCrLf", "A\r\r\n", {"A", ""}, "A\r\n\r\n"},
        {"LfAtLineEdgesBelongsToTheEntry", "\nA\n\r\n", {"\nA\n"}, {}, true},
        {"BlanksAndQuotesKept", " \"C:\\a b\" \r\n", {" \"C:\\a b\" "}, {}},
        // The mark is no mark here: its three bytes are Windows-1252 characters.
        {"ByteOrderMarkIsText",
         "\xEF\xBB\xBF"
         "C:\\a\r\n",
         {"\xC3\xAF\xC2\xBB\xC2\xBF"
          "C:\\a"},
         {}},
        {"UmlautsAndEuro",
         "C:\\M\xFCller\\\xC4rger \x80\r\n",
         {"C:\\M\xC3\xBCller\\\xC3\x84rger \xE2\x82\xAC"},
         {}},
    };
    return cases;
}

class ListFileFormat : public ::testing::TestWithParam<FormatCase> {
  protected:
    void SetUp() override {
        if (os.ansiCodePage() != 1252) GTEST_SKIP() << "the fixtures are Windows-1252 bytes";
    }
    NativeSystem os;
};

TEST_P(ListFileFormat, Reads) {
    EXPECT_EQ(decodeListFile(os, GetParam().bytes), GetParam().entries);
}

TEST_P(ListFileFormat, Saves) {
    const EncodedListFile encoded = encodeListFile(os, GetParam().entries);
    if (GetParam().refusedOnSave) {
        // Read back, the LF would end a line: the CAD system takes either line end.
        EXPECT_EQ(encoded.problem, EncodedListFile::Problem::HoldsLineEnd);
        return;
    }
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.badEntry, -1);
    EXPECT_EQ(encoded.bytes, GetParam().savedAs.value_or(GetParam().bytes));
}

// Every piece the save is given, one after another.
struct Pieces {
    bool ok = true;
    std::string bytes;
    std::vector<std::size_t> sizes;
};

Pieces piecesOf(ByteSource& source) {
    Pieces p;
    source.rewind();
    std::string error;
    for (std::string_view piece;;) {
        if (!source.next(piece, error)) {
            p.ok = false;
            EXPECT_FALSE(error.empty());
            return p;
        }
        if (piece.empty()) return p;
        p.bytes += piece;
        p.sizes.push_back(piece.size());
    }
}

// The save's bytes made piece by piece are those made whole, and refused where they are.
TEST_P(ListFileFormat, SavesInPieces) {
    ListFileSource source(os, GetParam().entries);
    const Pieces p = piecesOf(source);
    EXPECT_EQ(p.ok, !GetParam().refusedOnSave);
    EXPECT_EQ(source.failed(), GetParam().refusedOnSave);
    if (!p.ok) return;
    EXPECT_EQ(p.bytes, GetParam().savedAs.value_or(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ListFileFormat, ::testing::ValuesIn(formatCases()),
                         testing::RowName());

TEST(ListFileFormatExample, ThreeEntriesAreFourteenBytes) {
    NativeSystem os;
    EXPECT_EQ(encodeListFile(os, {"C:\\a", "", "C:\\b"}).bytes.size(), 14u);
}

TEST(ListFileFormatExample, EveryByteReadsAndSavesBackUnchanged) {
    NativeSystem os;
    if (os.ansiCodePage() != 1252) GTEST_SKIP() << "only a code page that maps every byte";
    // One line holding every byte but CR (LF included: it belongs to the entry when read, but
    // is refused when saved, so the line saved back holds every byte but the two).
    const std::string bytes = allBytesExceptCr() + "\r\n";
    const Entries entries = decodeListFile(os, bytes);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(encodeListFile(os, entries).problem, EncodedListFile::Problem::HoldsLineEnd);
    std::string withoutLf = bytes;
    std::erase(withoutLf, '\n');
    withoutLf += '\n';
    EXPECT_EQ(encodeListFile(os, decodeListFile(os, withoutLf)).bytes, withoutLf);

    // Each high byte on its own line, so two bytes that read as the same character would show.
    std::string lines;
    for (int b = 0x80; b <= 0xFF; ++b) lines += std::string(1, static_cast<char>(b)) + "\r\n";
    const Entries high = decodeListFile(os, lines);
    ASSERT_EQ(high.size(), 128u);
    EXPECT_EQ(encodeListFile(os, high).bytes, lines);
}

TEST(ListFileFormatExample, LinesAreSplitWithoutConversion) {
    const auto lines = splitListFileLines("a\r\nb\rc\nd");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "c\nd");
}

TEST(ListFileFormatExample, CountingGivesAsManyLinesAsSplitting) {
    for (const auto& c : formatCases()) {
        EXPECT_EQ(countListFileLines(c.bytes), splitListFileLines(c.bytes).size()) << c.name;
        EXPECT_EQ(countListFileLines(c.bytes), c.entries.size()) << c.name;
    }
    EXPECT_EQ(countListFileLines("a\r\nb\rc\nd"), 3u);
    EXPECT_EQ(countListFileLines("\r\r\n\r"), 3u);
}

// A list of several megabytes converts in pieces: its bytes are those of its entries one by
// one, and an entry that cannot be written is named wherever it stands.
TEST(ListFileFormatExample, ALongListIsWrittenAsItsEntriesAre) {
    NativeSystem os;
    if (os.ansiCodePage() != 1252) GTEST_SKIP() << "the entries are Windows-1252 text";
    Entries entries;
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        entries.push_back(
            "P:\\Normteile Gr\xC3\xB6\xC3\x9F"
            "e\\" +
            std::string(static_cast<std::size_t>(i % 97), 'x') + std::to_string(i));
        expected +=
            "P:\\Normteile Gr\xF6\xDF"
            "e\\" +
            std::string(static_cast<std::size_t>(i % 97), 'x') + std::to_string(i) + "\r\n";
    }
    const EncodedListFile encoded = encodeListFile(os, entries);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.bytes, expected);

    // In pieces: several, each ending with a line, far below the whole; twice the same.
    ListFileSource source(os, entries);
    Pieces p = piecesOf(source);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.bytes, expected);
    EXPECT_GT(p.sizes.size(), 1u);
    for (std::size_t at = 0, k = 0; k < p.sizes.size(); at += p.sizes[k++]) {
        EXPECT_LE(p.sizes[k], std::size_t{1} << 20);
        EXPECT_EQ(p.bytes.substr(at + p.sizes[k] - 2, 2), "\r\n") << k;
    }
    EXPECT_EQ(piecesOf(source).bytes, expected);

    // An entry longer than a piece is one piece of its own.
    Entries longOne = {"a", std::string(3 << 20, 'y'), "b"};
    ListFileSource longSource(os, longOne);
    p = piecesOf(longSource);
    EXPECT_EQ(p.bytes, "a\r\n" + longOne[1] + "\r\nb\r\n");

    entries[39000] += "\xE2\x98\x83";
    // The pieces before it were made; the one that holds it fails.
    ListFileSource refusing(os, entries);
    EXPECT_FALSE(piecesOf(refusing).ok);
    EXPECT_TRUE(refusing.failed());
    const EncodedListFile refused = encodeListFile(os, entries);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.badEntry, 39000);
    EXPECT_TRUE(refused.bytes.empty());
}

struct RefusalCase {
    std::string name;
    Entries entries;
    EncodedListFile::Problem problem;
    int badEntry;
    // Every entry that cannot be written.
    std::vector<int> every;
};

// Shown in the test's name instead of the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ListFileRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ListFileRefusal, NamesEveryEntryThatCannotBeWrittenAndWritesNothing) {
    NativeSystem os;
    if (os.ansiCodePage() != 1252) GTEST_SKIP() << "the cases are outside Windows-1252";
    const EncodedListFile encoded = encodeListFile(os, GetParam().entries);
    EXPECT_FALSE(encoded.ok());
    EXPECT_EQ(encoded.problem, GetParam().problem);
    EXPECT_EQ(encoded.badEntry, GetParam().badEntry);
    std::vector<int> every;
    for (const auto& b : encoded.bad) every.push_back(b.index);
    EXPECT_EQ(every, GetParam().every);
    EXPECT_TRUE(encoded.bytes.empty());
}

using P = EncodedListFile::Problem;
INSTANTIATE_TEST_SUITE_P(
    Entries, ListFileRefusal,
    ::testing::Values(RefusalCase{"GreekLetterAndSnowman",
                                  {"C:\\a", "C:\\\xCE\xA9mega", "C:\\\xE2\x98\x83"},
                                  P::NotInCodePage,
                                  1,
                                  {1, 2}},
                      RefusalCase{"Emoji", {"\xF0\x9F\x98\x80"}, P::NotInCodePage, 0, {0}},
                      RefusalCase{"MalformedUtf8", {"ok", "", "M\xFCller"}, P::NotUtf8, 2, {2}},
                      RefusalCase{"OverlongUmlaut", {"\xE0\x83\xA4"}, P::NotUtf8, 0, {0}},
                      RefusalCase{"Surrogate", {"\xED\xA0\x80"}, P::NotUtf8, 0, {0}},
                      RefusalCase{
                          "CarriageReturn", {"C:\\a", "C:\\b\rC:\\c"}, P::HoldsLineEnd, 1, {1}},
                      RefusalCase{"LineFeed", {"C:\\a\nC:\\b", "ok"}, P::HoldsLineEnd, 0, {0}},
                      RefusalCase{"BothKindsMixed",
                                  {"C:\\\xCE\xA9", "ok", "a\rb",
                                   "Gr\xF6\xDF"
                                   "e"},
                                  P::NotInCodePage,
                                  0,
                                  {0, 2, 3}}),
    testing::RowName());

// --- reading a whole file -----------------------------------------------------------------

struct ReadCase {
    std::string name;
    std::string bytes;
    std::size_t maxLines;
    bool lfAloneEndsLines;
    ReadListFile::Outcome outcome;
    Entries entries;
    std::size_t lineCount;
    bool lfAlone;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadingAListFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingAListFile, TakesItWholeOrNotAtAll) {
    const ReadCase& c = GetParam();
    testing::MemorySystem os;
    os.addFile("C:\\p\\wegnetz.lst", c.bytes);
    const ReadListFile read =
        readListFile(os, "C:\\p\\wegnetz.lst", c.maxLines, c.lfAloneEndsLines);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.entries, c.entries);
    EXPECT_EQ(read.lineCount, c.lineCount);
    EXPECT_EQ(read.lfAlone, c.lfAlone);
}

using Outcome = ReadListFile::Outcome;
INSTANTIATE_TEST_SUITE_P(
    Files, ReadingAListFile,
    ::testing::Values(
        ReadCase{"JustFits", "a\r\nb\r\n", 2, true, Outcome::Read, {"a", "b"}, 2, false},
        // One line too many reads nothing: a part saved back would shorten the file.
        ReadCase{"OneLineTooMany", "a\r\nb\r\nc", 2, true, Outcome::TooLong, {}, 3, false},
        ReadCase{"LfOnlySplitWhereAsked", "a\nb\n", 5, true, Outcome::Read, {"a", "b"}, 2, true},
        ReadCase{"LfOnlyOneLineOtherwise", "a\nb\n", 5, false, Outcome::Read, {"a\nb\n"}, 1, false},
        // The LF-only count decides too: two lines do not fit in one.
        ReadCase{"LfOnlyTooLong", "a\nb", 1, true, Outcome::TooLong, {}, 2, true},
        // A CR anywhere keeps the plain rule: the LF then belongs to its line.
        ReadCase{"CrPresentKeepsLfInLine", "a\nb\r\n", 5, true, Outcome::Read, {"a\nb"}, 1, false},
        ReadCase{"Empty", "", 0, true, Outcome::Read, {}, 0, false}),
    testing::RowName());

TEST(ReadingAListFileExample, AFileThatCannotBeReadSaysWhy) {
    testing::MemorySystem os;
    const ReadListFile read = readListFile(os, "C:\\fehlt.lst", 10, true);
    EXPECT_EQ(read.outcome, ReadListFile::Outcome::Unreadable);
    EXPECT_EQ(read.error, "not found");
    EXPECT_TRUE(read.entries.empty());
}

}  // namespace
}  // namespace wegnetz
