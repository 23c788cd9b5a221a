// The models report of a list: which file names are models, how versions and names compare,
// which copy the CAD system loads and which it hides, over hand-made listings and over real
// folders read through the walk.
#include "cli/models.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/models_check.h"
#include "core/os/case_fold.h"
#include "core/os/native_system.h"
#include "support/row_names.h"
#include "support/temp_tree.h"

namespace wegnetz::cli {
namespace {

using testing::TempTree;

// One file name and how it must be read. The version is text, spelled as in the file name, and
// empty where the name carries none; it is null only together with the model.
struct NameRow {
    const char* name;
    const char* file;
    // nullptr: no model.
    const char* model;
    const char* version;
};

// Found by GoogleTest through the argument's namespace. Without it a failing row would be shown as
// the raw bytes of its pointers, which say nothing and change from run to run.
void PrintTo(const NameRow& r, std::ostream* os) { *os << r.name; }

// The leading colons are needed: inside wegnetz a plain `testing` means wegnetz::testing, where
// TempTree and RowName live, and not GoogleTest's namespace.
class ModelNames : public ::testing::TestWithParam<NameRow> {};

// Model and version are compared as spelled. "SCHRAUBE_M6.PRT.3" keeps its capitals and "x.prt.03"
// its leading zero, so folding and counting are left to the comparisons.
TEST_P(ModelNames, AreReadAsTheCadSystemNamesItsFiles) {
    const NameRow& r = GetParam();
    const auto got = modelName(r.file, ModelTypes());
    // A row without a model ends here, as there is nothing to compare further. The streamed
    // got->model is evaluated only if the check fails, which is when `got` does hold a value.
    if (r.model == nullptr) {
        EXPECT_FALSE(got) << r.file << " taken for " << got->model;
        return;
    }
    // Fatal, because the two lines after it dereference `got`.
    ASSERT_TRUE(got) << r.file;
    EXPECT_EQ(got->model, r.model);
    EXPECT_EQ(got->version, r.version);
}

// Taken together the rows allow exactly two shapes: name.type, and name.type.digits. The name must
// not be empty or hold a dot itself, so "a.b.prt" is none, and the type must match as a whole,
// which rules out "x.prtx". Anything after the type other than digits, such as "bak", "-1" or
// nothing behind the dot, makes the file no model.
INSTANTIATE_TEST_SUITE_P(
    Names, ModelNames,
    ::testing::Values(NameRow{"Plain", "schraube.prt", "schraube.prt", ""},
                      NameRow{"Versioned", "schraube.prt.12", "schraube.prt", "12"},
                      NameRow{"UpperCase", "SCHRAUBE_M6.PRT.3", "SCHRAUBE_M6.PRT", "3"},
                      NameRow{"MixedCaseType", "Getriebe.Asm", "Getriebe.Asm", ""},
                      NameRow{"Drawing", "welle.drw.1", "welle.drw", "1"},
                      NameRow{"Format", "a4_quer.frm", "a4_quer.frm", ""},
                      NameRow{"Section", "profil.sec.2", "profil.sec", "2"},
                      NameRow{"Layout", "konzept.lay.1", "konzept.lay", "1"},
                      NameRow{"Manufacturing", "fraesen.mfg.4", "fraesen.mfg", "4"},
                      NameRow{"UserDefinedFeature", "nut.gph.1", "nut.gph", "1"},
                      NameRow{"LeadingZero", "x.prt.03", "x.prt", "03"},
                      NameRow{"VersionZero", "x.prt.0", "x.prt", "0"},
                      NameRow{"NonAsciiName", "mutter_größe.prt.1", "mutter_größe.prt", "1"},
                      NameRow{"Backup", "x.prt.bak", nullptr, nullptr},
                      NameRow{"TemporaryAfterVersion", "x.prt.3.tmp", nullptr, nullptr},
                      NameRow{"DotWithoutVersion", "x.prt.", nullptr, nullptr},
                      NameRow{"NoName", ".prt", nullptr, nullptr},
                      NameRow{"NoNameVersioned", ".prt.1", nullptr, nullptr},
                      NameRow{"DotInName", "a.b.prt", nullptr, nullptr},
                      NameRow{"DotInNameVersioned", "a.b.prt.2", nullptr, nullptr},
                      NameRow{"SignedVersion", "x.prt.-1", nullptr, nullptr},
                      NameRow{"TypeAlone", "prt", nullptr, nullptr},
                      NameRow{"VersionWithoutType", "x.1", nullptr, nullptr},
                      NameRow{"TypeAsPrefix", "x.prtx", nullptr, nullptr},
                      NameRow{"FamilyTable", "x.ptd", nullptr, nullptr},
                      NameRow{"InstanceAccelerator", "x.xpr", nullptr, nullptr},
                      NameRow{"Text", "liesmich.txt", nullptr, nullptr}),
    testing::RowName());

// An own list takes the place of the usual types and is not added to them: with "sym" and "prt"
// given, an .asm file is no longer a model.
TEST(ModelTypesList, ReplacesTheUsualTypesAndRefusesWhatIsNoList) {
    std::string error;
    // One input for four rules: blanks around an entry go, a leading dot goes, capitals are folded
    // and a repeated entry counts once. " .SYM , prt,sym" therefore leaves "sym" and "prt", in the
    // order of their first mention.
    const auto own = ModelTypes::parse(" .SYM , prt,sym", error);
    ASSERT_TRUE(own) << error;
    EXPECT_EQ(own->names(), (std::vector<std::string>{"sym", "prt"}));
    EXPECT_TRUE(modelName("pfeil.sym.2", *own));
    EXPECT_FALSE(modelName("welle.asm.2", *own));
    // The counterpart to the first check: "sym" is not among the usual types, so the match above
    // can only come from the own list.
    EXPECT_FALSE(modelName("pfeil.sym.2", ModelTypes()));
    // An empty entry makes the whole list invalid and is not skipped, at the end as in the middle.
    // So does any separator but the comma, a blank inside a type and a wildcard.
    for (const char* bad : {"", ",", "prt,,asm", "prt;asm", "pr t", "prt,*"}) {
        // Cleared for each input, or the message left by the one before would satisfy the check
        // for the option's name.
        error.clear();
        EXPECT_FALSE(ModelTypes::parse(bad, error)) << "\"" << bad << "\"";
        EXPECT_NE(error.find("--model-types"), std::string::npos) << bad;
    }
}

// Brings a comparison's result down to -1, 0 or 1. Only its sign carries meaning, so -7 and -1
// have to count as the same answer.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(ModelCompare, VersionsByTheirNumbersAndNamesIgnoringCase) {
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    // "2" comes before "10" although its first digit is the larger, and leading zeros do not
    // count. No version at all ranks below version 0. The last row lies beyond what 64 bits can
    // hold, so the comparison must not go through an integer type.
    for (const Row& r : {Row{"2", "10", -1}, Row{"10", "9", 1}, Row{"007", "7", 0},
                         Row{"00", "0", 0}, Row{"", "1", -1}, Row{"0", "", 1}, Row{"", "", 0},
                         Row{"99999999999999999999", "100000000000000000000", -1}})
        EXPECT_EQ(sign(compareVersions(r.a, r.b)), r.expected) << r.a << " / " << r.b;

