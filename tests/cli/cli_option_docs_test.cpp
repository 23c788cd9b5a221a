// wegnetz-lst's manual page and bash completion as the build makes them from the table of
// options: the page as man shows it and the completion as bash runs it name exactly the table's
// options, and offer for each value what the table says it is.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/option_docs.h"
#include "cli/options.h"
#include "process.h"
#include "support/temp_tree.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace wegnetz::cli {
namespace {

using testing::TempTree;
using Words = std::vector<std::string>;

TEST(OptionDocs, RoffTextIsTheTextAsTheReaderShouldSeeIt) {
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        // A word broken at the line's end is whole again; a compound keeps its hyphen.
        {"ohne Anführungs-\nzeichen", "ohne Anführungszeichen"},
        {"der OEM-\nCodepage", "der OEM-Codepage"},
        {"Leer-\nübrigens", "Leerübrigens"},
        {"zwei\nZeilen", "zwei\nZeilen"},
        // Options in bold, their dashes as typed; a dash standing for itself as typed too.
        {"mit --check und -v, (--map)",
         "mit \\fB\\-\\-check\\fR und \\fB\\-v\\fR, (\\fB\\-\\-map\\fR)"},
        {"mit „--dedupe“", "mit „\\fB\\-\\-dedupe\\fR“"},
        {"\"- PFAD\" mit \"-\"", "\"\\- PFAD\" mit \"\\-\""},
        {"--keine-option", "\\-\\-keine\\-option"},
        // Backslashes print; a line does not begin with a request.
        {"P:\\lib und \"\\\"", "P:\\elib und \"\\e\""},
        {"endet hier\n.profil und\n'x'", "endet hier\n\\&.profil und\n\\&'x'"},
    };
    for (const auto& c : cases) EXPECT_EQ(roffText(c.text), c.roff) << c.text;
}

TEST(OptionDocs, ASourceWithoutItsMarkerLineMakesNothing) {
    const std::string page = ".SH OPTIONEN\n@OPTIONEN@\n.SH MUSTER\n";
    EXPECT_NE(manPage(page), "");
    for (const char* wrong : {".SH OPTIONEN\n.SH MUSTER\n", ".SH OPTIONEN @OPTIONEN@\n",
                              ".SH A\n@OPTIONEN@\n.SH B\n@OPTIONEN@\n"})
        EXPECT_EQ(manPage(wrong), "") << wrong;

    const std::string script = "o=\"@OPTIONEN@\"\ncase $p in\n    @WERTE@\nesac\n";
    EXPECT_NE(bashCompletion(script), "");
    for (const char* wrong :
         {"o=\"\"\ncase $p in\n    @WERTE@\nesac\n", "o=\"@OPTIONEN@\"\ncase $p in\nesac\n",
          "o=\"@OPTIONEN@\"\ncase $p in x) @WERTE@\nesac\n"})
        EXPECT_EQ(bashCompletion(wrong), "") << wrong;
}

#ifndef _WIN32

bool installed(const char* program) { return ::access(program, X_OK) == 0; }

