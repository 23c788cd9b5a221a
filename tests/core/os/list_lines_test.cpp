// The rules of a search-path file's lines: where each reader ends a line, and which lines are
// paths the CAD system would cut without quotes.
#include "core/os/list_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace wegnetz {
namespace {

// --- where each reader ends a line ------------------------------------------------------------

// One file, three readers: the CAD system ends a line at every CR and LF, the window's own
// file keeps a lone LF inside its line, a Unix editor's file ends lines at LF only. Counting
// gives as many lines as splitting, and the stream splitter of the check reads bytes given
// whole as the CAD reader's rule does.
TEST(LineRules, EachReaderEndsLinesWhereItsRuleSays) {
    using Lines = std::vector<std::string>;
    struct Row {
        const char* name;
        std::string bytes;
        Lines cad, listFile, lf;
    };
    const Row rows[] = {
        {"every kind of end",
         "a\r\nb\rc\nd",
         {"a", "b", "c", "d"},
         {"a", "b", "c\nd"},
         {"a\r", "b\rc", "d"}},
        {"closing ends add no line", "a\r\nb\n", {"a", "b"}, {"a", "b\n"}, {"a\r", "b"}},
        {"empty lines stay",
         "\r\n\r\n\n\n",
         {"", "", "", ""},
         {"", "", "\n\n"},
         {"\r", "\r", "", ""}},
        {"LF before CR is two ends", "a\n\rb", {"a", "", "b"}, {"a\n", "b"}, {"a", "\rb"}},
        {"a lone CR at the end", "a\r", {"a"}, {"a"}, {"a\r"}},
        {"no line end", "a b", {"a b"}, {"a b"}, {"a b"}},
        {"no bytes", "", {}, {}, {}},
    };
    const auto texts = [](const std::vector<std::string_view>& views) {
        return Lines(views.begin(), views.end());
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::pair<LineRule, const Lines*> rules[] = {{LineRule::CadReader, &r.cad},
                                                           {LineRule::ListFile, &r.listFile},
                                                           {LineRule::Lf, &r.lf}};
        for (const auto& [rule, expected] : rules) {
            EXPECT_EQ(texts(splitLines(r.bytes, rule)), *expected) << static_cast<int>(rule);
            EXPECT_EQ(countLines(r.bytes, rule), expected->size()) << static_cast<int>(rule);
        }
        Lines streamed;
        LineSplitter splitter;
        const auto onLine = [&](const SplitLine& l) { streamed.emplace_back(l.bytes); };
        splitter.feed(r.bytes, onLine);
        splitter.finish(onLine);
        EXPECT_EQ(streamed, r.cad);
    }
}

// --- the CAD reader's line ends in a stream
// --------------------------------------------------------------

// The lines and how each ended come out the same however the bytes are cut into pieces, a CR
// LF cut between its two bytes and a lone CR at the end of a piece included.
TEST(LineSplitter, TakesEveryLineEndInPiecesOfAnySize) {
    using Lines = std::vector<std::string>;
    const std::pair<std::string, Lines> rows[] = {
        {"a\r\nb\r\n", {"a CRLF", "b CRLF"}},
        {"a\nb", {"a LF", "b -"}},
        {"a\rb\r", {"a CR", "b CR"}},
        {"a\r\n\r\nb\n\n", {"a CRLF", " CRLF", "b LF", " LF"}},
        {"a\n\rb", {"a LF", " CR", "b -"}},
        {"\r\n", {" CRLF"}},
        {"\r", {" CR"}},
        {"", {}},
        {"lang\r\nzeile ohne ende", {"lang CRLF", "zeile ohne ende -"}},
    };
    const auto endName = [](LineEnd e) {
        return e == LineEnd::CrLf ? "CRLF"
               : e == LineEnd::Cr ? "CR"
               : e == LineEnd::Lf ? "LF"
                                  : "-";
    };
    for (const auto& [bytes, expected] : rows) {
        for (std::size_t size = 1; size <= std::max<std::size_t>(bytes.size(), 1); ++size) {
            Lines got;
            const auto onLine = [&](const SplitLine& l) {
                got.push_back(std::string(l.bytes) + " " + endName(l.end));
            };
            LineSplitter splitter;
            for (std::size_t at = 0; at < bytes.size(); at += size)
                splitter.feed(std::string_view(bytes).substr(at, size), onLine);
            splitter.finish(onLine);
            EXPECT_EQ(got, expected) << "pieces of " << size << " bytes";
        }
    }
}

// Of a line longer than the splitter keeps, the first bytes are handed on with the whole
// length, however the pieces fall.
TEST(LineSplitter, KeepsTheStartOfALongLineAndCountsAllOfIt) {
    const std::string longLine(kKeptLineBytes * 2 + 7, 'x');
    const std::string bytes = longLine + "\r\nkurz";
    for (const std::size_t size : {std::size_t{1}, std::size_t{1000}, bytes.size()}) {
        std::vector<SplitLine> got;
        std::vector<std::string> kept;
        const auto onLine = [&](const SplitLine& l) {
            got.push_back(l);
            kept.emplace_back(l.bytes);
        };
        LineSplitter splitter;
        for (std::size_t at = 0; at < bytes.size(); at += size)
            splitter.feed(std::string_view(bytes).substr(at, size), onLine);
        splitter.finish(onLine);
        ASSERT_EQ(got.size(), 2u) << size;
        EXPECT_EQ(kept[0], longLine.substr(0, kKeptLineBytes)) << size;
        EXPECT_EQ(got[0].length, longLine.size()) << size;
        EXPECT_EQ(got[0].end, LineEnd::CrLf) << size;
        EXPECT_EQ(kept[1], "kurz") << size;
        EXPECT_EQ(got[1].end, LineEnd::None) << size;
    }
}

// --- quotes -----------------------------------------------------------------------------------

TEST(Quotes, OnlyWhatTheCadSystemWouldCutIsQuoted) {
    const std::pair<const char*, const char*> rows[] = {
        {"P:\\a b", "\"P:\\a b\""},
        {"P:\\a,b", "\"P:\\a,b\""},
        {"P:\\a;b", "\"P:\\a;b\""},
        {"P:\\ab", "P:\\ab"},
        {"\"P:\\a b\"", "\"P:\\a b\""},
        {"", ""},
        {"mapkey a @x b;c", "mapkey a @x b;c"},
        {"! alte Bibliothek", "! alte Bibliothek"},
        // A blank before the "!" makes the line a path for the CAD system.
        {" ! alte Bibliothek", "\" ! alte Bibliothek\""},
    };
    for (const auto& [line, expected] : rows) EXPECT_EQ(quotedEntry(line), expected) << line;
}

}  // namespace
}  // namespace wegnetz
