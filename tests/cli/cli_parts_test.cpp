// The pieces of wegnetz-lst that decide on texts alone: patterns, paths, mappings, quotes,
// the arguments and the settings file. The process tests cover how they work together.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

#include "cli/excluding_lister.h"
#include "cli/glob.h"
#include "cli/ini_reader.h"
#include "cli/list_check.h"
#include "cli/message_text.h"
#include "cli/options.h"
#include "cli/path_rules.h"
#include "cli/possible_paths.h"
#include "cli/run.h"
#include "cli/run_checks.h"
#include "cli/seen_paths.h"
#include "core/os/numbers.h"
#include "core/storage/list_file.h"
#include "support/memory_system.h"

namespace wegnetz::cli {
namespace {

// Both styles are spelled out as constants so that the rows for Windows and for POSIX paths run on
// every host. Only the tests that use kNativeStyle change with the system they are built for.
constexpr PathStyle kPosix{'/', false};
constexpr PathStyle kWindows{'\\', true};

// Row names are free text, but GoogleTest accepts only ASCII letters, digits and underscores in
// the name of a parameterised test. Everything else becomes an underscore, so "star matches empty"
// runs as star_matches_empty. Two rows of one suite whose names differ only in blanks or
// punctuation would end up with the same name, which GoogleTest rejects.
std::string rowName(std::string name) {
    // The loop works on bytes, so a UTF-8 letter such as "ä" would turn into two underscores. The
    // argument is a copy, and the row keeps its own text.
    for (auto& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
    return name;
}

// --- patterns ---------------------------------------------------------------------------------

struct GlobCase {
    const char* name;
    const char* pattern;
    const char* text;
    // Handed straight to globMatch instead of being taken from the host, so the rows that speak of
    // Windows are checked on POSIX as well.
    bool ignoreCase;
    bool matches;
};

class GlobTest : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobTest, Matches) {
    const auto& c = GetParam();
    EXPECT_EQ(globMatch(c.pattern, c.text, c.ignoreCase), c.matches)
        << c.pattern << " against " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, GlobTest,
    ::testing::Values(
        GlobCase{"exact name", "alt", "alt", false, true},
        GlobCase{"exact is whole name", "alt", "alter", false, false},
        GlobCase{"star suffix", "*_backup", "teile_backup", false, true},
        GlobCase{"star matches empty", "*_backup", "_backup", false, true},
        GlobCase{"star inside", "*.prt*", "welle.prt.12", false, true},
        GlobCase{"star inside needs the dot part", "*.prt*", "welle.asm.1", false, false},
        GlobCase{"several stars backtrack", "*a*b*c", "xxaxxbxxbxxc", false, true},
        GlobCase{"several stars fail", "*a*b*c", "xxaxxcxxb", false, false},
        GlobCase{"question one character", "te?l", "teil", false, true},
        GlobCase{"question is one umlaut not two bytes", "gr??e", "größe", false, true},
        GlobCase{"question needs a character", "te?l", "tel", false, false},
        GlobCase{"set", "[abc]x", "bx", false, true},
        GlobCase{"range", "v[0-9]", "v7", false, true},
        GlobCase{"negated set", "v[!0-9]", "v7", false, false},
        GlobCase{"caret negates too", "v[^0-9]", "vx", false, true},
        GlobCase{"closing bracket first in set", "[]a]", "]", false, true},
        GlobCase{"unclosed bracket is literal", "a[b", "a[b", false, true},
        GlobCase{"case counts on POSIX", "ALT", "alt", false, false},
        GlobCase{"case ignored on Windows", "ALT", "alt", true, true},
        GlobCase{"umlaut case ignored on Windows", "ÄRMEL*", "ärmel links", true, true},
        GlobCase{"range ignores case on Windows", "[a-c]*", "Backup", true, true},
        GlobCase{"every script's case ignored on Windows", "ЧЕРТЁЖ_ΣΧΈΔΙΟ_ŁÓDŹ*",
                 "чертёж_σχέδιο_łódź.prt", true, true},
        GlobCase{"set of umlauts ignores case on Windows", "[äöü]*", "Übersicht", true, true},
        GlobCase{"other letters stay other on Windows", "Ł*", "l", true, false},
        GlobCase{"empty pattern matches only empty", "", "x", false, false}),
    [](const auto& row) { return rowName(row.param.name); });

// --- excluded directories -----------------------------------------------------------------------

struct ExcludeCase {
    // Becomes the test's name through rowName, so it has to stay unique among these rows after
    // blanks are replaced.
    const char* name;
    const char* pattern;  // "/" stands for the system's separator
    const char* dir;
    const char* entry;
    bool excluded;
};

class ExcludeTest : public ::testing::TestWithParam<ExcludeCase> {};

// Lets one table of rows serve both systems: on Windows "/srv/cad" is tested as "\srv\cad". Every
// slash is replaced, so a row cannot carry a literal slash to the lister on Windows.
std::string native(std::string s) {
    for (auto& c : s)
        if (c == '/') c = kNativeStyle.separator;
    return s;
}

TEST_P(ExcludeTest, LeavesOutWhatMatches) {
    const auto& c = GetParam();
    // The first argument may be null here because the test only asks excluded(), which decides on
    // the texts, and lists no folder. Each row gives the lister exactly one pattern.
    const ExcludingLister lister(nullptr, {native(c.pattern)}, kNativeStyle.separator);
    // The entry goes in without native() because it is a single name below dir and holds no
    // separator.
    EXPECT_EQ(lister.excluded(native(c.dir), c.entry), c.excluded);
}

INSTANTIATE_TEST_SUITE_P(
    Excludes, ExcludeTest,
    ::testing::Values(
        ExcludeCase{"name", "alt", "/srv/cad", "alt", true},
        ExcludeCase{"name is the whole name", "alt", "/srv/cad", "alter", false},
        ExcludeCase{"name pattern", "*_backup", "/srv/cad/teile", "teile_backup", true},
        ExcludeCase{"name at any depth", "alt", "/srv/cad/a/b/c", "alt", true},
        ExcludeCase{"name with closing separator", "alt/", "/srv/cad", "alt", true},
        ExcludeCase{"whole path", "/srv/cad/alt", "/srv/cad", "alt", true},
        ExcludeCase{"whole path elsewhere", "/srv/cad/alt", "/srv/cad/x", "alt", false},
        ExcludeCase{"whole path with closing separator", "/srv/cad/alt/", "/srv/cad", "alt", true},
        ExcludeCase{"path pattern", "*/modelle/doku", "/srv/cad/modelle", "doku", true},
        ExcludeCase{"path pattern needs its parent", "*/modelle/doku", "/srv/cad/teile", "doku",
                    false},
        ExcludeCase{"below a root", "/alt", "/", "alt", true}),
    [](const auto& row) { return rowName(row.param.name); });

// --- start paths ------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    PathStyle style;
    const char* path;
    // Matters only for paths that are not whole by themselves. The rows with absolute paths pass
    // an unrelated folder to show that it is ignored.
    const char* cwd;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name. Without it the
// parameter would be shown as raw bytes, pointers included, which say nothing to a reader and can
// differ from run to run.
void PrintTo(const StartCase& row, std::ostream* os) { *os << row.name; }

class StartPathTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartPathTest, IsMadeWhole) {
    const auto& c = GetParam();
    EXPECT_EQ(absoluteStartPath(c.path, c.cwd, c.style), c.expected);
}

// From "/home/u" the path "../x/./y//z" loses u to the "..", drops the "." and the empty
// component, and becomes "/home/x/y/z". What counts as the root depends on the style: "/" or "P:\"
// keeps its separator, while a share is the two names "\\srv\cad" without a closing one. A ".."
// stops at either root. A path that begins with a single backslash takes the drive or share of the
// current folder, so "\bib" in "Z:\tmp" is "Z:\bib".
INSTANTIATE_TEST_SUITE_P(
    Paths, StartPathTest,
    ::testing::Values(
        StartCase{"posix absolute", kPosix, "/srv/cad", "/home", "/srv/cad"},
        StartCase{"posix closing separator", kPosix, "/srv/cad/", "/home", "/srv/cad"},
        StartCase{"posix relative", kPosix, "lib", "/home/u", "/home/u/lib"},
        StartCase{"posix dot", kPosix, ".", "/home/u", "/home/u"},
        StartCase{"posix dot dot", kPosix, "../x/./y//z", "/home/u", "/home/x/y/z"},
        StartCase{"posix root", kPosix, "/", "/home", "/"},
        StartCase{"posix above root", kPosix, "/../..", "/home", "/"},
        StartCase{"windows drive", kWindows, "P:\\bib\\", "C:\\u", "P:\\bib"},
        StartCase{"windows slashes", kWindows, "P:/bib/teile", "C:\\u", "P:\\bib\\teile"},
        StartCase{"windows drive root", kWindows, "P:\\", "C:\\u", "P:\\"},
        StartCase{"windows relative", kWindows, "bib", "Z:\\tmp", "Z:\\tmp\\bib"},
        StartCase{"windows rooted on current drive", kWindows, "\\bib", "Z:\\tmp", "Z:\\bib"},
        StartCase{"windows rooted on the current share", kWindows, "\\bib", "\\\\srv\\cad\\tmp",
                  "\\\\srv\\cad\\bib"},
        StartCase{"windows unc", kWindows, "\\\\srv\\cad\\bib\\", "C:\\", "\\\\srv\\cad\\bib"},
        StartCase{"windows unc share", kWindows, "\\\\srv\\cad\\", "C:\\", "\\\\srv\\cad"},
        StartCase{"windows unc dot dot stays on share", kWindows, "\\\\srv\\cad\\a\\..\\..", "C:\\",
                  "\\\\srv\\cad"}),
    [](const auto& row) { return rowName(row.param.name); });

// --- mappings ---------------------------------------------------------------------------------

struct MapCase {
    const char* name;
    // The style decides how the entry is compared with the prefix. The separator that is written
    // follows the replacement, which is why a kPosix row can yield "P:\norm\din" and a kWindows
    // row "/srv/cad/norm/din".
    PathStyle style;
    // May hold several mappings. The row with "/srv" before "/srv/cad" shows that the longest
    // matching prefix decides and not the first one in the list.
    std::vector<PathMapping> mappings;
    const char* entry;
    const char* expected;
};

void PrintTo(const MapCase& row, std::ostream* os) { *os << row.name; }

class MapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapTest, Maps) {
    const auto& c = GetParam();
    EXPECT_EQ(mappedEntry(c.entry, c.mappings, c.style), c.expected);
}