    // Case is ignored beyond ASCII as well, as the row with Ä shows. The KELVIN SIGN takes three
    // bytes and yet equals the one-byte "k", so names of different length in bytes can be equal.
    // Its literal is split because the "e" after \xaa would be read as one more hex digit.
    for (const Row& r : {Row{"SCHRAUBE.PRT", "schraube.prt", 0}, Row{"a.prt", "b.prt", -1},
                         Row{"ab.prt", "a.prt", 1}, Row{"MUTTER_Ä.prt", "mutter_ä.prt", 0},
                         Row{"\xe2\x84\xaa"
                             "eil.prt",
                             "keil.prt", 0},  // KELVIN SIGN folds to "k"
                         Row{"z.prt", "\xc3\x84.prt", -1}})
        EXPECT_EQ(sign(compareModels(r.a, r.b)), r.expected) << r.a << " / " << r.b;

    // The byte-wise start agrees with folding the whole names, whatever the mix.
    const std::vector<std::string> names = {"A_1.prt", "a-1.prt", "ä.prt",
                                            "Ä.PRT",   "b.prt",   "_.prt",
                                            "Zz.asm",  "zZ.asm",  "\xe2\x84\xaa.prt"};
    // All 81 pairs, each in both orders and each name with itself. "_" lies between the capital
    // and the small letters in ASCII, so "_.prt" against "A_1.prt" comes out differently if
    // capitals are not folded to small letters first. "a-1.prt" and "A_1.prt" differ only after a
    // letter that is equal but for its case.
    for (const auto& a : names)
        for (const auto& b : names)
            EXPECT_EQ(sign(compareModels(a, b)), sign(compareFolded(a, b))) << a << " / " << b;
}

// A listing of model files as the walk gives it: each name followed by a NUL.
std::string files(const std::vector<std::string>& names) {
    std::string out;
    // The NUL is added as a character. Written as the literal "\0" it would count as an empty
    // string and the names would run together.
    for (const auto& n : names) out += n + '\0';
    return out;
}

// Works on listings made by hand, so that every state a folder can be in appears in one report,
// without a disk. The paths named here need not exist.
TEST(ModelReportOf, NamesEachHiddenModelAtTheFolderItIsLoadedFromInListOrder) {
    // The expected texts show what goes where: the line number, the list file the line stands in
    // (empty for the list itself), the path as written, which is what the report shows, and the
    // path on this system. Line numbers have gaps, as lines that name no folder would leave them.
    const std::vector<ListedFolder> folders = {
        {1, "", "P:\\normteile", "/srv/normteile"},          {2, "", "P:\\leer", "/srv/leer"},
        {3, "", "P:\\alt\\normteile", "/srv/alt/normteile"}, {5, "", "P:\\kaputt", "/srv/kaputt"},
        {7, "teile.lst", "P:\\projekt", "/srv/projekt"},     {9, "", "P:\\weg", "/srv/weg"},
    };
    // The versions are out of order on purpose. The loaded one must be 10, which is neither the
    // first, nor the last, nor the greatest when compared as text.
    const std::string normteile =
        files({"schraube_m6.prt.1", "schraube_m6.prt.10", "schraube_m6.prt.9", "mutter.prt"});
    // An empty listing that was read is a result: the folder counts as read and as one without a
    // model, unlike one that could not be read.
    const std::string leer;
    const std::string alt = files({"SCHRAUBE_M6.PRT.5", "scheibe.prt.1"});
    const std::string projekt = files({"schraube_m6.prt", "mutter.prt.3", "scheibe.prt.x"});
    const std::vector<FolderListing> listings = {
        {ListingStatus::Listed, normteile, {}},
        {ListingStatus::Listed, leer, {}},
        {ListingStatus::Listed, alt, {}},
        {ListingStatus::Unreadable, {}, "Zugriff verweigert"},
        {ListingStatus::Listed, projekt, {}},
        {ListingStatus::NotADirectory, {}, {}},
    };
    // The list's order decides what is loaded, not the version: normteile comes first and would
    // win with any version over the folders after it.
    const ModelReport r = reportModels(folders, listings, ModelTypes());

    std::vector<std::string> got;
    // Puts the name of the list file in front only where there is one, so that a finding wrongly
    // tied to teile.lst would show in the comparison.
    for (const auto& f : r.findings)
        got.push_back((f.file.empty() ? "" : f.file + ":") + std::to_string(f.line) + ": " +
                      f.text);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "1: mutter.prt wird aus P:\\normteile geladen; verdeckt: Zeile 7 in "
                       "teile.lst P:\\projekt (Version 3)",
                       "1: schraube_m6.prt wird aus P:\\normteile geladen (Version 10); "
                       "verdeckt: Zeile 3 P:\\alt\\normteile (Version 5), Zeile 7 in teile.lst "
                       "P:\\projekt",
                       "5: das Verzeichnis ist nicht lesbar (Zugriff verweigert): welche "
                       "Modelle es enthält, ist unbekannt",
                       "9: das Verzeichnis ist während der Prüfung verschwunden: welche Modelle "
                       "es enthielt, ist unbekannt",
                   }));
    EXPECT_EQ(r.foldersRead, 4);
    EXPECT_EQ(r.models, 3);  // mutter, schraube_m6, scheibe ("scheibe.prt.x" is none)
    // Counts models, not copies: schraube_m6 is hidden in two folders and counts once, next to
    // mutter.
    EXPECT_EQ(r.hidden, 2);
    EXPECT_EQ(r.foldersWithoutModel, 1);
    EXPECT_EQ(r.foldersUnreadable, 2);

    const auto lines = summaryLines(r);
    // Three lines because there are folders without a model and folders not read; each of these
    // gets a line only if its number is not 0, as the next test shows. The check is fatal, since
    // the lines are accessed by index.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "4 Verzeichnisse durchsucht, 3 Modelle gefunden, 2 davon mit verdeckten Kopien in "
              "späteren Verzeichnissen");
    EXPECT_NE(lines[1].find("1 Verzeichnis enthält kein Modell"), std::string::npos);
    EXPECT_NE(lines[1].find("--only-with"), std::string::npos);
    EXPECT_NE(lines[2].find("2 Verzeichnisse nicht gelesen"), std::string::npos);
}

