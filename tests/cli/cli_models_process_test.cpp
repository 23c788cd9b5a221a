// wegnetz-lst --check LIST --models run as a process on a small library: the report on the
// standard output, the summary on the error output, the exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/process.h"
#include "support/temp_tree.h"

namespace wegnetz {
namespace {

using testing::ProcessResult;
using testing::TempTree;
using Lines = std::vector<std::string>;

class CliModels : public ::testing::Test {
  protected:
    CliModels() {
        tree.mkdirs("scratch");
        // Normteile first: its old screw wins over the newer one of the second library, and
        // a nut of the project hides the one of the old library.
        tree.writeFile("lib/normteile/schraube_m6.prt.2", "x");
        tree.writeFile("lib/projekt/mutter.prt.3", "x");
        tree.writeFile("lib/projekt/mutter.prt.bak", "x");
        tree.writeFile("lib/doku/liesmich.txt", "x");
        tree.writeFile("lib/alt normteile/SCHRAUBE_M6.PRT.7", "x");
        tree.writeFile("lib/alt normteile/mutter.prt.1", "x");
        tree.writeFile("lib/alt normteile/welle.prt.1", "x");
        tree.writeFile("lib/weitere/welle.drw.1", "x");
    }

    std::string list(const Lines& relatives) {
        std::string bytes;
        for (const auto& r : relatives) {
            bytes += '"';
            bytes += tree.path(r);
            bytes += "\"\r\n";
        }
        tree.writeFile("scratch/wegnetz.lst", bytes);
        return tree.path("scratch/wegnetz.lst");
    }

    // The outputs without the CR a Windows console program writes before each LF.
    ProcessResult run(Lines args) {
#ifdef _WIN32
        args.insert(args.begin(), "--utf8");
#endif
        ProcessResult r =
            testing::runProcess(testing::wegnetzLstProgram(), args, tree.path("scratch"));
        for (auto* text : {&r.out, &r.err}) std::erase(*text, '\r');
        return r;
    }

    TempTree tree;
};

TEST_F(CliModels, ReportsEachHiddenModelAtTheLineItIsLoadedFromAndEndsWithFour) {
    const std::string file =
        list({"lib/normteile", "lib/projekt", "lib/doku", "lib/alt normteile", "lib/weitere"});
    const ProcessResult r = run({"--check", file, "--models", "-v"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(r.out, file + ":1: schraube_m6.prt wird aus " + tree.path("lib/normteile") +
                         " geladen (Version 2); verdeckt: Zeile 4 " +
                         tree.path("lib/alt normteile") + " (Version 7)\n" + file +
                         ":2: mutter.prt wird aus " + tree.path("lib/projekt") +
                         " geladen (Version 3); verdeckt: Zeile 4 " +
                         tree.path("lib/alt normteile") + " (Version 1)\n");
    EXPECT_NE(r.err.find("2 Befunde in 5 Zeilen"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("5 Verzeichnisse durchsucht, 4 Modelle gefunden, 2 davon mit "
                         "verdeckten Kopien"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("1 Verzeichnis enthält kein Modell"), std::string::npos) << r.err;
}

TEST_F(CliModels, SaysNothingWithoutHiddenModelsUnlessAsked) {
    // The cron line's case: nothing on either output, exit 0; the types may be others.
    const std::string file = list({"lib/normteile", "lib/projekt", "lib/weitere"});
    ProcessResult r = run({"--check", file, "--models"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    // With the drawing counted only, the two welle files are no copies of one model, and the
    // alt library's part is not looked at.
    const std::string both = list({"lib/alt normteile", "lib/weitere"});
    r = run({"--check", both, "--model-types", "drw", "-v"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("2 Verzeichnisse durchsucht, 1 Modell gefunden"), std::string::npos)
        << r.err;
}

TEST_F(CliModels, RefusesWhatIsNoModelsRun) {
    struct Row {
        const char* name;
        Lines args;
        const char* message;
        int code;
    };
    const std::string file = list({"lib/normteile"});
    for (const Row& row : {
             Row{"no list", {"--models", tree.path("lib"), "-o", "x.lst"}, "nur mit --check", 2},
             Row{"types no list",
                 {"--check", file, "--model-types", "prt;asm"},
                 "--model-types",
                 2},
             Row{"types twice",
                 {"--check", file, "--model-types", "prt", "--model-types", "asm"},
                 "mehrfach",
                 2},
             Row{"list missing",
                 {"--check", tree.path("scratch/fehlt.lst"), "--models"},
                 "nicht lesbar",
                 1},
         }) {
        const ProcessResult r = run(row.args);
        EXPECT_EQ(r.exitCode, row.code) << row.name << ": " << r.err;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << row.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << row.name;
    }
}

}  // namespace
}  // namespace wegnetz