// A mapping replaces a prefix only at the start of the entry and at the end of a component:
// "/srv/cad" leaves "/srv/cadx/a" alone, and "/cad" does not touch "/srv/cad/a". A bare "P:" gets
// a backslash even when nothing follows, because on Windows "P:" alone means the current folder of
// that drive and not its root. Case is ignored in kWindows rows for letters of any script tested
// here, yet "ü" and "U" stay different letters.
INSTANTIATE_TEST_SUITE_P(
    Mappings, MapTest,
    ::testing::Values(
        MapCase{"server to drive",
                kPosix,
                {{"/srv/cad", "P:\\"}},
                "/srv/cad/norm/din",
                "P:\\norm\\din"},
        MapCase{
            "drive without separator", kPosix, {{"/srv/cad", "P:"}}, "/srv/cad/norm", "P:\\norm"},
        MapCase{"prefix itself", kPosix, {{"/srv/cad", "P:\\"}}, "/srv/cad", "P:\\"},
        MapCase{"prefix itself to a bare drive", kPosix, {{"/srv/cad", "P:"}}, "/srv/cad", "P:\\"},
        MapCase{"prefix with separator to a bare drive",
                kPosix,
                {{"/srv/cad", "P:"}},
                "/srv/cad/",
                "P:\\"},
        MapCase{"windows root to a bare drive", kWindows, {{"c:\\", "P:"}}, "C:\\", "P:\\"},
        MapCase{"prefix with closing separator",
                kPosix,
                {{"/srv/cad/", "P:\\"}},
                "/srv/cad/a",
                "P:\\a"},
        MapCase{"only at a component boundary",
                kPosix,
                {{"/srv/cad", "P:\\"}},
                "/srv/cadx/a",
                "/srv/cadx/a"},
        MapCase{"not in the middle", kPosix, {{"/cad", "P:\\"}}, "/srv/cad/a", "/srv/cad/a"},
        MapCase{"to a unc share",
                kPosix,
                {{"/srv/cad", "\\\\server\\cad"}},
                "/srv/cad/a/b",
                "\\\\server\\cad\\a\\b"},
        MapCase{"posix to posix", kPosix, {{"/srv/cad", "/mnt/cad"}}, "/srv/cad/a", "/mnt/cad/a"},
        MapCase{"longest prefix wins",
                kPosix,
                {{"/srv", "X:\\"}, {"/srv/cad", "P:\\"}},
                "/srv/cad/a",
                "P:\\a"},
        MapCase{"root prefix", kPosix, {{"/", "Q:\\"}}, "/a/b", "Q:\\a\\b"},
        MapCase{"windows to posix",
                kWindows,
                {{"P:\\", "/srv/cad"}},
                "P:\\norm\\din",
                "/srv/cad/norm/din"},
        MapCase{
            "windows prefix ignores case", kWindows, {{"p:\\BIB", "Q:\\"}}, "P:\\bib\\a", "Q:\\a"},
        MapCase{"windows prefix ignores case of umlauts",
                kWindows,
                {{"c:\\übersicht", "P:\\"}},
                "C:\\ÜBERSICHT\\a",
                "P:\\a"},
        MapCase{"windows prefix ignores case of every script",
                kWindows,
                {{"c:\\чертежи\\Σχέδια", "P:\\"}},
                "C:\\ЧЕРТЕЖИ\\σχέδια\\a",
                "P:\\a"},
        MapCase{"windows prefix of other letters stays",
                kWindows,
                {{"c:\\übersicht", "P:\\"}},
                "C:\\UBERSICHT\\a",
                "C:\\UBERSICHT\\a"},
        MapCase{"windows prefix takes either separator",
                kWindows,
                {{"P:/bib", "Q:\\"}},
                "P:\\bib\\a",
                "Q:\\a"},
        MapCase{"posix prefix keeps case", kPosix, {{"/SRV", "P:\\"}}, "/srv/a", "/srv/a"},
        MapCase{"mapkey line untouched", kPosix, {{"/srv", "P:\\"}}, "mapkey x", "mapkey x"}),
    [](const auto& row) { return rowName(row.param.name); });