TEST(ModelReportOf, KeepsVersionsAndCaseVariantsOfOneFolderTogether) {
    // One folder holding several versions and spellings of a model hides nothing; a model that
    // is in one folder only is counted and not reported.
    const std::vector<ListedFolder> folders = {{1, "", "/a", "/a"}, {2, "", "/b", "/b"}};
    // Three files, one model: versions and spellings are merged within a folder before folders are
    // compared. Treated as separate copies they would report a folder as hiding its own files.
    const std::string a = files({"welle.prt.1", "WELLE.PRT.2", "welle.prt"});
    const std::string b = files({"getriebe.asm.4"});
    const ModelReport r = reportModels(
        folders, {{ListingStatus::Listed, a, {}}, {ListingStatus::Listed, b, {}}}, ModelTypes());
    EXPECT_TRUE(r.findings.empty());
    EXPECT_EQ(r.models, 2);
    EXPECT_EQ(r.hidden, 0);
    EXPECT_EQ(r.foldersWithoutModel, 0);
    // With every folder read and none without a model, the summary is the total alone, here in the
    // wording for no hidden copies.
    EXPECT_EQ(summaryLines(r),
              std::vector<std::string>{"2 Verzeichnisse durchsucht, 2 Modelle gefunden, keines "
                                       "davon mit verdeckten Kopien in späteren Verzeichnissen"});
}

