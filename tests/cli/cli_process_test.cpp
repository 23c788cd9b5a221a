// wegnetz-lst run as a process on real temporary trees: what it writes, what it says and how it
// ends. The window's own generation and save are the reference for the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cli/process.h"
#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "core/storage/list_file.h"
#include "support/fakes.h"
#include "support/row_names.h"
#include "support/temp_tree.h"

#ifdef _WIN32
#include <windows.h>

#include "core/os/user_registry.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wegnetz {
namespace {

using testing::ProcessResult;
using testing::TempTree;
using Lines = std::vector<std::string>;

#ifdef _WIN32
// Separator of the paths handed to the program and expected from it. The tables of expected
// folders are written with "/" and root() turns that into this character.
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// Windows text output may end its lines in CR LF where POSIX has LF alone. Dropping each CR lets
// one expected text serve both, at the price of hiding a stray CR; a test that cares about one has
// to look at the raw output.
std::string withoutCr(const std::string& s) {
    std::string out;
    for (const char c : s)
        if (c != '\r') out += c;
    return out;
}

// The bytes of a list file holding these lines.
std::string listBytes(const Lines& lines) {
    // The encoder is the program's own, so a list made here has the line ends and code page the
    // tests expect back. EXPECT is used because a fatal ASSERT needs a function returning void.
    NativeSystem os;
    const auto encoded = encodeListFile(os, lines);
    EXPECT_TRUE(encoded.ok());
    return encoded.bytes;
}

class CliProcess : public ::testing::Test {
  protected:
    CliProcess() {
        // scratch lies beside lib, not inside it, so that window.lst and the folder handed to
        // runProcess do not appear as entries when lib is walked.
        tree.mkdirs("scratch");
        // A library with what every option looks at: blanks, umlauts, a comma, a semicolon,
        // models in some folders, old and backup folders.
        for (const char* d : {"lib/Normteile Größe/DIN 912", "lib/Normteile Größe/ISO,4762",
                              "lib/alt/teil", "lib/teile_backup/x", "lib/modelle/welle",
                              "lib/modelle/leer", "lib/modelle/doku/tief", "lib/a;b"})
            tree.mkdirs(d);
        // A model's name ends in a version number after its extension, so the filters below need
        // "*.prt*"; a plain "*.prt" would miss welle.prt.3.
        tree.writeFile("lib/modelle/welle/welle.prt.3", "x");
        tree.writeFile("lib/modelle/doku/liesmich.txt", "x");
        // The model lies one level below doku, which itself holds only a text file. A walk that
        // stopped at folders without a model would lose doku/tief.
        tree.writeFile("lib/modelle/doku/tief/getriebe.asm.1", "x");
        // The extension is in capitals on purpose: "*.prt*" finds this file on Windows and misses
        // it elsewhere, which is why kFoldersWithModels has two forms.
        tree.writeFile("lib/Normteile Größe/DIN 912/schraube.PRT.1", "x");
    }

    void SetUp() override {
        // The check stands in SetUp because a fatal assertion cannot be used in a constructor.
        // When it fails GoogleTest leaves out the test body, so a missing program gives one clear
        // message and not a row of odd exit codes.
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::u8path(testing::wegnetzLstProgram())))
            << testing::wegnetzLstProgram() << " is missing: it is built beside the tests";
    }

    // On Windows the program's output to a file is in the console's code page unless asked
    // for in UTF-8, which is what the tests compare with; the code page has tests of its own.
    ProcessResult run(Lines args, const std::string& cwd = {},
                      const std::map<std::string, std::string>& env = {}) {
#ifdef _WIN32
        args.insert(args.begin(), "--utf8");
#endif
        return testing::runProcess(testing::wegnetzLstProgram(), args, tree.path("scratch"), cwd,
                                   env);
    }

    // What the window saves after "2. Liste erstellen" from each start in turn, into a list
    // that holds `base` first.
    std::string windowSave(const Lines& starts, const Lines& base = {}) {
        NativeSystem os;
        testing::FakeDialogs dialogs;
        testing::MemorySettings settings;
        Form1 form(os, dialogs, settings);
        for (const auto& b : base) form.List1.AddItem(b);
        for (const auto& s : starts) {
            EXPECT_TRUE(form.Dir1.setPath(s)) << s;
            form.Command1_Click();
        }
        form.lbl_file = tree.path("scratch/window.lst");
        EXPECT_EQ(form.Speichern(), Form1::SaveResult::Saved);
        return tree.readFile("scratch/window.lst");
    }

    // The lines of a written list file, with the tree's root written as "ROOT".
    Lines writtenLines(const std::string& relative) {
        NativeSystem os;
        Lines lines = decodeListFile(os, tree.readFile(relative));
        for (auto& l : lines) {
            // The root is looked for anywhere in the line, since a quoted line has a double quote
            // before it. Lines without the root, such as "P:\a" after --map, stay as they are.
            const auto at = l.find(tree.root());
            if (at != std::string::npos) l.replace(at, tree.root().size(), "ROOT");
        }
        return lines;
    }

    // Builds an expected line in the form writtenLines() returns: "/lib/alt" becomes
    // "ROOT\lib\alt" on Windows and "ROOT/lib/alt" elsewhere. It has to be given "/" as separator,
    // and the leading one too.
    std::string root(const std::string& rest) {
        std::string r = "ROOT";
        for (const char c : rest) r += c == '/' ? kSep : c;
        return r;
    }

    // Members are built before the constructor's body runs, so the tree is there when the folders
    // are made in it.
    TempTree tree;
};