// --- paths no directory can have, and how messages quote long ones ---------------------------

TEST(PossiblePaths, OnlyNamesASystemCouldHoldMayBeDirectories) {
    // Built from a two-byte letter so that the byte count (400) and the character count (200) fall
    // on different sides of the 255 limit for a name.
    const std::string umlauts200 = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) s += "ä";
        return s;
    }();
    struct Row {
        const char* name;
        PathStyle style;
        std::string path;
        bool mayExist;
    };
    // The limit is per name, 255 passing and 256 failing, counted in bytes for POSIX and in
    // characters for Windows. In "C:\a/" the slash also separates, so the 256 letters after it are
    // a name of their own. The NUL row passes its length of 8, since a string built from the bare
    // literal would end at the NUL and hide the case.
    const Row rows[] = {
        {"posix name of 255 bytes", kPosix, "/srv/" + std::string(255, 'a') + "/b", true},
        {"posix name of 256 bytes", kPosix, "/srv/" + std::string(256, 'a'), false},
        // 400 bytes, 200 characters: too long for Linux, not for Windows.
        {"posix name of 200 umlauts", kPosix, "/srv/" + umlauts200, false},
        {"windows name of 200 umlauts", kWindows, "C:\\" + umlauts200, true},
        {"windows name of 256", kWindows, "C:\\a/" + std::string(256, 'a'), false},
        {"posix deep path", kPosix,
         [] {
             // 3000 times three bytes give a path of 9000 bytes. It is accepted because every name
             // in it is short; for this style the rows set no bound on the whole path.
             std::string p;
             for (int i = 0; i < 3000; ++i) p += "/ab";
             return p;
         }(),
         true},
        {"windows path past 32767", kWindows,
         [] {
             // 2 + 11000 * 3 = 33,002 characters, past 32,767, although no single name is longer
             // than two.
             std::string p = "C:";
             for (int i = 0; i < 11000; ++i) p += "\\ab";
             return p;
         }(),
         false},
        {"nul inside", kPosix, std::string("/srv/a\0b", 8), false},
    };
    // whyNoDirectory gives a reason as text, and an empty text means that such a directory may
    // exist. It judges the spelling alone, so none of these paths has to be on the disk.
    for (const auto& row : rows)
        EXPECT_EQ(whyNoDirectory(row.path, row.style).empty(), row.mayExist) << row.name;

    // A child of a folder that passed: its own name decides, and a name that does not end the
    // path (or holds a separator) has the whole path checked.
    struct ChildRow {
        const char* name;
        PathStyle style;
        // The path is the full one with the child's name normally at its end; the child is not
        // appended to it again.
        std::string path, child;
        bool mayExist;
    };
    const std::string longName(256, 'a');
    // Several rows pair a harmless child with a path that cannot exist, so looking at the child
    // alone would let them through. With the path "/srv/" + longName + "b" and the child "b", no
    // separator stands before the child: the real last name has 257 bytes, and only a check of the
    // whole path sees it.
    const ChildRow children[] = {
        {"posix child of 255 bytes", kPosix, "/srv/" + std::string(255, 'a'), std::string(255, 'a'),
         true},
        {"posix child of 256 bytes", kPosix, "/srv/" + longName, longName, false},
        {"posix child of 200 umlauts", kPosix, "/srv/" + umlauts200, umlauts200, false},
        {"windows child of 200 umlauts", kWindows, "C:\\" + umlauts200, umlauts200, true},
        {"nul in the child", kPosix, std::string("/srv/a\0b", 8), std::string("a\0b", 3), false},
        {"name not at the end", kPosix, "/srv/" + longName + "/b", "x", false},
        {"name without separator before it", kPosix, "/srv/" + longName + "b", "b", false},
        {"name holding a separator", kPosix, "/srv/" + longName + "/b", longName + "/b", false},
        {"windows path past 32767", kWindows,
         [] {
             // The child "ab" is fine by itself and does end the path, but the path has 33,002
             // characters. The length of the whole path therefore has to be checked for children
             // too.
             std::string p = "C:";
             for (int i = 0; i < 11000; ++i) p += "\\ab";
             return p;
         }(),
         "ab", false},
    };
    for (const auto& row : children)
        EXPECT_EQ(whyNoSubdirectory(row.path, row.child, row.style).empty(), row.mayExist)
            << row.name;
}