// The system's own listing, counting the listings of each folder; one folder may be made to
// read as unreadable, or as a listing without a descriptor.
class CountingLister : public DirectoryLister {
  public:
    // Hands each request on to the lister it wraps, so the tests see real folders while the calls
    // are counted. The counters are mutable because list() is const, and locked so that walks on
    // several threads may share this object.
    explicit CountingLister(std::shared_ptr<const DirectoryLister> inner)
        : inner_(std::move(inner)) {}
    void list(const ListingRequest& request, Listing& out) const override {
        const std::string path(request.path);
        {
            // Held for the counter alone. Kept during the listing itself, the lock would make
            // walks that run side by side wait for one another.
            std::lock_guard<std::mutex> lock(mutex_);
            ++counts_[path];
        }
        // Comes after the counting, so a folder made to fail still counts as asked for. The
        // wrapped lister is not called for it at all.
        if (path == broken) {
            // The result is set back first, so that nothing from an earlier use of `out` remains
            // beside the failed status.
            out = Listing{};
            out.status = brokenAs;
            out.reason = "E/A-Fehler";
            return;
        }
        inner_->list(request, out);
    }
    // Returns a copy made under the lock, so a caller can go through it without holding anything.
    std::map<std::string, int> counts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return counts_;
    }
    // Has to be the path exactly as the walk asks for it. list() reads it and the status below
    // without the lock, so a test sets both before it starts a check.
    std::string broken;
    ListingStatus brokenAs = ListingStatus::Unreadable;

  private:
    std::shared_ptr<const DirectoryLister> inner_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, int> counts_;
};