std::string source(const std::string& name) {
    std::ifstream in(std::string(WEGNETZ_DATA_LINUX) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every name of every option of the table, and "--", in the table's order.
Words tableNames() {
    Words names;
    for (const OptionSpec& o : optionTable()) {
        if (o.shortName != 0) names.push_back(std::string("-") + o.shortName);
        names.push_back(std::string("--") + o.longName);
    }
    names.push_back("--");
    return names;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The option words of the entries of the OPTIONEN section as man shows the page: "-o,
// --output DATEI" gives -o and --output. `warnings`: what man said about mistakes in it.
Words renderedOptions(const TempTree& tree, std::string& warnings) {
    tree.writeFile("wegnetz-lst.1", manPage(source("wegnetz-lst.1.in")));
    const std::map<std::string, std::string> env = {{"LANG", "C.UTF-8"}, {"MANWIDTH", "100"}};
    const auto shown = testing::runProcess("/usr/bin/man", {"--warnings", "-l", "wegnetz-lst.1"},
                                           tree.path("out"), tree.root(), env);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    warnings = shown.err;
    Words words;
    bool inOptions = false;
    for (const std::string& line : linesOf(shown.out)) {
        if (!line.empty() && line[0] != ' ') inOptions = line == "OPTIONEN";
        // An entry's heading stands at the section's indent, its text further in.
        if (!inOptions || line.rfind("       -", 0) != 0) continue;
        std::istringstream heading(line);
        for (std::string w; heading >> w && w[0] == '-';) {
            if (w.back() == ',') w.pop_back();
            words.push_back(w);
        }
    }
    return words;
}

TEST(OptionDocs, TheManualPageShowsEveryOptionOfTheTableAndNoOther) {
    if (!installed("/usr/bin/man")) GTEST_SKIP() << "man is not installed";
    TempTree tree;
    tree.mkdirs("out");
    std::string warnings;
    EXPECT_EQ(renderedOptions(tree, warnings), tableNames());
    EXPECT_EQ(warnings, "");

    const std::string page = manPage(source("wegnetz-lst.1.in"));
    // Each option's text and examples are there, with the example paths of this system.
    EXPECT_NE(page.find("\\fB\\-\\-relative\\-to\\fR \\fIORDNER\\fR\nMit \\fB\\-\\-check\\fR:"),
              std::string::npos);
    EXPECT_NE(page.find("wegnetz\\-lst \\-\\-map '/srv/cad=P:\\e' /srv/cad \\-o wegnetz.lst\n"),
              std::string::npos);
    // The hand-written page around them is kept whole.
    EXPECT_NE(page.find(".SH OPTIONEN\n.TP\n"), std::string::npos);
    EXPECT_NE(page.find(".fi\n.SH MUSTER\n"), std::string::npos);
    EXPECT_NE(page.find(".SH SIEHE AUCH\n"), std::string::npos);
}

// What the completion offers for the words typed after the program's name, the last being the
// one completed, in the folder "work".
Words offered(const TempTree& tree, const Words& typed) {
    std::string script =
        ". \"$1\"\n"
        "COMP_WORDS=(wegnetz-lst";
    for (const std::string& w : typed) script += " '" + w + "'";
    script +=
        ")\n"
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "_wegnetz_lst\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    const auto run = testing::runProcess("/bin/bash", {"-c", script, "sh", tree.path("completion")},
                                         tree.path("out"), tree.path("work"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Words words = linesOf(run.out);
    if (words == Words{""}) words.clear();
    return words;
}

TEST(OptionDocs, TheCompletionOffersTheTablesOptionsAndWhatTheirValuesAre) {
    if (!installed("/bin/bash")) GTEST_SKIP() << "bash is not installed";
    TempTree tree;
    tree.mkdirs("out");
    tree.writeFile("completion", bashCompletion(source("wegnetz-lst.bash.in")));
    tree.mkdirs("work/ordner");
    tree.mkdirs("work/-archiv");
    tree.writeFile("work/liste.lst", "");

    const Words names = tableNames();
    Words all = offered(tree, {"-"});
    EXPECT_EQ(std::multiset<std::string>(all.begin(), all.end()),
              std::multiset<std::string>(names.begin(), names.end()));
    EXPECT_EQ(offered(tree, {"--ma"}), (Words{"--map", "--max-entries"}));

    // After each option: a file, a folder or nothing for its value as the table says, and the
    // START folders after one that takes none.
    const std::multiset<std::string> files = {"-archiv", "liste.lst", "ordner"};
    const std::multiset<std::string> folders = {"-archiv", "ordner"};
    for (const OptionSpec& o : optionTable()) {
        const std::string name = std::string("--") + o.longName;
        const Words got = offered(tree, {name, ""});
        const std::multiset<std::string> set(got.begin(), got.end());
        switch (valueKind(o)) {
            case ValueKind::File:
                EXPECT_EQ(set, files) << name;
                break;
            case ValueKind::Text:
                EXPECT_TRUE(got.empty()) << name;
                break;
            case ValueKind::Folder:
            case ValueKind::None:
                EXPECT_EQ(set, folders) << name;
                break;
        }
    }
    EXPECT_EQ(offered(tree, {"-o", "li"}), Words{"liste.lst"});
    // After "--" a word with a dash is a START.
    EXPECT_EQ(offered(tree, {"--", "-a"}), Words{"-archiv"});
}

#endif

}  // namespace
}  // namespace wegnetz::cli