TEST(ShownPath, QuotesALongPathByItsStartAndEndBetweenCharacters) {
    EXPECT_EQ(shownPath("/srv/cad/kurz"), "/srv/cad/kurz");
    // A path of exactly kShownWhole bytes is still shown whole; shortening starts above that.
    EXPECT_EQ(shownPath(std::string(kShownWhole, 'a')), std::string(kShownWhole, 'a'));
    // The letters take one, two, three and four bytes in UTF-8, so a cut at a fixed byte position
    // would land inside a character for some of them.
    for (const std::string letter : {"a", "ä", "€", "😀"}) {
        std::string path = "/start";
        while (path.size() < 5000) path += letter;
        path += "/ende";
        const std::string shown = shownPath(path);
        // The ten bytes of allowance leave room for the ellipsis, which alone takes three bytes in
        // UTF-8.
        EXPECT_LE(shown.size(), kShownWhole + 10) << letter;
        EXPECT_EQ(shown.rfind("/start", 0), 0u) << letter;
        EXPECT_EQ(shown.substr(shown.size() - 5), "/ende") << letter;
        EXPECT_NE(shown.find("…"), std::string::npos) << letter;
        // A cut through the middle of a character would leave a broken sequence at the start or
        // the end piece, and this check would fail.
        EXPECT_TRUE(isUtf8(shown)) << letter;
    }
}

TEST(MappingArgument, SplitsAtTheFirstEquals) {
    PathMapping m;
    // The text splits into "/srv/a" and "b=P:\", so a prefix can hold no equals sign while a
    // replacement can. An empty prefix and a text without an equals sign are refused through the
    // return value.
    ASSERT_TRUE(parseMapping("/srv/a=b=P:\\", m));
    EXPECT_EQ(m.prefix, "/srv/a");
    EXPECT_EQ(m.replacement, "b=P:\\");
    EXPECT_FALSE(parseMapping("=P:\\", m));
    EXPECT_FALSE(parseMapping("/srv", m));
}