class ModelsOnDisk : public ::testing::Test {
  protected:
    // Two models lie in more than one folder: schraube_m6 in normteile and alt/normteile, mutter
    // in projekt and alt/normteile. "x.prt.bak" is there to be ignored, and leer holds a file but
    // no model. The contents do not matter, only the names do.
    ModelsOnDisk() {
        tree.writeFile("lib/normteile/schraube_m6.prt.2", "x");
        tree.writeFile("lib/normteile/schraube_m6.prt.1", "x");
        tree.writeFile("lib/projekt/mutter.prt.3", "x");
        tree.writeFile("lib/projekt/x.prt.bak", "x");
        tree.writeFile("lib/leer/liesmich.txt", "x");
        tree.writeFile("lib/alt/normteile/SCHRAUBE_M6.PRT.5", "x");
        tree.writeFile("lib/alt/normteile/mutter.prt", "x");
        lister = std::make_shared<CountingLister>(os.directoryLister());
        settings.relativeTo = tree.root();
        // No variable is ever found, so the tests do not depend on the environment they run in.
        settings.environment = [](const std::string&) { return std::optional<std::string>(); };
    }

    // Every call writes the same file in the root of the tree, so a second list would replace the
    // first.
    std::string writeList(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const auto& l : lines) bytes += l + "\r\n";
        tree.writeFile("wegnetz.lst", bytes);
        return tree.path("wegnetz.lst");
    }

    // Findings come by two ways: those on the list itself through the callback into `found`, those
    // on models in the returned report. `found` is emptied first, so that a test may check more
    // than once.
    ModelsCheck check(const std::string& list) {
        found.clear();
        return checkModels(os, lister, list, settings, ModelTypes(),
                           [&](const Finding& f) { found.push_back(f); });
    }

    TempTree tree;
    NativeSystem os;
    // Kept here as well as handed to the check, so that the counts can be read after it has
    // finished.
    std::shared_ptr<CountingLister> lister;
    CheckSettings settings;
    std::vector<Finding> found;
};