TEST_F(CliProcess, WritesWhatTheWindowSavesAndStaysSilent) {
    const std::string start = tree.path("lib");
    const auto r = run({start, "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // Fatal, as there is nothing to compare if the file is not there.
    ASSERT_TRUE(tree.exists("out.lst"));
    // The comparison is on bytes, so the order of the entries, the line ends and the code page
    // have to agree, not only the set of folders.
    EXPECT_EQ(tree.readFile("out.lst"), windowSave({start}));
}

TEST_F(CliProcess, StartSpelledAnyWayGivesTheSameList) {
    // The reference comes from the absolute path without a closing separator. The other spellings
    // have to be brought to this form before the walk, or their lines would begin differently.
    const std::string expected = windowSave({tree.path("lib")});
    // Each pair is the start and the folder the program runs in. The last one goes down into
    // lib/alt and back up, so "./lib/alt/.." has to come out as the absolute path of lib.
    const std::pair<std::string, std::string> spellings[] = {
        {tree.path("lib") + kSep, ""},
        {"lib", tree.root()},
        {std::string(".") + kSep + "lib" + kSep + "alt" + kSep + "..", tree.root()},
    };
    for (const auto& [start, cwd] : spellings) {
        const auto r = run({start, "-o", tree.path("out.lst")}, cwd);
        EXPECT_EQ(r.exitCode, 0) << start << ": " << r.err;
        EXPECT_EQ(tree.readFile("out.lst"), expected) << start;
    }
}

TEST_F(CliProcess, SeveralStartsAreWalkedLikeSeveralClicks) {
    // modelle stands before alt against the alphabet. Sorting the starts, or the whole list at the
    // end, would give other bytes than two clicks in this order.
    const Lines starts{tree.path("lib/modelle"), tree.path("lib/alt")};
    const auto r = run({starts[0], starts[1], "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.readFile("out.lst"), windowSave(starts));
}

TEST_F(CliProcess, BaseLinesComeFirstAndDedupeKeepsMapkeys) {
    // The lines cover what dedupe has to tell apart: a mapkey line twice, an empty line, a path
    // entered by hand twice, and a folder that the walk of lib will find again.
    const Lines base{"mapkey $F2 @MAPKEY_LABELsave;~ Command `ProCmdModelSave`;",
                     "mapkey $F2 @MAPKEY_LABELsave;~ Command `ProCmdModelSave`;",
                     "",
                     "P:\\von Hand\\eingetragen",
                     tree.path("lib/modelle"),
                     "P:\\von Hand\\eingetragen"};
    tree.writeFile("base.lst", listBytes(base));
    const std::string start = tree.path("lib");

    auto r = run({"--base", tree.path("base.lst"), start, "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Without --dedupe both repeats stay, and lib/modelle stands in the list twice, once from the
    // base and once from the walk.
    const std::string window = windowSave({start}, base);
    EXPECT_EQ(tree.readFile("out.lst"), window);

    r = run({"--base", tree.path("base.lst"), "--dedupe", start, "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    NativeSystem os;
    // The expected list is worked out from the window's list by a plain rule: keep a line if it is
    // empty, begins with "mapkey" or has not been seen yet. The first occurrence stays, so base
    // lines win over generated ones.
    Lines deduped;
    for (const auto& l : decodeListFile(os, window)) {
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with "mapkey".
        const bool exempt = l.empty() || l.rfind("mapkey", 0) == 0;
        if (exempt || std::find(deduped.begin(), deduped.end(), l) == deduped.end())
            deduped.push_back(l);
    }
    EXPECT_EQ(tree.readFile("out.lst"), listBytes(deduped));
    const Lines written = writtenLines("out.lst");
    // Fatal, because the iterator to the fifth line would otherwise point past the end.
    ASSERT_GE(written.size(), 5u);
    // A second check that does not lean on the loop above. Both mapkey lines and the empty line
    // survive, while base[5] is gone as a repeat of base[3], so lib/modelle, base[4], stays fifth
    // and whatever follows comes from the walk.
    EXPECT_EQ(Lines(written.begin(), written.begin() + 5),
              (Lines{base[0], base[1], "", base[3], root("/lib/modelle")}));
}

// One row of the filter table. GoogleTest allows only letters, digits and underscores in the name
// of a parameterized test, so name has to keep to them and be different in each row.
struct FilterCase {
    const char* name;
    Lines options;
    Lines expected;  // below ROOT/lib, written with "/"
};

// Takes the tree and run() from CliProcess and the row from WithParamInterface, so each row gets a
// library of its own.
class CliFilter : public CliProcess, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(CliFilter, WritesOnlyWhatTheOptionsLeave) {
    Lines args = GetParam().options;
    // The options stand before the start and the target here, while other tests put "-o" after
    // several starts.
    args.insert(args.end(), {tree.path("lib"), "-o", tree.path("out.lst")});
    const auto r = run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    Lines expected;
    for (const auto& e : GetParam().expected) expected.push_back(root("/lib/" + e));
    // Vectors are compared element by element, so a row fixes the order of the lines as well as
    // which folders are left.
    EXPECT_EQ(writtenLines("out.lst"), expected);
}

// Folders holding models: on Windows the name patterns ignore letter case, as its file names do.
#ifdef _WIN32
const Lines kFoldersWithModels = {"modelle/welle", "Normteile Größe/DIN 912", "modelle/doku/tief"};
#else
// schraube.PRT.1 does not match "*.prt*" where case counts, so "Normteile Größe/DIN 912" is
// missing from this list.
const Lines kFoldersWithModels = {"modelle/welle", "modelle/doku/tief"};
#endif

INSTANTIATE_TEST_SUITE_P(
    Options, CliFilter,
    ::testing::Values(FilterCase{"ExcludeByNameAndPattern",
                                 {"--exclude", "alt", "--exclude", "*_backup"},
                                 {"a;b", "modelle", "Normteile Größe", "modelle/doku",
                                  "modelle/leer", "modelle/welle", "Normteile Größe/DIN 912",
                                  "Normteile Größe/ISO,4762", "modelle/doku/tief"}},
                      FilterCase{
                          "ExcludeByPath",
                          {"--exclude", std::string("*") + kSep + "modelle" + kSep + "doku"},
                          {"a;b", "alt", "modelle", "Normteile Größe", "teile_backup", "alt/teil",
                           "modelle/leer", "modelle/welle", "Normteile Größe/DIN 912",
                           "Normteile Größe/ISO,4762", "teile_backup/x"}},
                      FilterCase{"OnlyWithModelsWalksThroughTheRest",
                                 {"--only-with", "*.prt*", "--only-with", "*.asm*"},
                                 kFoldersWithModels},
                      FilterCase{"ExcludeAndOnlyWithTogether",
                                 {"--only-with", "*.asm*", "--exclude", "doku", "--allow-empty"},
                                 {}}),
    testing::RowName());

// The folders kept come first here, so a compaction that moves an entry onto itself shows.
TEST_F(CliProcess, OnlyWithKeepsTheFirstFoldersWhenTheyMatch) {
    // The files are empty because only their names count for --only-with. The folder in the middle
    // holds no part, so the first pattern leaves a gap there.
    tree.writeFile("nur/a/x.prt", "");
    tree.writeFile("nur/b/liesmich.txt", "");
    tree.writeFile("nur/c/y.prt", "");
    // With "*.prt" nur/a stays in place and nur/c moves up from third to second. With "*" nothing
    // is dropped and all three stay where they are.
    const std::pair<const char*, Lines> rows[] = {
        {"*.prt", {"/nur/a", "/nur/c"}},
        {"*", {"/nur/a", "/nur/b", "/nur/c"}},
    };
    for (const auto& [pattern, expected] : rows) {
        const auto r = run({"--only-with", pattern, tree.path("nur"), "-o", tree.path("out.lst")});
        EXPECT_EQ(r.exitCode, 0) << pattern << ": " << r.err;
        Lines want;
        for (const auto& e : expected) want.push_back(root(e));
        EXPECT_EQ(writtenLines("out.lst"), want) << pattern;
    }
}

TEST_F(CliProcess, MapWritesTheReplacementsSeparator) {
    // What counts is the separator in the replacement, not that of the platform, so
    // "modelle/welle" becomes "modelle\welle" behind "P:" on POSIX too. "P:\" and "P:" give the
    // same lines, as one separator is put between the parts, neither doubled nor missing. When the
    // line is the prefix itself the replacement stands as given, so "\\server\cad\" keeps its
    // closing separator.
    const std::pair<std::string, Lines> rows[] = {
        {tree.path("lib") + "=P:\\", {"P:\\modelle", "P:\\modelle\\welle"}},
        {tree.path("lib") + "=P:", {"P:\\modelle", "P:\\modelle\\welle"}},
        {tree.path("lib/modelle") + "=\\\\server\\cad\\",
         {"\\\\server\\cad\\", "\\\\server\\cad\\welle"}},
        {tree.path("lib") + "=/mnt/cad", {"/mnt/cad/modelle", "/mnt/cad/modelle/welle"}},
    };
    // The start's own folder comes from a base line, so the prefix itself is mapped too; the
    // others are the generated folders that hold a part.
    tree.writeFile("base.lst", listBytes({tree.path("lib/modelle")}));
    // lib/modelle holds no part itself and still stays first, because --only-with leaves base
    // lines alone. Of the folders below it only welle holds one, so that is the last line.
    for (const auto& [mapping, expected] : rows) {
        const auto r =
            run({"--map", mapping, "--only-with", "*.prt*", "--base", tree.path("base.lst"),
                 tree.path("lib/modelle"), "-o", tree.path("out.lst")});
        EXPECT_EQ(r.exitCode, 0) << mapping << ": " << r.err;
        NativeSystem os;
        const Lines written = decodeListFile(os, tree.readFile("out.lst"));
        // Fatal, since back() and index 0 are undefined on an empty list.
        ASSERT_GE(written.size(), 2u) << mapping;
        EXPECT_EQ(written[0], expected[0]) << mapping;
        EXPECT_EQ(written.back(), expected[1]) << mapping;
    }
}

// Windows compares names ignoring the case of every letter, not only of ASCII; so do --map and
// the patterns there. Elsewhere the case counts.
TEST_F(CliProcess, MapAndPatternsIgnoreTheCaseOfEveryLetterOnWindows) {
    tree.writeFile("ÜBERSICHT/a/Ärmel.prt", "");
    tree.writeFile("ÜBERSICHT/b/welle.prt", "");
    tree.writeFile("ÜBERSICHT/c/Łódź.prt", "");
    // Allowed to come out empty, as it does where the case counts.
    const auto r =
        run({"--map", tree.path("übersicht") + "=P:\\", "--only-with", "äRMEL*", "--only-with",
             "łÓDŹ*", "--allow-empty", tree.path("ÜBERSICHT"), "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
#ifdef _WIN32
    EXPECT_EQ(writtenLines("out.lst"), (Lines{"P:\\a", "P:\\c"}));
#else
    EXPECT_EQ(writtenLines("out.lst"), Lines{});
#endif
}

TEST_F(CliProcess, QuoteWrapsBlankCommaAndSemicolon) {
    const auto r = run({"--quote", tree.path("lib"), "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const Lines written = writtenLines("out.lst");
    // Compares whole lines, so a path with quotes and the same path without them are different
    // entries.
    auto has = [&](const std::string& line) {
        return std::find(written.begin(), written.end(), line) != written.end();
    };
    EXPECT_TRUE(has('"' + root("/lib/a;b") + '"'));
    EXPECT_TRUE(has('"' + root("/lib/Normteile Größe") + '"'));
    EXPECT_TRUE(has('"' + root("/lib/Normteile Größe/ISO,4762") + '"'));
    // A path with none of the three characters gets no quotes, and the last check makes sure that
    // a quoted entry replaces the bare one and is not added beside it.
    EXPECT_TRUE(has(root("/lib/modelle/welle")));
    EXPECT_FALSE(has(root("/lib/a;b")));
}

TEST_F(CliProcess, CheckReportsOneLineOfEachProblem) {
    const std::string ok = tree.path("lib/modelle");
    const std::string blank = tree.path("lib/Normteile Größe");
    const Lines lines{"",
                      ok,
                      blank,
                      '"' + blank + '"',
                      tree.path("lib/a;b"),
                      ok + kSep + std::string(260, 'x'),
                      tree.path("fehlt"),
                      ok,
                      tree.path("lib/%CAD%"),
                      "! Kommentar mit Leerzeichen, Komma; und fehlt",
                      "mapkey a @MAPKEY_NAMEx;~ Command `y`;",
                      "mapkey a @MAPKEY_NAMEx;~ Command `y`;"};
    tree.mkdirs("lib/%CAD%");
    tree.writeFile("check.lst", listBytes(lines));
    const std::string file = tree.path("check.lst");
    const auto r = run({"--check", file}, {}, {{"CAD", ""}});
    // Exit code 4 means that the list was read and has findings. They are the result of the run
    // and go to standard output, so standard error stays empty.
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string out = withoutCr(r.out);
    const Lines expected{
        file + ":1: die erste Zeile ist leer",
        file + ":3: Leerzeichen, Komma oder Semikolon ohne Anführungszeichen",
        file + ":4: doppelt: derselbe Pfad steht schon in Zeile 3",
        file + ":5: Leerzeichen, Komma oder Semikolon ohne Anführungszeichen",
        file + ":6: der Pfad ist " + std::to_string(ok.size() + 261) + " Zeichen lang",
        file + ":6: das Verzeichnis existiert nicht",
        file + ":7: das Verzeichnis existiert nicht",
        file + ":8: doppelt: derselbe Pfad steht schon in Zeile 2",
        file + ":9: die Umgebungsvariable CAD ist nicht gesetzt",
    };
    Lines got;
    // Cuts the output at each LF. A last line without one ends at the end of the text; a then
    // lands behind the end and the loop stops.
    for (std::size_t a = 0, b; a < out.size(); a = b + 1) {
        b = out.find('\n', a);
        if (b == std::string::npos) b = out.size();
        got.push_back(out.substr(a, b - a));
    }
    // Fatal, because the loop below reads expected at the same index.
    ASSERT_EQ(got.size(), expected.size()) << out;
    // Only the beginning is compared, so a finding may go on with advice after the words given
    // here.
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].rfind(expected[i], 0), 0u) << got[i] << "\nexpected: " << expected[i];
}

// One list file each: what --check reports on it, as "LINE: text" (each text the start of the
// finding); none where the CAD system reads the lines as they are meant.
struct CheckRow {
    std::string name;
    // Raw bytes and not lines, so a row can choose its own line ends or hold a byte-order mark or
    // a NUL.
    std::string bytes;
    // Put behind "--check" and the file name, such as a --map for lines with a drive letter.
    Lines args;
    std::map<std::string, std::string> env;
    // The folder the process runs in, from which relative lines are looked up if there is no
    // --relative-to.
    std::string cwd;
    // An empty list also means that exit code 0 is expected; with findings it is 4.
    Lines expected;
};

// The ending is put after the last line too, so two lines with a lone CR give "a\rb\r".
std::string joined(const Lines& lines, const std::string& end) {
    std::string out;
    for (const auto& l : lines) out += l + end;
    return out;
}

// Changes only a to z, so the bytes of an umlaut in UTF-8 stay as they are and the path remains
// valid. For example 'e' is 101 and becomes 69, which is 'E'.
std::string asciiUpper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

TEST_F(CliProcess, CheckReadsEachLineAsTheCadSystemDoes) {
    const std::string ok = tree.path("lib/modelle");
    const std::string alt = tree.path("lib/alt");
    const std::string mapLib = tree.path("lib") + "=P:\\";
    const std::string sep(1, kSep);
    const std::vector<CheckRow> rows = {
        {"variables from the environment",
         joined({"%CADLIB%" + sep + "modelle", "${CADLIB}" + sep + "alt",
                 "$CADLIB" + sep + "alt" + sep + "teil"},
                "\r\n"),
         {},
         {{"CADLIB", tree.path("lib")}},
         "",
         {}},
        {"variable not set",
         joined({"%CADFEHLT%" + sep + "x"}, "\r\n"),
         {},
         {{"CADFEHLT", ""}},
         "",
         {"1: die Umgebungsvariable CADFEHLT ist nicht gesetzt"}},
        {"trailing blanks dropped",
         joined({ok + "  ", '"' + tree.path("lib/a;b") + "\" "}, "\r\n"),
         {},
         {},
         "",
         {}},
        {"lines ending in LF", joined({ok, alt, tree.path("lib/alt/teil")}, "\n"), {}, {}, "", {}},
        {"lines ending in a lone CR", joined({ok, alt}, "\r"), {}, {}, "", {}},
        {"drive lines mapped back",
         joined({"P:\\modelle", "p:/modelle/welle", "P:\\"}, "\r\n"),
         {"--map", mapLib},
         {},
         "",
         {"3: der Pfad endet mit „\\“ ohne Anführungszeichen und ohne Leerzeichen danach"}},
        {"closing backslash quoted or followed by a blank",
         joined({"\"P:\\modelle\\\"", "P:\\alt\\ ", "\"P:\\\""}, "\r\n"),
         {"--map", mapLib},
         {},
         "",
         {}},
        {"drive line mapped back to a missing folder",
         joined({"P:\\fehlt"}, "\r\n"),
         {"--map", mapLib},
         {},
         "",
         {"1: das Verzeichnis existiert nicht (gesucht als " + tree.path("lib/fehlt") + ")"}},
        {"relative line from the start folder",
         joined({"lib" + sep + "modelle", "." + sep + "lib" + sep + "alt"}, "\r\n"),
         {"--relative-to", tree.root()},
         {},
         tree.path("scratch"),
         {}},
        {"relative line from the current folder",
         joined({"lib" + sep + "modelle"}, "\r\n"),
         {},
         {},
         tree.root(),
         {}},
        {"relative line not found says from where",
         joined({"lib" + sep + "modelle"}, "\r\n"),
         {},
         {},
         tree.path("scratch"),
         {"1: das Verzeichnis existiert nicht (relativ zum Startordner " + tree.path("scratch") +
          " gesucht)"}},
        {"byte-order mark before a comment",
         "\xEF\xBB\xBF! Bibliothek\r\n" + ok + "\r\n",
         {},
         {},
         "",
         {"1: die Datei beginnt mit einer UTF-8-Bytereihenfolgemarke (BOM): Pro/ENGINEER liest "
          "sie ab Wildfire 4.0 als Unicode; ältere Versionen nehmen die Marke als Teil der "
          "ersten Zeile (der Kommentar wird dort zum Pfad)"}},
        {"byte-order mark alone on the first line",
         "\xEF\xBB\xBF\r\n" + ok + "\r\n",
         {},
         {},
         "",
         {"1: die Datei beginnt mit einer UTF-8-Bytereihenfolgemarke (BOM)"}},
        {"byte-order mark before a path",
         "\xEF\xBB\xBF" + ok + "\r\n",
         {},
         {},
         "",
         {"1: die Datei beginnt mit einer UTF-8-Bytereihenfolgemarke (BOM): Pro/ENGINEER liest "
          "sie ab Wildfire 4.0 als Unicode; ältere Versionen nehmen die Marke als Teil der "
          "ersten Zeile, und"}},
        {"blank before the comment sign",
         joined({"!kommentar", ok, " ! alte Bibliothek"}, "\r\n"),
         {},
         {},
         "",
         {"3: Leerzeichen vor „!“: die Zeile ist kein Kommentar"}},
        {"control characters",
         joined({ok + "\t",
                 tree.path("lib/mod\x1b"
                           "elle"),
                 ok + std::string(1, '\0') + "x"},
                "\r\n"),
         {},
         {},
         "",
         {"1: Steuerzeichen \\t im Pfad", "1: das Verzeichnis existiert nicht",
          "2: Steuerzeichen \\x1b im Pfad", "2: das Verzeichnis existiert nicht",
          "3: NUL-Zeichen in der Zeile: Pro/ENGINEER liest die Zeile nur bis dorthin"}},
        {"double quotes astray",
         joined({ok + "\"x", '"' + alt + "\"x", '"' + ok}, "\r\n"),
         {},
         {},
         "",
         {"1: Anführungszeichen („\"“) im Pfad", "1: das Verzeichnis existiert nicht",
          "2: nach dem schließenden Anführungszeichen steht noch „x“",
          "3: das schließende Anführungszeichen fehlt"}},
        {"exact duplicate",
         joined({ok, alt, ok + " "}, "\r\n"),
         {},
         {},
         "",
         {"3: doppelt: derselbe Pfad steht schon in Zeile 1"}},
        {"drive duplicate in another spelling",
         joined({"P:\\modelle", "p:/modelle/", "P:\\modelle"}, "\r\n"),
         {"--map", mapLib},
         {},
         "",
         {"2: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise",
          "3: doppelt: derselbe Pfad steht schon in Zeile 1"}},
#ifdef _WIN32
        {"variable name in any case",
         joined({"%cadlib%\\modelle"}, "\r\n"),
         {},
         {{"CadLib", tree.path("lib")}},
         "",
         {}},
        {"windows duplicate in another spelling",
         joined({ok, asciiUpper(ok) + "\\"}, "\r\n"),
         {},
         {},
         "",
         {"2: der Pfad endet mit „\\“ ohne Anführungszeichen",
          "2: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise"}},
        {"drive line not mapped",
         joined({"P:\\modelle"}, "\r\n"),
         {},
         {},
         "",
         {"1: das Verzeichnis existiert nicht"}},
#else
        // Letters beyond ASCII fold too; the file is in the code page, as the window writes it.
        // A drive list is looked for ignoring case, as its clients find it.
        {"drive duplicate with umlauts in another case",
         listBytes({"\"P:\\Normteile Größe\"", "\"p:\\normteile GRÖßE\\\""}),
         {"--map", mapLib},
         {},
         "",
         {"2: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise"}},
        {"posix names keep their case",
         joined({ok, asciiUpper(ok)}, "\r\n"),
         {},
         {},
         "",
         {"2: das Verzeichnis existiert nicht"}},
        {"drive and server lines not mapped",
         joined({"P:\\modelle", "\\\\server\\cad\\modelle"}, "\r\n"),
         {},
         {},
         "",
         {"1: ein Laufwerks- oder Netzwerkpfad, hier nicht zu prüfen (--map ORDNER=P:\\ nennt",
          "2: ein Laufwerks- oder Netzwerkpfad, hier nicht zu prüfen (--map "
          "ORDNER=\\\\server\\cad nennt"}},
#endif
    };
    const std::string file = tree.path("check.lst");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tree.writeFile("check.lst", row.bytes);
        Lines args{"--check", file};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto r = run(args, row.cwd, row.env);
        EXPECT_EQ(r.exitCode, row.expected.empty() ? 0 : 4) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        Lines got;
        const std::string out = withoutCr(r.out);
        for (std::size_t a = 0, b; a < out.size(); a = b + 1) {
            b = out.find('\n', a);
            got.push_back(out.substr(a, b - a));
        }
        EXPECT_EQ(got.size(), row.expected.size()) << out;
        for (std::size_t i = 0; i < std::min(got.size(), row.expected.size()); ++i)
            EXPECT_EQ(got[i].rfind(file + ":" + row.expected[i], 0), 0u)
                << got[i] << "\nexpected: " << row.expected[i];
    }
}

TEST_F(CliProcess, CheckOfAGoodListSaysNothing) {
    // The list has a path that needs its quotes and a mapkey line twice. Neither is a finding, so
    // the exit code is 0 and both streams stay empty.
    tree.writeFile("good.lst",
                   listBytes({tree.path("lib/modelle"), '"' + tree.path("lib/a;b") + '"',
                              "mapkey x", "mapkey x"}));
    const auto r = run({"--check", tree.path("good.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// The folders walked and the lines written are counted apart: a base list's mapkey and comment
// lines are no folders.
TEST_F(CliProcess, VerboseSummaryNamesCountsTimeAndFile) {
    tree.writeFile("base.lst", listBytes({"mapkey $F2 @MAPKEY_LABELsave;", "! Bibliothek"}));
    // Each run after the one before it, into the same target: the second line counts the lines
    // the target gained and lost.
    const std::tuple<Lines, std::string, std::string> rows[] = {
        {{"--base", tree.path("base.lst"), tree.path("lib/modelle")},
         "4 Verzeichnisse durchsucht, 6 Zeilen geschrieben in ",
         "6 neu, 0 entfernt"},
        {{tree.path("lib/alt")},
         "1 Verzeichnis durchsucht, 1 Zeile geschrieben in ",
         "1 neu, 6 entfernt"},
        {{tree.path("lib/alt")},
         "1 Verzeichnis durchsucht, 1 Zeile geschrieben in ",
         "0 neu, 0 entfernt"},
    };
    for (const auto& [args, summary, counts] : rows) {
        Lines call{"-v"};
        call.insert(call.end(), args.begin(), args.end());
        call.insert(call.end(), {"-o", tree.path("out.lst")});
        const auto r = run(call);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string err = withoutCr(r.err);
        EXPECT_EQ(err.rfind(summary, 0), 0u) << err;
        EXPECT_NE(err.find(" s: " + tree.path("out.lst") + "\n" + counts + "\n"), std::string::npos)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    }
}

// --- failures: nothing is written, an old file stays as it was --------------------------------

struct FailureCase {
    const char* name;
    int exitCode;
    const char* saying;
};

class CliFailure : public CliProcess, public ::testing::WithParamInterface<FailureCase> {
  protected:
    // The arguments of each case; the target is ROOT/out.lst, which holds an old list.
    Lines argsOf(const std::string& name) {
        const std::string out = tree.path("out.lst");
        if (name == "MissingStart") return {tree.path("lib"), tree.path("fehlt"), "-o", out};
        if (name == "StartIsAFile") return {tree.path("lib/modelle/welle/welle.prt.3"), "-o", out};
        if (name == "MissingBase")
            return {"--base", tree.path("fehlt.lst"), tree.path("lib"), "-o", out};
        if (name == "TargetIsAFolder") return {tree.path("lib"), "-o", tree.path("lib/alt")};
        if (name == "TargetEndsWithSeparator")
            return {tree.path("lib"), "-o", tree.path("scratch") + kSep};
        if (name == "TargetFolderMissing")
            return {tree.path("lib"), "-o", tree.path("fehlt/out.lst")};
        if (name == "BaseTooLong") {
            std::string bytes;
            for (int i = 0; i < 32768; ++i) bytes += "e\r\n";
            tree.writeFile("long.lst", bytes);
            return {"--base", tree.path("long.lst"), tree.path("lib"), "-o", out};
        }
        if (name == "WalkPastTheBound") {
            // A base list one short of full: the walk of lib adds more than one entry.
            std::string bytes;
            for (int i = 0; i < 32766; ++i) bytes += "e\r\n";
            tree.writeFile("long.lst", bytes);
            return {"--base", tree.path("long.lst"), tree.path("lib"), "-o", out};
        }
        if (name == "OnlyWithPastTheBound") {
            // One short of full, and two folders with a model: one too many is written.
            std::string bytes;
            for (int i = 0; i < 32766; ++i) bytes += "e\r\n";
            tree.writeFile("long.lst", bytes);
            tree.writeFile("nur/a/a.prt.1", "");
            tree.writeFile("nur/b/b.prt.1", "");
            return {"--base", tree.path("long.lst"), "--only-with",
                    "*.prt*", tree.path("nur"),      "-o",
                    out};
        }
        if (name == "WalkPastALowerBound")
            return {"--max-entries", "3", tree.path("lib"), "-o", out};
        if (name == "BasePastALowerBound") {
            tree.writeFile("kurz.lst", "a\r\nb\r\nc\r\n");
            return {"--max-entries",  "2",  "--base", tree.path("kurz.lst"),
                    tree.path("lib"), "-o", out};
        }
        if (name == "CheckOfAFolder") return {"--check", tree.path("lib")};
        if (name == "CheckFromAMissingStartFolder")
            return {"--check", tree.path("out.lst"), "--relative-to", tree.path("fehlt")};
        if (name == "UnknownOption") return {"--schnell", tree.path("lib"), "-o", out};
        if (name == "NoTarget") return {tree.path("lib")};
        if (name == "EmptyStart") return {"", "-o", out};
        if (name == "CheckOfMissingFile") return {"--check", tree.path("fehlt.lst")};
        if (name == "DryRunPastALowerBound")
            return {"--dry-run", "--max-entries", "3", tree.path("lib"), "-o", out};
        if (name == "DryRunOfAnEmptyStart") {
            tree.mkdirs("leer");
            return {"--dry-run", tree.path("leer"), "-o", out};
        }
        return {};
    }
};

TEST_P(CliFailure, EndsWithItsCodeAndLeavesTheOldFile) {
    const std::string old = "alte Liste\r\n";
    // Written before argsOf() is called, because one of the cases names this file as the list to
    // check.
    tree.writeFile("out.lst", old);
    const auto r = run(argsOf(GetParam().name));
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().saying), std::string::npos) << r.err;
    // One line, or two for a wrong call (the second points to the help).
    const std::string err = withoutCr(r.err);
    // Counts line ends, so a message that broke over two lines or lacked its LF would show here.
    const auto lines = std::count(err.begin(), err.end(), '\n');
    EXPECT_EQ(lines, GetParam().exitCode == 2 ? 2 : 1) << err;
    // A list past its bound: the message says what makes it shorter or lets it be longer.
    if (GetParam().exitCode == 3) {
        for (const char* way : {"--only-with", "--exclude", "--max-entries"})
            EXPECT_NE(err.find(way), std::string::npos) << way;
    }
    EXPECT_EQ(tree.readFile("out.lst"), old);
    // No stray file of a half-done replace beside the target.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tree.root()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_LE(files, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CliFailure,
    ::testing::Values(
        FailureCase{"MissingStart", 1, "fehlt nicht lesbar: "},
        FailureCase{"StartIsAFile", 1, "nicht lesbar: Der Pfad nennt kein"},
        FailureCase{"MissingBase", 1, "Basisdatei "},
        FailureCase{"TargetIsAFolder", 1, "alt nicht geschrieben: der Pfad nennt ein Verzeichnis"},
        FailureCase{"TargetEndsWithSeparator", 1, "endet mit einem Trennzeichen"},
        FailureCase{"TargetFolderMissing", 1, "nicht geschrieben: der Ordner "},
        FailureCase{"BaseTooLong", 3, "32.768 Zeilen"},
        FailureCase{"WalkPastTheBound", 3, "mehr als 32.767 Einträge"},
        FailureCase{"OnlyWithPastTheBound", 3, "mehr als 32.767 Einträge"},
        FailureCase{"WalkPastALowerBound", 3, "mehr als 3 Einträge"},
        FailureCase{"BasePastALowerBound", 3, "3 Zeilen, die Liste fasst höchstens 2"},
        FailureCase{"CheckOfAFolder", 1, "lib nicht lesbar: "},
        FailureCase{"CheckFromAMissingStartFolder", 1, "fehlt (--relative-to) existiert nicht"},
        FailureCase{"UnknownOption", 2, "unbekannte Option: --schnell"},
        FailureCase{"NoTarget", 2, "keine Zieldatei"},
        FailureCase{"EmptyStart", 2, "leeres Startverzeichnis"},
        FailureCase{"CheckOfMissingFile", 1, "fehlt.lst nicht lesbar: "},
        FailureCase{"DryRunPastALowerBound", 3, "mehr als 3 Einträge"},
        FailureCase{"DryRunOfAnEmptyStart", 1, "hat kein Unterverzeichnis"}),
    testing::RowName());

// --- a dry run: what the run would change, and nothing written -------------------------------

class CliDryRun : public CliProcess {
  protected:
    // The files in the tree's root, with their bytes: a dry run leaves them all as they were
    // and puts no file of its own beside them.
    std::map<std::string, std::string> rootFiles() {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(tree.root()))
            if (e.is_regular_file()) {
                const auto name = e.path().filename().u8string();
                files[std::string(name.begin(), name.end())] =
                    tree.readFile(std::string(name.begin(), name.end()));
            }
        return files;
    }
    // The output with the tree's root written as "ROOT".
    std::string shown(const std::string& out) {
        std::string s = withoutCr(out);
        for (auto at = s.find(tree.root()); at != std::string::npos; at = s.find(tree.root(), at))
            s.replace(at, tree.root().size(), "ROOT");
        return s;
    }
    const Lines args{"--exclude", "alt", "--exclude", "*_backup", tree.path("lib")};
};

TEST_F(CliDryRun, ShowsTheLinesTheTargetGainsAndLosesAndWritesNothing) {
    // Kept (one moved up, one with an umlaut, in the code page's bytes), gone (excluded, no
    // folder any more, twice), and a line holding a control character.
    tree.writeFile("out.lst", listBytes({tree.path("lib/modelle/welle"), tree.path("lib/alt/teil"),
                                         tree.path("weg"), tree.path("lib/Normteile Größe"),
                                         tree.path("weg"), "\x1b[2J", tree.path("lib/alt")}));
    const auto before = rootFiles();
    Lines dry{"--dry-run"};
    dry.insert(dry.end(), args.begin(), args.end());
    dry.insert(dry.end(), {"-o", tree.path("out.lst")});
    const auto r = run(dry);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(shown(r.out),
              "+ " + root("/lib/a;b") + "\n+ " + root("/lib/modelle") + "\n+ " +
                  root("/lib/modelle/doku") + "\n+ " + root("/lib/modelle/leer") + "\n+ " +
                  root("/lib/Normteile Größe/DIN 912") + "\n+ " +
                  root("/lib/Normteile Größe/ISO,4762") + "\n+ " + root("/lib/modelle/doku/tief") +
                  "\n- " + root("/lib/alt/teil") + "\n- " + root("/weg") + "\n- " + root("/weg") +
                  "\n- \\x1b[2J\n- " + root("/lib/alt") +
                  "\n7 neu, 5 entfernt; Probelauf, nichts geschrieben: " + root("/out.lst") + "\n");
    EXPECT_EQ(rootFiles(), before);

    // The run itself changes what the dry run said, and a dry run after it finds nothing.
    Lines real{"-v"};
    real.insert(real.end(), args.begin(), args.end());
    real.insert(real.end(), {"-o", tree.path("out.lst")});
    const auto written = run(real);
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(withoutCr(written.err).find("\n7 neu, 5 entfernt\n"), std::string::npos)
        << written.err;
    const auto again = run(dry);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(shown(again.out),
              "0 neu, 0 entfernt; Probelauf, nichts geschrieben: " + root("/out.lst") + "\n");
}

TEST_F(CliDryRun, OfATargetNotThereYetShowsEveryLineAndMakesNoFile) {
    const auto r =
        run({"--dry-run", "--quote", tree.path("lib/Normteile Größe"), "-o", tree.path("neu.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // As the lines would be written: quoted.
    EXPECT_EQ(shown(r.out), "+ \"" + root("/lib/Normteile Größe/DIN 912") + "\"\n+ \"" +
                                root("/lib/Normteile Größe/ISO,4762") +
                                "\"\n2 neu, 0 entfernt; Probelauf, nichts geschrieben: " +
                                root("/neu.lst") + "\n");
    EXPECT_FALSE(tree.exists("neu.lst"));
}

#ifndef _WIN32
// A reader of the target (the CAD system starting, a backup) holds it shared: a save waits for
// it to let go, a dry run takes no lock of its own and need not.
TEST_F(CliDryRun, TakesNoLockOnTheTarget) {
    tree.writeFile("out.lst", listBytes({tree.path("weg")}));
    const int fd = ::open(tree.path("out.lst").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    const auto r = run({"--dry-run", tree.path("lib/alt"), "-o", tree.path("out.lst")});
    ::close(fd);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(shown(r.out),
              "+ " + root("/lib/alt/teil") + "\n- " + root("/weg") +
                  "\n1 neu, 1 entfernt; Probelauf, nichts geschrieben: " + root("/out.lst") + "\n");
}
#endif

// --only-with walks on past the bound through the folders it leaves out: the bound holds for
// what is written.
TEST_F(CliProcess, OnlyWithWalksPastTheBoundThroughWhatItLeavesOut) {
    std::string bytes;
    // One line short of the bound, so exactly one generated folder may be added.
    for (int i = 0; i < 32766; ++i) bytes += "e\r\n";
    tree.writeFile("long.lst", bytes);
    // The walk meets four folders, a, b, c and b/tief, which would make 32,770 entries if those
    // left out were counted.
    for (const char* d : {"nur/a", "nur/b/tief", "nur/c"}) tree.mkdirs(d);
    tree.writeFile("nur/b/tief/welle.prt.2", "");
    const auto r = run({"--base", tree.path("long.lst"), "--only-with", "*.prt*", tree.path("nur"),
                        "-o", tree.path("out.lst")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only b/tief is written, which makes 32,767 entries and fits exactly. The expected bytes are
    // the base file unchanged with one line behind it.
    EXPECT_EQ(tree.readFile("out.lst"), bytes + tree.path("nur/b/tief") + "\r\n");
}

// Past the window's bound on request: the list is written whole, base lines and walk alike.
TEST_F(CliProcess, MaxEntriesLetsTheListPassTheWindowsBound) {
    std::string bytes;
    // The base list alone is already over the usual bound, so both reading it and adding the walk
    // have to go by the raised one.
    for (int i = 0; i < 32768; ++i) bytes += "e\r\n";
    tree.writeFile("long.lst", bytes);
    // The walk by itself gives the second half of the expected file. It is well within the usual
    // bound and needs no option.
    auto r = run({tree.path("lib"), "-o", tree.path("walk.lst")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run({"--max-entries", "40000", "--base", tree.path("long.lst"), tree.path("lib"), "-o",
             tree.path("out.lst")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The base lines come first and the walk follows without a gap, so joining the two files gives
    // 32,768 + 13 = 32,781 lines.
    EXPECT_EQ(tree.readFile("out.lst"), bytes + tree.readFile("walk.lst"));
}

// A base list from a Unix editor (LF alone, no CR anywhere) is read line by line and -v says
// so; a file with CR LF keeps the window's rule, by which a lone LF belongs to its line.
TEST_F(CliProcess, BaseWithLfAloneIsReadByItsLines) {
    const std::string start = tree.path("lib/alt");
    // Each row gives the bytes of the base file and the lines they stand for. The second has no LF
    // at its end, and its last line has to be read all the same.
    const std::pair<std::string, Lines> rows[] = {
        {tree.path("lib/modelle") + "\nP:\\von Hand\n", {tree.path("lib/modelle"), "P:\\von Hand"}},
        {"P:\\a\nP:\\b", {"P:\\a", "P:\\b"}},
    };
    for (const auto& [bytes, base] : rows) {
        SCOPED_TRACE(bytes);
        tree.writeFile("base.lst", bytes);
        const auto r =
            run({"-v", "--base", tree.path("base.lst"), start, "-o", tree.path("out.lst")});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(tree.readFile("out.lst"), windowSave({start}, base));
        // Position 0 means that the note on the base file comes first on standard error, before
        // the summary that -v also prints.
        EXPECT_EQ(withoutCr(r.err).find("Basisdatei " + tree.path("base.lst") +
                                        ": Zeilen enden nur mit LF (kein CR in der Datei), so "
                                        "gelesen\n"),
                  0u)
            << r.err;
    }
    // With a CR anywhere the LF stays inside its entry, which no line of the list can hold.
    tree.writeFile("base.lst", "P:\\a\nb\r\nP:\\c\r\n");
    tree.writeFile("out.lst", "alt\r\n");
    const auto r = run({"-v", "--base", tree.path("base.lst"), start, "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 1);
    // The message shows the LF as a backslash and an "n", so it stays on one line.
    EXPECT_NE(r.err.find("der Eintrag P:\\a\\nb enthält einen Zeilenumbruch (LF)"),
              std::string::npos)
        << r.err;
    // The note about LF alone must not appear, because this file has CR in it and was read by the
    // other rule.
    EXPECT_EQ(r.err.find("nur mit LF"), std::string::npos) << r.err;
    EXPECT_EQ(tree.readFile("out.lst"), "alt\r\n");
}

TEST_F(CliProcess, EntriesTheCodePageCannotHoldAreNamedAndNothingIsWritten) {
    // These characters have no place in code page 1252. The folder ok beside them could be
    // written, but one bad entry is enough to hold back the whole list.
    tree.mkdirs("zeichen/日本");
    tree.mkdirs("zeichen/ok");
#ifndef _WIN32
    tree.mkdirs("zeichen/zwei\rZeilen");
    tree.mkdirs("zeichen/neue\nZeile");
    // A Latin-1 name from an old share: its bytes are no UTF-8.
    tree.mkdirs("zeichen/bad\xe4\xfcname");
#endif
    tree.writeFile("out.lst", "alt\r\n");
    const auto r = run({tree.path("zeichen"), "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 1);
    // withoutCr() would hide a bare CR printed from a folder name, so the check on that below
    // looks at r.err itself.
    const std::string err = withoutCr(r.err);
    EXPECT_NE(err.find("der Eintrag " + tree.path("zeichen/日本") +
                       " enthält Zeichen, die die Codepage 1252 nicht darstellen kann\n"),
              std::string::npos)
        << err;
#ifndef _WIN32
    // The name is shown with its CR escaped, so the message stays one line.
    EXPECT_NE(err.find("der Eintrag " + tree.path("zeichen/zwei") +
                       "\\rZeilen enthält einen Zeilenumbruch (CR) und passt in keine Zeile\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    // An LF would end the line for the CAD system as well.
    EXPECT_NE(err.find("der Eintrag " + tree.path("zeichen/neue") +
                       "\\nZeile enthält einen Zeilenumbruch (LF) und passt in keine Zeile\n"),
              std::string::npos)
        << err;
    // The true reason, with the bytes as they are; ä and ü would be in the code page.
    EXPECT_NE(err.find("der Eintrag " + tree.path("zeichen/bad") +
                       "\\xe4\\xfcname enthält Bytes, die kein UTF-8 sind"),
              std::string::npos)
        << err;
    // Reading the bytes e4 and fc as Latin-1 would give "äü" and a message about the wrong cause.
    EXPECT_EQ(err.find("badäü"), std::string::npos) << err;
    // Four entries with one line each, and the closing line that nothing was written.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 5) << err;
#endif
    EXPECT_NE(err.find("nichts geschrieben: " + tree.path("out.lst") + "\n"), std::string::npos);
    EXPECT_EQ(tree.readFile("out.lst"), "alt\r\n");
}

// With --quote a double quote inside a path cannot be told from the quotes around it; without
// --quote the line is written as it is. A line already quoted as a whole stays as it is.
TEST_F(CliProcess, QuoteRefusesAPathHoldingADoubleQuote) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names hold no double quote";
#else
    // The name has a blank, so --quote would put quotes around it, and a double quote inside.
    tree.mkdirs("q/x\"y z");
    tree.mkdirs("q/ok");
    // Both base lines hold double quotes and must not be refused: the first is quoted as a whole
    // and the second is a mapkey. The exact comparison of the message below shows that only the
    // folder is named.
    tree.writeFile("base.lst", listBytes({"\"P:\\von Hand\\a b\"", "mapkey a \"b\" c"}));
    const std::string target = tree.path("out.lst");
    const std::string base = tree.path("base.lst");
    tree.writeFile("out.lst", "alt\r\n");

    auto r = run({"--quote", "--base", base, tree.path("q"), "-o", target});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(withoutCr(r.err), "wegnetz-lst: der Eintrag " + tree.path("q/x\"y z") +
                                    " enthält ein Anführungszeichen (\"), das mit --quote nicht "
                                    "vom Anführungszeichen um den Pfad zu unterscheiden ist\n"
                                    "wegnetz-lst: nichts geschrieben: " +
                                    target + "\n");
    EXPECT_EQ(tree.readFile("out.lst"), "alt\r\n");

    // The same call without --quote goes through, and the double quote is written like any other
    // character.
    r = run({"--base", base, tree.path("q"), "-o", target});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(writtenLines("out.lst"),
              (Lines{"\"P:\\von Hand\\a b\"", "mapkey a \"b\" c", "ROOT/q/ok", "ROOT/q/x\"y z"}));
#endif
}

// A start without a single subdirectory (an unmounted share's mount point) and --only-with
// keeping no walked folder write nothing unless asked, whatever the target holds and whatever
// a base list adds: its mapkey and comment lines alone would pass for the nightly list.
TEST_F(CliProcess, AnEmptyStartOrOnlyWithFindingNothingWritesOnlyWhenAllowed) {
    tree.mkdirs("leer");
    tree.writeFile("nur Dateien/liesmich.txt", "x");
    const std::string base = listBytes({"mapkey $F2 @MAPKEY_LABELsave;", "! Bibliothek"});
    tree.writeFile("base.lst", base);
    const std::string sixLines = listBytes({"mapkey $F2 @MAPKEY_LABELsave;", "! Bibliothek",
                                            "P:\\a", "P:\\a\\b", "P:\\c", "P:\\c\\d"});
    const std::string noMatch =
        "wegnetz-lst: --only-with: kein durchsuchtes Verzeichnis enthält "
        "eine passende Datei; ohne --allow-empty wird nichts geschrieben\n";
    auto noSubdirectory = [&](const std::string& start) {
        return "wegnetz-lst: Startverzeichnis " + tree.path(start) +
               " hat kein Unterverzeichnis (eine Freigabe, die nicht eingehängt ist?); ohne "
               "--allow-empty wird nichts geschrieben\n";
    };
    struct Row {
        const char* name;
        std::optional<std::string> before;  // the target's bytes before; none: no file
        Lines args;                         // relative paths are below the tree
        int exitCode;
        std::string err;
        std::optional<std::string> after;  // the target's bytes after; none: no file
    };
    const Row rows[] = {
        {"EmptyStartOverALongerList", sixLines, {"leer"}, 1, noSubdirectory("leer"), sixLines},
        {"EmptyStartIntoNoFile", std::nullopt, {"leer"}, 1, noSubdirectory("leer"), std::nullopt},
        {"EmptyStartIntoAnEmptyFile", "", {"leer"}, 1, noSubdirectory("leer"), ""},
        {"EmptyStartWithABase",
         sixLines,
         {"--base", "base.lst", "leer"},
         1,
         noSubdirectory("leer"),
         sixLines},
        {"StartHoldingOnlyFiles",
         sixLines,
         {"nur Dateien"},
         1,
         noSubdirectory("nur Dateien"),
         sixLines},
        {"OneEmptyStartOfTwo",
         sixLines,
         {"lib/modelle", "leer"},
         1,
         noSubdirectory("leer"),
         sixLines},
        {"EmptyStartAllowed", sixLines, {"--allow-empty", "leer"}, 0, "", ""},
        {"EmptyStartWithABaseAllowed",
         sixLines,
         {"--allow-empty", "--base", "base.lst", "leer"},
         0,
         "",
         base},
        // What --exclude leaves out is not walked: a start whose every folder it leaves out
        // yields none.
        {"EverythingExcluded",
         sixLines,
         {"--exclude", "*", "lib"},
         1,
         "wegnetz-lst: Startverzeichnis " + tree.path("lib") +
             " hat kein Unterverzeichnis, das --exclude nicht auslässt (eine Freigabe, die nicht "
             "eingehängt ist?); ohne --allow-empty wird nichts geschrieben\n",
         sixLines},
        {"OnlyWithFindingNothing",
         sixLines,
         {"--only-with", "*.kein", "lib"},
         1,
         noMatch,
         sixLines},
        {"OnlyWithFindingNothingWithABase",
         sixLines,
         {"--base", "base.lst", "--only-with", "*.kein", "lib"},
         1,
         noMatch,
         sixLines},
        {"OnlyWithFindingNothingIntoNoFile",
         std::nullopt,
         {"--only-with", "*.kein", "lib"},
         1,
         noMatch,
         std::nullopt},
        {"OnlyWithFindingNothingAllowed",
         sixLines,
         {"--allow-empty", "--only-with", "*.kein", "lib"},
         0,
         "",
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(std::filesystem::u8path(tree.path("out.lst")));
        if (row.before) tree.writeFile("out.lst", *row.before);
        Lines args;
        for (const auto& a : row.args)
            args.push_back(
                a.rfind("--", 0) == 0 || a.find('*') != std::string::npos ? a : tree.path(a));
        args.insert(args.end(), {"-o", tree.path("out.lst")});
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
        EXPECT_EQ(withoutCr(r.err), row.err);
        ASSERT_EQ(tree.exists("out.lst"), row.after.has_value());
        if (row.after) {
            EXPECT_EQ(tree.readFile("out.lst"), *row.after);
        }
    }
}

// A list file that is none (one line of a megabyte, a binary file) gives paths no directory
// can have: they are passed over as no directory, and no message quotes one whole.
TEST_F(CliProcess, PathsNoDirectoryCanHaveAreNoDirectoryAndMessagesStayShort) {
    const std::string huge = tree.path("lib") + kSep + std::string(1'000'000, 'y');
    std::string binary = tree.path("lib") + kSep + "ab";
    // A literal would end at the NUL, so a letter is put there first and then overwritten. The
    // entry ends in "a" and a NUL byte.
    binary[binary.size() - 1] = '\0';
    tree.writeFile("base.lst", huge + "\r\n" + binary + "\r\n");
    auto r = run({"--base", tree.path("base.lst"), tree.path("lib/modelle/doku"), "-o",
                  tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.err, "");
    NativeSystem os;
    // Base lines are carried over as they are, however long and whatever bytes they hold. Behind
    // them comes the one folder that the walk finds.
    EXPECT_EQ(decodeListFile(os, tree.readFile("out.lst")),
              (Lines{huge, binary, tree.path("lib/modelle/doku/tief")}));

    // As a start such a path is named, by its beginning and its end.
    // (A part of it: Windows passes no command line over 32,767 characters to a program.)
    r = run({huge.substr(0, 20'000), "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 1);
    // The path has 20,000 bytes, so this holds only if the message leaves out its middle.
    EXPECT_LT(r.err.size(), 500u);
    const std::string err = withoutCr(r.err);
    EXPECT_EQ(err.rfind("wegnetz-lst: Startverzeichnis " + tree.path("lib") + kSep + "yyy", 0), 0u)
        << err;
    EXPECT_NE(err.find("yyy…yyy"), std::string::npos) << err;
    EXPECT_NE(err.find("yyy ist kein Verzeichnis: ein Name im Pfad ist länger als 255 Zeichen\n"),
              std::string::npos)
        << err;
}

TEST_F(CliProcess, WriteProtectedFileLeavesTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "folder permissions are a POSIX test";
#else
    // Permissions do not stop root, so the write would succeed and the test would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    tree.mkdirs("ro");
    tree.writeFile("ro/out.lst", "alt\r\n");
    // Neither a new file beside it nor writing it in place can replace it.
    ::chmod(tree.path("ro/out.lst").c_str(), 0444);
    ::chmod(tree.path("ro").c_str(), 0555);
    // The folder gets its permissions back straight after the run and before the checks, since a
    // folder without write permission cannot be emptied when the tree is removed.
    const auto r = run({tree.path("lib"), "-o", tree.path("ro/out.lst")});
    ::chmod(tree.path("ro").c_str(), 0755);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("nicht geschrieben: "), std::string::npos) << r.err;
    EXPECT_EQ(tree.readFile("ro/out.lst"), "alt\r\n");
#endif
}

// A disk that fills while the list is written, a list of several pieces: in both ways of
// saving, and where room for it cannot be taken first, the old list stays whole under every
// name it has, nothing is left beside it, and the run says why and ends with one.
TEST_F(CliProcess, ADiskFillingDuringTheSaveLeavesTheOldList) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the full disk comes from a preload library of POSIX systems";
#else
    const std::string library =
        std::filesystem::path(testing::wegnetzLstProgram()).parent_path().string() +
        "/libfault_preload.so";
    ASSERT_TRUE(std::filesystem::exists(library)) << library;
    // About 2.6 MB of list: three pieces.
    std::string base;
    for (int i = 0; i < 40000; ++i)
        base += "P:\\Bibliothek\\Baugruppe " + std::to_string(i) + "\\Variante straße " +
                std::string(30, 'x') + "\r\n";
    tree.writeFile("base.lst", base);
    struct Row {
        const char* name;
        bool secondName;  // a second name makes the save write in place
        bool fallocate;   // room can be taken before the first byte is written
        const char* space;
    };
    const Row rows[] = {
        {"new file, full in the second piece", false, true, "1500000"},
        {"in place, no room to take", true, true, "1500000"},
        {"in place, full in the second piece", true, false, "1500000"},
        {"in place, full in the first piece", true, false, "1000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tree.mkdirs("ziel");
        const std::string old = "alte Liste\r\n";
        tree.writeFile("ziel/out.lst", old);
        if (row.secondName) {
            ASSERT_EQ(::link(tree.path("ziel/out.lst").c_str(), tree.path("ziel/b.lst").c_str()),
                      0);
        }
        std::map<std::string, std::string> env{{"LD_PRELOAD", library},
                                               {"WEGNETZ_FAULT_NOSPACE", row.space}};
        if (!row.fallocate) env["WEGNETZ_FAULT_NO_FALLOCATE"] = "1";
        const auto r = run({"--max-entries", "100000", "--base", tree.path("base.lst"),
                            tree.path("lib"), "-o", tree.path("ziel/out.lst")},
                           {}, env);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("Kein Speicherplatz mehr auf dem Datenträger"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("wiederhergestellt"), std::string::npos) << r.err;
        // Compared, not shown: a mixed list would fill the screen.
        EXPECT_TRUE(tree.readFile("ziel/out.lst") == old)
            << tree.readFile("ziel/out.lst").size() << " bytes";
        if (row.secondName) {
            EXPECT_TRUE(tree.readFile("ziel/b.lst") == old)
                << tree.readFile("ziel/b.lst").size() << " bytes";
        }
        Lines names;
        for (const auto& e : std::filesystem::directory_iterator(tree.path("ziel")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (row.secondName ? Lines{"b.lst", "out.lst"} : Lines{"out.lst"}));
        std::filesystem::remove_all(tree.path("ziel"));
    }
    // With room enough the same run writes the whole list.
    tree.writeFile("out.lst", "alte Liste\r\n");
    const auto r = run({"--max-entries", "100000", "--base", tree.path("base.lst"),
                        tree.path("lib"), "-o", tree.path("out.lst")},
                       {}, {{"LD_PRELOAD", library}, {"WEGNETZ_FAULT_NOSPACE", "4000000"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(tree.readFile("out.lst").substr(0, base.size()) == base);
#endif
}

TEST_F(CliProcess, UnreadableFolderIsNamedAndTheRestWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "folder permissions are a POSIX test";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any folder";
    ::chmod(tree.path("lib/alt").c_str(), 0);
    const auto r = run({tree.path("lib"), "-o", tree.path("out.lst")});
    ::chmod(tree.path("lib/alt").c_str(), 0755);
    // Written, but the exit code and the last line say what is missing.
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.err, "wegnetz-lst: Verzeichnis " + tree.path("lib/alt") +
                         " nicht lesbar, ausgelassen: Zugriff verweigert\n"
                         "wegnetz-lst: geschrieben, aber unvollständig (1 Verzeichnis "
                         "ausgelassen): " +
                         tree.path("out.lst") + "\n");
    const Lines written = writtenLines("out.lst");
    EXPECT_NE(std::find(written.begin(), written.end(), root("/lib/alt")), written.end());
    EXPECT_EQ(std::find(written.begin(), written.end(), root("/lib/alt/teil")), written.end());
#endif
}

TEST_F(CliProcess, HelpAndVersionGoToStandardOutput) {
    auto r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(withoutCr(r.out), "wegnetz-lst 3.01\n");
    EXPECT_EQ(r.err, "");

    r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // Every option is explained with an example, and the exit codes are listed.
    for (const char* option :
         {"--output", "--base", "--dedupe", "--exclude", "--only-with", "--map", "--quote",
          "--allow-empty", "--from-settings", "--check", "--relative-to", "--max-entries",
          "--dry-run", "--utf8", "--version"}) {
        const auto at = r.out.find(option);
        ASSERT_NE(at, std::string::npos) << option;
        EXPECT_NE(r.out.find("wegnetz-lst ", at), std::string::npos) << option;
    }
    for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  "})
        EXPECT_NE(r.out.find(code), std::string::npos) << code;
#ifdef _WIN32
    // What a Windows user types first, as cmd's own tools take it.
    for (const char* ask : {"/?", "-?"}) {
        const auto asked = run({ask});
        EXPECT_EQ(asked.exitCode, 0) << ask;
        EXPECT_EQ(asked.out, r.out) << ask;
        EXPECT_EQ(asked.err, "") << ask;
    }
#endif
}

// --- network paths ----------------------------------------------------------------------------

#ifdef _WIN32
// Wine serves \\SERVER\SHARE from the folder dosdevices\unc\SERVER\SHARE of its prefix, so a
// test can make a share of its own; a real Windows would need a server.
class CliNetworkPath : public CliProcess {
  protected:
    void SetUp() override {
        CliProcess::SetUp();
        if (HasFatalFailure()) return;
        if (!testing::runningUnderWine()) GTEST_SKIP() << "needs a share of the test's own";
        const char* prefix = std::getenv("WINEPREFIX");
        if (prefix == nullptr || prefix[0] != '/')
            GTEST_SKIP() << "no WINEPREFIX to put a share in";
        // Named after the test's own temporary folder, so that no two runs share a server.
        const std::string server =
            "wegnetz-" + tree.root().substr(tree.root().find_last_of('\\') + 1);
        std::string folder = std::string("Z:") + prefix + "/dosdevices/unc/" + server;
        std::replace(folder.begin(), folder.end(), '/', '\\');
        serverFolder_ = std::filesystem::u8path(folder);
        for (const char* d : {"bib/lib/Normteile Größe/DIN 912", "bib/lib/alt/teil", "bib/lib/c"})
            std::filesystem::create_directories(serverFolder_ / std::filesystem::u8path(d));
        share = "\\\\" + server + "\\bib";
    }
    void TearDown() override {
        std::error_code ignored;
        if (!serverFolder_.empty()) std::filesystem::remove_all(serverFolder_, ignored);
    }

    std::string share;

  private:
    std::filesystem::path serverFolder_;
};

TEST_F(CliNetworkPath, StartOnAShareGivesWhatTheWindowSaves) {
    // The share itself is a valid start like a folder in it, although it has no parent folder to
    // be listed from.
    for (const std::string& start : {share + "\\lib", share}) {
        const auto r = run({start, "-o", tree.path("out.lst")});
        EXPECT_EQ(r.exitCode, 0) << start << ": " << r.err;
        EXPECT_EQ(tree.readFile("out.lst"), windowSave({start})) << start;
    }
    // Spelled with slashes and a closing separator, it is the same start.
    std::string slashes = share + "\\lib\\";
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    // The prefix in --map is written with backslashes and the start with slashes. They match only
    // if the start is brought to one form first.
    const auto r = run({slashes, "--map", share + "=P:", "-o", tree.path("out.lst")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    NativeSystem os;
    const Lines written = decodeListFile(os, tree.readFile("out.lst"));
    ASSERT_FALSE(written.empty());
    // alt is the first folder by name below lib, and the separator after "P:" is supplied by the
    // mapping.
    EXPECT_EQ(written.front(), "P:\\lib\\alt");
}

TEST_F(CliNetworkPath, AServerWithoutShareIsRefusedByName) {
    tree.writeFile("out.lst", "alt\r\n");
    // Cuts at the last backslash, which leaves "\\wegnetz-abc". A closing backslash after it
    // changes nothing, and the message shows the name without it.
    const std::string server = share.substr(0, share.rfind('\\'));
    for (const std::string& start : {server, server + "\\"}) {
        const auto r = run({start, "-o", tree.path("out.lst")});
        EXPECT_EQ(r.exitCode, 1) << start;
        EXPECT_NE(r.err.find("Startverzeichnis " + server + " nicht lesbar: ein Netzwerkpfad"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(tree.readFile("out.lst"), "alt\r\n");
    }
}
#endif

// --- the window's stored settings -------------------------------------------------------------

#ifndef _WIN32
TEST_F(CliProcess, FromSettingsTakesStartAndTargetFromTheIniFile) {
    // The target's name has a blank in it, so the value has to be read up to the end of its line.
    tree.writeFile("config/wegnetz_lst_generator/wegnetz_lst_generator.ini",
                   "[Optionen]\nlbl_file.Caption=" + tree.path("von einst.lst") +
                       "\nDir1.Path=" + tree.path("lib/modelle") + "\n");
    // Neither a start nor "-o" is given; both have to come from the file. XDG_CONFIG_HOME points
    // into the tree so that the user's own settings are not read.
    const auto r = run({"--from-settings"}, {}, {{"XDG_CONFIG_HOME", tree.path("config")}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.readFile("von einst.lst"), windowSave({tree.path("lib/modelle")}));
}

TEST_F(CliProcess, FromSettingsWithoutStoredSettingsSaysWhere) {
    // The folder leer is not made, so there is no file to read. The message has to give the full
    // path that was tried.
    const auto r = run({"--from-settings"}, {}, {{"XDG_CONFIG_HOME", tree.path("leer")}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Dir1.Path ist nicht gespeichert (" + tree.path("leer") +
                         "/wegnetz_lst_generator/wegnetz_lst_generator.ini)"),
              std::string::npos)
        << r.err;
}

TEST_F(CliProcess, FromSettingsWithoutAHomeSaysSo) {
    const auto r = run({"--from-settings"}, {}, {{"XDG_CONFIG_HOME", ""}, {"HOME", ""}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("HOME (oder XDG_CONFIG_HOME) ist nicht gesetzt"), std::string::npos)
        << r.err;
    // A path built from an empty HOME would appear as "/.config" after a blank and send the reader
    // to the wrong place.
    EXPECT_EQ(r.err.find(" /.config"), std::string::npos) << r.err;
}
#else
TEST_F(CliProcess, FromSettingsTakesStartAndTargetFromTheRegistry) {
    // Under Wine the registry is the test prefix's own; on a real Windows the user's settings
    // would be changed.
    if (!testing::runningUnderWine()) GTEST_SKIP() << "would change the user's own settings";
    const std::string key = "Software\\wegnetz_lst_generator\\wegnetz_lst_generator\\Optionen";
    std::string error;
    ASSERT_TRUE(writeUserRegistryText(key, "Dir1.Path", tree.path("lib/modelle"), error)) << error;
    ASSERT_TRUE(writeUserRegistryText(key, "lbl_file.Caption", tree.path("von einst.lst"), error));
    const auto r = run({"--from-settings"});
    // The key is removed straight after the run and before the checks, so that a failing one does
    // not leave settings for the next test.
    deleteUserRegistryTree("Software\\wegnetz_lst_generator");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tree.readFile("von einst.lst"), windowSave({tree.path("lib/modelle")}));
}

// The window would start with its default there; a run asked to take the value refuses it.
TEST_F(CliProcess, FromSettingsRefusesAStoredValueThatIsNoText) {
    if (!testing::runningUnderWine()) GTEST_SKIP() << "would change the user's own settings";
    const std::string key = "Software\\wegnetz_lst_generator\\wegnetz_lst_generator\\Optionen";
    std::string error;
    tree.writeFile("von einst.lst", "alt\r\n");
    // The target is stored as proper text, so Dir1.Path is the only value that can stop the run,
    // and the old file shows that nothing was written.
    ASSERT_TRUE(writeUserRegistryText(key, "lbl_file.Caption", tree.path("von einst.lst"), error));
    const DWORD number = 7;
    // Written through the Windows call itself, as the number has to be stored with the type
    // REG_DWORD and not as text.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER,
                                L"Software\\wegnetz_lst_generator\\wegnetz_lst_generator\\Optionen",
                                L"Dir1.Path", REG_DWORD, &number, sizeof number),
              ERROR_SUCCESS);
    const auto r = run({"--from-settings"});
    deleteUserRegistryTree("Software\\wegnetz_lst_generator");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("der Wert Dir1.Path ist kein Text"), std::string::npos) << r.err;
    EXPECT_EQ(tree.readFile("von einst.lst"), "alt\r\n");
}
#endif

}  // namespace
}  // namespace wegnetz