// A line the clients read, taken back to the folder it was mapped from, as the check on the
// file server looks for it.
TEST(Unmapping, PutsThePrefixBackWhereAReplacementBeginsTheLine) {
    struct Row {
        const char* name;
        // The style belongs to the prefix side, whose separator the result gets. How a line is
        // compared depends on the replacement instead: "P:\" is found as "p:/" even in a kPosix
        // row, whereas "/mnt/cad" does not match "/MNT/cad/a".
        PathStyle style;
        std::vector<PathMapping> mappings;
        const char* line;
        const char* expected;
    };
    // For "p:/norm/din" the part that matches "P:\" is dropped, and the rest is joined to
    // "/srv/cad" with that side's separator, giving "/srv/cad/norm/din". A line that matches no
    // replacement comes back unchanged, as "Q:\a" does.
    const Row rows[] = {
        {"drive", kPosix, {{"/srv/cad", "P:\\"}}, "P:\\norm\\din", "/srv/cad/norm/din"},
        {"drive in either case and separator",
         kPosix,
         {{"/srv/cad", "P:\\"}},
         "p:/norm/din",
         "/srv/cad/norm/din"},
        {"bare drive", kPosix, {{"/srv/cad", "P:"}}, "P:\\norm", "/srv/cad/norm"},
        {"the replacement itself", kPosix, {{"/srv/cad", "P:\\"}}, "P:\\", "/srv/cad"},
        {"prefix with closing separator", kPosix, {{"/srv/cad/", "P:\\"}}, "P:\\a", "/srv/cad/a"},
        {"share", kPosix, {{"/srv/cad", "\\\\server\\cad"}}, "\\\\SERVER\\cad\\a", "/srv/cad/a"},
        {"only at a component boundary",
         kPosix,
         {{"/srv/cad", "P:\\norm"}},
         "P:\\normteile",
         "P:\\normteile"},
        {"longest replacement wins",
         kPosix,
         {{"/srv", "P:\\"}, {"/srv/cad", "P:\\cad"}},
         "P:\\cad\\a",
         "/srv/cad/a"},
        {"other drive untouched", kPosix, {{"/srv/cad", "P:\\"}}, "Q:\\a", "Q:\\a"},
        {"posix replacement keeps case",
         kPosix,
         {{"/srv/cad", "/mnt/cad"}},
         "/MNT/cad/a",
         "/MNT/cad/a"},
        {"posix to posix", kPosix, {{"/srv/cad", "/mnt/cad"}}, "/mnt/cad/a", "/srv/cad/a"},
        {"root prefix", kPosix, {{"/", "Q:\\"}}, "Q:\\a\\b", "/a/b"},
        {"windows prefix", kWindows, {{"\\\\srv\\cad", "P:\\"}}, "p:/a/b", "\\\\srv\\cad\\a\\b"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(unmappedLine(r.line, r.mappings, r.style), r.expected) << r.name;
}

// --- variables in paths -----------------------------------------------------------------------

TEST(Variables, AreExpandedFromTheEnvironmentAndTheUnsetNamed) {
    // A fixed lookup in place of the process environment, so the results do not depend on the
    // machine the test runs on.
    const EnvironmentLookup environment =
        [](const std::string& name) -> std::optional<std::string> {
        if (name == "CAD") return std::string("P:\\cad");
        if (name == "CAD_2") return std::string("/srv");
        // Set but empty is not the same as unset: "a%LEER%b" becomes "ab" and names nothing, while
        // a name answered with nullopt expands to nothing and is also listed in unset.
        if (name == "LEER") return std::string();
        return std::nullopt;
    };
    struct Row {
        const char* path;
        const char* expanded;
        std::vector<std::string> unset;
    };
    // A name after "$" runs as far as it can, so "$CAD_2" is not CAD followed by "_2". In the row
    // with two unset names both vanish and only the separators around them remain, and the names
    // are listed in the order they appear. Text between percent signs that is no name, a digit
    // after "$", empty braces and a percent sign without a partner are all kept as they stand.
    const Row rows[] = {
        {"%CAD%\\teile", "P:\\cad\\teile", {}},
        {"${CAD}\\teile", "P:\\cad\\teile", {}},
        {"$CAD_2/teile", "/srv/teile", {}},
        {"$CAD/teile", "P:\\cad/teile", {}},
        {"a%LEER%b", "ab", {}},
        {"%FEHLT%\\x\\$AUCH\\${CAD}", "\\x\\\\P:\\cad", {"FEHLT", "AUCH"}},
        // No variable name: what stands there is part of the path.
        {"P:\\50%\\teile\\100%", "P:\\50%\\teile\\100%", {}},
        {"P:\\a%%b\\$1\\$\\${}", "P:\\a%%b\\$1\\$\\${}", {}},
        {"P:\\%offen", "P:\\%offen", {}},
    };
    for (const auto& r : rows) {
        const Expansion e = expandVariables(r.path, environment);
        EXPECT_EQ(e.path, r.expanded) << r.path;
        EXPECT_EQ(e.unset, r.unset) << r.path;
    }
}

// --- the duplicate test's memory ------------------------------------------------------------

// Every key is found again with its first line, across the table's growth, the blocks' ends and
// a key longer than a block; a prefix or an extension of a key is another key.
TEST(SeenPaths, FindsEveryKeyAgainWithItsFirstLine) {
    SeenPaths seen;
    std::vector<std::string> keys;
    // The 40,000 numbered keys and the five special ones added below.
    keys.reserve(40005);
    for (int i = 0; i < 40000; ++i) keys.push_back("/srv/cad/teil_" + std::to_string(i));
    // 1,048,581 bytes, the key that is longer than a block. The ordinary key pushed right after it
    // shows that storing continues properly behind such a key.
    keys.push_back(std::string((std::size_t{1} << 20) + 5, 'x'));
    keys.push_back("/srv/cad/nach dem langen");
    keys.push_back("/srv/cad/teil_1x");
    keys.push_back("/srv/cad/teil_");
    // The empty key counts like any other: it is new the first time and found the second time.
    keys.push_back("");
    // insert answers with nothing for a new key and with the record of the first insertion for a
    // known one. The line numbers start at 1 and differ for every key, so a mix-up of two keys
    // shows in the second loop.
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_FALSE(seen.insert(keys[i], static_cast<long long>(i) + 1, 7)) << keys[i];
    // The test comes before the decrement, so the body sees the last index down to 0 and the
    // unsigned counter never serves as an index after wrapping.
    for (std::size_t i = keys.size(); i-- > 0;) {
        // The second call passes another line and another spelling on purpose. The record must
        // still hold the first line and the 7, so a repeated insert may not overwrite what is
        // stored.
        const auto first = seen.insert(keys[i], 1'000'000, 9);
        ASSERT_TRUE(first) << i;
        EXPECT_EQ(first->line, static_cast<long long>(i) + 1);
        EXPECT_EQ(first->spelling, 7u);
    }
}

// --- arguments --------------------------------------------------------------------------------

TEST(Arguments, ReadEveryOptionInBothForms) {
    // One call mixes the forms: a value after "=", a value as the next argument, and a value glued
    // to a short option as in "-oziel.lst". Everything after "--" is a start, so "-s2" is not read
    // as an option.
    const auto p =
        parseArguments({"--base=b.lst", "--dedupe", "--quote", "--exclude", "alt",
                        "--exclude=*_backup", "--only-with", "*.prt*", "--map", "/srv=P:\\",
                        "-oziel.lst", "-v", "--dry-run", "--utf8", "s1", "--", "-s2"});
    ASSERT_TRUE(p.ok()) << p.error;
    const Options& o = p.options;
    EXPECT_EQ(o.base, "b.lst");
    EXPECT_TRUE(o.dedupe);
    EXPECT_TRUE(o.quote);
    EXPECT_EQ(o.excludes, (std::vector<std::string>{"alt", "*_backup"}));
    EXPECT_EQ(o.onlyWith, (std::vector<std::string>{"*.prt*"}));
    // Stops the test when no mapping was read, since the next line indexes the vector.
    ASSERT_EQ(o.mappings.size(), 1u);
    EXPECT_EQ(o.mappings[0].replacement, "P:\\");
    EXPECT_EQ(o.output, "ziel.lst");
    EXPECT_EQ(o.talk, Options::Talk::Verbose);
    EXPECT_TRUE(o.dryRun);
    EXPECT_TRUE(o.utf8);
    EXPECT_EQ(o.starts, (std::vector<std::string>{"s1", "-s2"}));
}

struct ArgumentError {
    const char* name;
    std::vector<std::string> args;
    // Only a part of the message, searched for anywhere in it, so the wording around it may change
    // without breaking the row.
    const char* saying;
};

class ArgumentErrorTest : public ::testing::TestWithParam<ArgumentError> {};

TEST_P(ArgumentErrorTest, IsRefusedWithAReason) {
    const auto p = parseArguments(GetParam().args);
    ASSERT_FALSE(p.ok());
    EXPECT_NE(p.error.find(GetParam().saying), std::string::npos) << p.error;
}

// Most rows carry a start and a target besides the mistake, so that the reason given is the one
// under test and not a missing start or target. The bounds are tried at 0, at 10000001, one past
// the largest accepted value, and at a number of twenty digits. That last one does not fit into 64
// bits and must be refused instead of wrapping round to some accepted value.
INSTANTIATE_TEST_SUITE_P(
    Errors, ArgumentErrorTest,
    ::testing::Values(
        ArgumentError{
            "unknown long", {"--schnell", "s", "-o", "f"}, "unbekannte Option: --schnell"},
        ArgumentError{"unknown short", {"-x", "s", "-o", "f"}, "unbekannte Option: -x"},
        ArgumentError{"no start", {"-o", "f"}, "kein Startverzeichnis"},
        ArgumentError{"no target", {"s"}, "keine Zieldatei"},
        ArgumentError{"empty start", {"", "-o", "f"}, "leeres Startverzeichnis"},
        ArgumentError{"empty start among others", {"s", "", "-o", "f"}, "leeres Start"},
        ArgumentError{"empty start after the options", {"-o", "f", "--", ""}, "leeres Start"},
        ArgumentError{"empty start with settings", {"--from-settings", ""}, "leeres Start"},
        ArgumentError{"value missing", {"s", "-o"}, "verlangt einen Wert"},
        ArgumentError{"target twice", {"s", "-o", "a", "-o", "b"}, "mehrfach"},
        ArgumentError{"flag with value", {"--dedupe=ja", "s", "-o", "f"}, "nimmt keinen Wert"},
        ArgumentError{"map without equals", {"--map", "/srv", "s", "-o", "f"}, "PRÄFIX=ERSATZ"},
        ArgumentError{"empty pattern", {"--exclude=", "s", "-o", "f"}, "verlangt ein Muster"},
        ArgumentError{"check with start", {"--check", "f.lst", "s"}, "--check"},
        ArgumentError{"check with a bound", {"--check", "f.lst", "--max-entries", "9"}, "--check"},
        ArgumentError{"check as a dry run", {"--check", "f.lst", "--dry-run"}, "--check"},
        ArgumentError{"relative to without check",
                      {"--relative-to", "d", "s", "-o", "f"},
                      "--relative-to gilt nur mit --check"},
        ArgumentError{"bound not a number",
                      {"--max-entries", "viele", "s", "-o", "f"},
                      "eine Zahl von 1 bis 10.000.000"},
        ArgumentError{"bound zero", {"--max-entries=0", "s", "-o", "f"}, "von 1 bis"},
        ArgumentError{
            "bound past the limit", {"--max-entries", "10000001", "s", "-o", "f"}, "von 1 bis"},
        ArgumentError{"bound negative", {"--max-entries", "-5", "s", "-o", "f"}, "von 1 bis"},
        ArgumentError{"bound far past the limit",
                      {"--max-entries", "99999999999999999999", "s", "-o", "f"},
                      "von 1 bis"}),
    [](const auto& row) { return rowName(row.param.name); });

TEST(Arguments, HelpAndVersionWinWhereverTheyStand) {
    // Asking for help outweighs the unknown option before it, so the mode is Help although
    // "--bogus" alone would be an error.
    EXPECT_EQ(parseArguments({"--bogus", "--help"}).options.mode, Options::Mode::Help);
    EXPECT_EQ(parseArguments({"-o", "f", "--version"}).options.mode, Options::Mode::Version);
    // After "--" it is a start directory.
    EXPECT_EQ(parseArguments({"-o", "f", "--", "--help"}).options.starts,
              std::vector<std::string>{"--help"});
    // What cmd's own tools answer with their help, on Windows; elsewhere "/?" is a path.
    for (const char* ask : {"/?", "-?"}) {
        // Outside Windows the test claims only that neither spelling asks for help, because the
        // two differ there: "/?" is a path, while "-?" begins like an option.
        const auto p = parseArguments({"-o", "f", ask});
        if (kNativeStyle.windows)
            EXPECT_EQ(p.options.mode, Options::Mode::Help) << ask;
        else
            EXPECT_NE(p.options.mode, Options::Mode::Help) << ask;
    }
    EXPECT_EQ(parseArguments({"-o", "f", "--", "/?"}).options.mode, Options::Mode::Generate);
    // --utf8 holds for the help and for the message about a wrong call as well.
    EXPECT_TRUE(parseArguments({"--help", "--utf8"}).options.utf8);
    // The flag has to be read although parsing has already met an error, since the text of that
    // error is what gets printed.
    EXPECT_TRUE(parseArguments({"--schnell", "--utf8"}).options.utf8);
    // Behind "--" the same text is a start directory and switches nothing on.
    EXPECT_FALSE(parseArguments({"-o", "f", "--", "--utf8"}).options.utf8);
}

TEST(Arguments, BoundAndCheckPlacesAreRead) {
    auto p = parseArguments({"--max-entries", "10000000", "s", "-o", "f"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.maxEntries, 10'000'000u);
    // The bound that holds when none is given. A larger one has to be asked for, up to and
    // including the 10,000,000 accepted above.
    EXPECT_EQ(parseArguments({"s", "-o", "f"}).options.maxEntries, 32'767u);
    // A check takes mappings and a start folder for relative lines, and needs neither a start
    // directory nor a target.
    p = parseArguments({"--check", "f.lst", "--relative-to", "C:\\Creo", "--map", "/srv=P:\\"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.relativeTo, "C:\\Creo");
    ASSERT_EQ(p.options.mappings.size(), 1u);
}

TEST(Arguments, FromSettingsNeedsNoStartOrTarget) {
    // The demand for a start and a target is lifted for this option only. An empty start given
    // along with it is still an error, as the row "empty start with settings" shows.
    EXPECT_TRUE(parseArguments({"--from-settings"}).ok());
}

// --- the settings file ------------------------------------------------------------------------

struct IniCase {
    const char* name;
    const char* text;
    const char* key;
    // nullopt means that the key is not in the section; an empty string means that it is there
    // without a value. Callers can tell the two apart.
    std::optional<std::string> expected;
};

class IniTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniTest, ReadsTheValue) {
    const auto& c = GetParam();
    // The section is fixed, so a row about another section or a group inside a key has to express
    // that in its text.
    EXPECT_EQ(IniText(c.text).value("Optionen", c.key), c.expected);
}

// Quotes protect blanks, commas and semicolons. Unquoted, "/a, /b" is a list whose items are
// trimmed and joined with a bare comma, and a semicolon starts a comment. In the row with escapes
// in a quoted list, the first item keeps its blank and its tab, the second is trimmed and \x41
// becomes A, which gives " a\t,bA". In keys "%2E" stands for a dot, and a backslash separates the
// group from the key. The expected text for control characters is split in two because C++ would
// read "\x1f1" as one escape.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniTest,
    ::testing::Values(
        IniCase{"plain", "[Optionen]\nDir1.Path=/srv/cad\n", "Dir1.Path", "/srv/cad"},
        IniCase{"crlf and blanks", "[Optionen]\r\n  Dir1.Path = /srv/cad  \r\n", "Dir1.Path",
                "/srv/cad"},
        IniCase{"missing key", "[Optionen]\nDir1.Path=/a\n", "lbl_file.Caption", std::nullopt},
        IniCase{"other section", "[Andere]\nDir1.Path=/a\n", "Dir1.Path", std::nullopt},
        IniCase{"empty value", "[Optionen]\nlbl_file.Caption=\n", "lbl_file.Caption", ""},
        IniCase{"backslashes escaped", "[Optionen]\nDir1.Path=C:\\\\temp\\\\\n", "Dir1.Path",
                "C:\\temp\\"},
        IniCase{"quoted for a comma", "[Optionen]\nDir1.Path=\"/a,b;c\"\n", "Dir1.Path", "/a,b;c"},
        IniCase{"quoted for blanks at the ends", "[Optionen]\nDir1.Path=\" /a b \"\n", "Dir1.Path",
                " /a b "},
        IniCase{"unquoted list joined", "[Optionen]\nDir1.Path=/a, /b\n", "Dir1.Path", "/a,/b"},
        IniCase{"comment after value", "[Optionen]\nDir1.Path=/a ; alt\n", "Dir1.Path", "/a"},
        IniCase{"comment line", "; Kommentar\n[Optionen]\nDir1.Path=/a\n", "Dir1.Path", "/a"},
        IniCase{"umlauts", "[Optionen]\nDir1.Path=/srv/Größe\n", "Dir1.Path", "/srv/Größe"},
        IniCase{"control characters", "[Optionen]\nDir1.Path=a\\tb\\x1f\\x31\n", "Dir1.Path",
                "a\tb\x1f"
                "1"},
        // A lone half of a surrogate pair has no UTF-8 form: it must not reach the list as
        // bytes no reader takes.
        IniCase{"escaped surrogate", "[Optionen]\nDir1.Path=a\\xd800z\n", "Dir1.Path", "a\uFFFDz"},
        IniCase{"backslash ending the file", "[Optionen]\nDir1.Path=/a  \\", "Dir1.Path", "/a"},
        IniCase{"escapes in a quoted list", "[Optionen]\nDir1.Path=\" a\\t\" , b\\x41 \n",
                "Dir1.Path", " a\t,bA"},
        IniCase{"at sign doubled", "[Optionen]\nDir1.Path=@@x\n", "Dir1.Path", "@x"},
        IniCase{"quoted line end", "[Optionen]\nDir1.Path=\"a\nb\"\n", "Dir1.Path", "a\nb"},
        IniCase{"escaped key", "[Optionen]\nDir1%2EPath=/a\n", "Dir1.Path", "/a"},
        IniCase{"group in key", "[General]\nOptionen\\Dir1.Path=/a\n", "Dir1.Path", "/a"},
        IniCase{"last one wins", "[Optionen]\nDir1.Path=/a\n[Optionen]\nDir1.Path=/b\n",
                "Dir1.Path", "/b"}),
    [](const auto& row) { return rowName(row.param.name); });

TEST(IniLocation, FollowsTheConfigurationFolderRule) {
    // The first argument names both the folder and the file in it. The configuration folder comes
    // before the home folder, and both an empty text and a null pointer count as not given.
    EXPECT_EQ(userIniPath("app", "/x/conf", "/home/u"), "/x/conf/app/app.ini");
    EXPECT_EQ(userIniPath("app", "", "/home/u"), "/home/u/.config/app/app.ini");
    EXPECT_EQ(userIniPath("app", nullptr, "/home/u"), "/home/u/.config/app/app.ini");
    // A relative configuration folder is used as it stands; it is neither resolved nor replaced by
    // the one under the home folder.
    EXPECT_EQ(userIniPath("app", "rel", "/home/u"), "rel/app/app.ini");
}

// --- numbers ----------------------------------------------------------------------------------

TEST(GermanNumbers, GroupThousandsAndUseADecimalComma) {
    EXPECT_EQ(germanCount(0), "0");
    EXPECT_EQ(germanCount(999), "999");
    EXPECT_EQ(germanCount(12345), "12.345");
    EXPECT_EQ(germanCount(1234567), "1.234.567");
    // One decimal is always shown: 0.84 is cut to "0,8", and 12.0 keeps its zero.
    EXPECT_EQ(germanSeconds(0.84), "0,8");
    EXPECT_EQ(germanSeconds(12.0), "12,0");
}

// The target's look before a walk, on a Windows system: a root keeps its separator, a folder
// that is not there is named as the folder.
struct TargetCase {
    const char* name;
    const char* target;
    const char* refusal;  // nullptr: the target is accepted
};

class TargetCheckTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetCheckTest, RefusesWhatNamesNoFileInAFolder) {
    wegnetz::testing::MemorySystem os;
    // The file system lives in memory, so Windows paths can be tested on any host. This one call
    // makes C:\, C:\Listen and C:\Listen\alt exist; drive Q: and C:\Fehlt stay missing, as the
    // rows below need.
    os.mkdirs("C:\\Listen\\alt");
    const std::optional<Failure> f = checkTarget(os, GetParam().target);
    if (GetParam().refusal == nullptr) {
        // The message after << is evaluated only when the expectation fails, that is when f holds
        // a failure, so reading f->line there is valid.
        EXPECT_FALSE(f) << f->line;
    } else {
        // Has to be an ASSERT: the lines after it read through f, which would be empty if the
        // target had been accepted.
        ASSERT_TRUE(f);
        EXPECT_EQ(f->code, kExitFailed);
        EXPECT_NE(f->line.find(GetParam().refusal), std::string::npos) << f->line;
    }
}

// C:\Listen exists as a folder, yet "C:\Listen\" is refused for its closing separator, so that
// reason takes precedence over naming a folder. For "Q:\wegnetz.lst" the message must say "Q:\"
// with the backslash, because the folder of a file in a drive's root is the root itself.
INSTANTIATE_TEST_SUITE_P(
    Targets, TargetCheckTest,
    ::testing::Values(
        TargetCase{"InTheDrivesRoot", "C:\\wegnetz.lst", nullptr},
        TargetCase{"InAFolder", "C:\\Listen\\wegnetz.lst", nullptr},
        TargetCase{"EndsWithBackslash", "C:\\Listen\\", "endet mit einem Trennzeichen"},
        TargetCase{"EndsWithSlash", "C:\\Listen/", "endet mit einem Trennzeichen"},
        TargetCase{"NamesAFolder", "C:\\Listen\\alt", "der Pfad nennt ein Verzeichnis"},
        TargetCase{"FolderMissing", "C:\\Fehlt\\wegnetz.lst",
                   "der Ordner C:\\Fehlt existiert nicht"},
        TargetCase{"DriveMissing", "Q:\\wegnetz.lst", "der Ordner Q:\\ existiert nicht"}),
    [](const auto& row) { return rowName(row.param.name); });

}  // namespace
}  // namespace wegnetz::cli