TEST_F(ModelsOnDisk, FindsTheHiddenCopiesAsTheListOrdersTheFoldersAndListsEachFolderOnce) {
    const std::string list = writeList({tree.path("lib/normteile"), tree.path("lib/projekt"),
                                        tree.path("lib/leer"), tree.path("lib/alt/normteile"),
                                        tree.path("lib/fehlt"), tree.path("lib/projekt")});
    const ModelsCheck c = check(list);
    ASSERT_TRUE(c.read) << c.error;
    ASSERT_FALSE(c.failed) << c.failure;
    // Counts lines of the list, the missing and the repeated one included, while foldersRead below
    // counts folders.
    EXPECT_EQ(c.lines, 6);
    // The list's own findings: the missing folder and the repeated line.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].line, 5);
    EXPECT_NE(found[0].text.find("existiert nicht"), std::string::npos) << found[0].text;
    EXPECT_EQ(found[1].line, 6);
    EXPECT_NE(found[1].text.find("doppelt"), std::string::npos) << found[1].text;

    ASSERT_EQ(c.report.findings.size(), 2u);
    // normteile holds versions 1 and 2, so 2 is loaded although alt/normteile has version 5: the
    // earlier folder wins, and the higher version is the one hidden.
    EXPECT_EQ(c.report.findings[0].line, 1);
    EXPECT_EQ(c.report.findings[0].text, "schraube_m6.prt wird aus " + tree.path("lib/normteile") +
                                             " geladen (Version 2); verdeckt: Zeile 4 " +
                                             tree.path("lib/alt/normteile") + " (Version 5)");
    EXPECT_EQ(c.report.findings[1].line, 2);
    EXPECT_EQ(c.report.findings[1].text, "mutter.prt wird aus " + tree.path("lib/projekt") +
                                             " geladen (Version 3); verdeckt: Zeile 4 " +
                                             tree.path("lib/alt/normteile"));
    // Six lines give four folders read: the missing one drops out and the repeated one is not
    // counted again. The one without a model is leer.
    EXPECT_EQ(c.report.foldersRead, 4);
    EXPECT_EQ(c.report.models, 2);
    EXPECT_EQ(c.report.hidden, 2);
    EXPECT_EQ(c.report.foldersWithoutModel, 1);

    // Both readings of the list, one listing of each folder: the repeated line lists nothing.
    for (const auto& [path, n] : lister->counts()) EXPECT_EQ(n, 1) << path;
    // One more than the folders read, because the missing folder is asked for too before it is
    // known to be missing.
    EXPECT_EQ(lister->counts().size(), 5u);
}

TEST_F(ModelsOnDisk, TellsTheListsOwnFindingsWhereEveryFolderIsThere) {
    // Every folder exists: the list is read once for its findings, which come all the same,
    // in the order of the lines, before the models'.
    const std::string list = writeList({tree.path("lib/normteile"), tree.path("lib/normteile"),
                                        tree.path("lib/alt/normteile"), tree.path("lib/leer")});
    const ModelsCheck c = check(list);
    ASSERT_TRUE(c.read) << c.error;
    EXPECT_EQ(c.lines, 4);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 2);
    EXPECT_NE(found[0].text.find("doppelt"), std::string::npos) << found[0].text;
    // Only schraube_m6 is reported. mutter lies in alt/normteile alone this time, as projekt is
    // not on the list. Had the repeated line been taken for a second folder, normteile would
    // appear to hide itself.
    ASSERT_EQ(c.report.findings.size(), 1u);
    EXPECT_EQ(c.report.findings[0].line, 1);
    EXPECT_EQ(c.report.foldersRead, 3);
    EXPECT_EQ(c.report.foldersWithoutModel, 1);
    for (const auto& [path, n] : lister->counts()) EXPECT_EQ(n, 1) << path;
}

TEST_F(ModelsOnDisk, ListsALongListInPartsWhileReadingItAndJoinsThemInListOrder) {
    // More folders than one walk takes while the list is still being read: the folders are
    // listed in several walks, and the copies that hide each other lie in different ones.
    std::vector<std::string> lines;
    char name[32];
    for (int i = 0; i < 1500; ++i) {
        std::snprintf(name, sizeof name, "lang/%04d", i);
        tree.mkdirs(name);
        lines.push_back(tree.path(name));
    }
    // The pairs lie far apart, 0 with 1400 and 1300 with 1450, and the first differs in case
    // besides. The single c.drw must be counted and not reported.
    tree.writeFile("lang/0000/a.prt.1", "x");
    tree.writeFile("lang/1400/A.prt.2", "x");
    tree.writeFile("lang/1300/b.asm", "x");
    tree.writeFile("lang/1450/b.asm.4", "x");
    tree.writeFile("lang/0700/c.drw.1", "x");
    const ModelsCheck c = check(writeList(lines));
    ASSERT_TRUE(c.read) << c.error;
    ASSERT_FALSE(c.failed) << c.failure;
    ASSERT_EQ(c.report.findings.size(), 2u);
    EXPECT_EQ(c.report.findings[0].text, "a.prt wird aus " + tree.path("lang/0000") +
                                             " geladen (Version 1); verdeckt: Zeile 1401 " +
                                             tree.path("lang/1400") + " (Version 2)");
    EXPECT_EQ(c.report.findings[1].line, 1301);
    EXPECT_EQ(c.report.findings[1].text, "b.asm wird aus " + tree.path("lang/1300") +
                                             " geladen; verdeckt: Zeile 1451 " +
                                             tree.path("lang/1450") + " (Version 4)");
    EXPECT_EQ(c.report.foldersRead, 1500);
    EXPECT_EQ(c.report.models, 3);
    // 1500 folders less the five that hold a file.
    EXPECT_EQ(c.report.foldersWithoutModel, 1495);
    const auto counts = lister->counts();
    // Each folder is asked for exactly once: one missing at the seam between two parts would lower
    // this number, one listed in both would show in the loop below.
    EXPECT_EQ(counts.size(), 1500u);
    for (const auto& [path, n] : counts) EXPECT_EQ(n, 1) << path;
}

TEST_F(ModelsOnDisk, NamesAFolderThatCannotBeReadAndGivesNoReportWithoutDescriptors) {
    const std::string list = writeList(
        {tree.path("lib/normteile"), tree.path("lib/projekt"), tree.path("lib/alt/normteile")});
    lister->broken = tree.path("lib/projekt");
    ModelsCheck c = check(list);
    ASSERT_TRUE(c.read) << c.error;
    ASSERT_EQ(c.report.findings.size(), 2u);
    EXPECT_EQ(c.report.findings[0].line, 1);  // schraube_m6.prt
    EXPECT_EQ(c.report.findings[1].line, 2);
    EXPECT_EQ(c.report.findings[1].text,
              "das Verzeichnis ist nicht lesbar (E/A-Fehler): welche Modelle es enthält, ist "
              "unbekannt");
    EXPECT_EQ(c.report.foldersUnreadable, 1);

    // A folder that could not be listed at all: a report would miss it, so none is given.
    lister->brokenAs = ListingStatus::NoDescriptor;
    // Called directly with a callback that drops the list's findings, as only the outcome counts
    // here. An unreadable folder above still left a report with a note; this status fails the
    // whole check, with a reason and without partial findings.
    c = checkModels(os, lister, list, settings, ModelTypes(), [](const Finding&) {});
    EXPECT_TRUE(c.failed);
    EXPECT_FALSE(c.failure.empty());
    EXPECT_TRUE(c.report.findings.empty());
}

#ifndef _WIN32
TEST_F(ModelsOnDisk, ReadsAWindowsListThroughTheMappingIgnoringCase) {
    // The clients' P:\ is the library here; the lines spell the folders in another case than
    // the disk, as a Windows client finds them.
    PathMapping m;
    // Splits "FOLDER=P:\" into the local folder and the prefix the clients use for it, the same
    // form the --map option takes.
    ASSERT_TRUE(parseMapping(tree.path("lib") + "=P:\\", m));
    settings.mappings = {m};
    const std::string list = writeList({"P:\\NormTeile", "P:\\ALT\\normteile"});
    const ModelsCheck c = check(list);
    ASSERT_TRUE(c.read) << c.error;
    ASSERT_FALSE(c.failed) << c.failure;
    ASSERT_EQ(c.report.findings.size(), 1u);
    // The report repeats the folders as the list spells them, P:\NormTeile and not the name on
    // disk, so that the text can be found again in the list.
    EXPECT_EQ(c.report.findings[0].text,
              "schraube_m6.prt wird aus P:\\NormTeile geladen (Version 2); verdeckt: Zeile 2 "
              "P:\\ALT\\normteile (Version 5)");
    // The first reading guessed the folders as spelled; each found one is listed once.
    EXPECT_EQ(lister->counts()[tree.path("lib/normteile")], 1);
    EXPECT_EQ(lister->counts()[tree.path("lib/alt/normteile")], 1);
}
#endif

}  // namespace
}  // namespace wegnetz::cli
