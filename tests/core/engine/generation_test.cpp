// The list generation behind "2. Liste erstellen", on a Windows-like system in memory (real
// "C:\..." paths on any machine) and on real folders of this system.
#include "core/engine/generation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "core/engine/dir_exists.h"
#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "support/form1_fixture.h"
#include "support/memory_system.h"
#include "support/row_names.h"
#include "support/short_of_descriptors_lister.h"
#include "support/slow_lister.h"
#include "support/temp_tree.h"
#include "support/throwing_lister.h"

namespace wegnetz {
namespace {

using testing::FakeDialogs;
using testing::MemorySettings;
using testing::MemorySystem;
using testing::TempTree;
using Entries = std::vector<std::string>;

// The main window over a system, with the start directory set.
struct Window {
    explicit Window(System& os) : form(os, dialogs, settings) {}
    FakeDialogs dialogs;
    MemorySettings settings;
    Form1 form;
    Entries entries() const { return form.List1.items(); }
    void add(const Entries& e) {
        for (const auto& s : e) form.List1.AddItem(s);
    }
};

MemorySystem exampleTree() {
    MemorySystem os;
    for (const char* d : {"C:\\p\\a\\a1", "C:\\p\\a\\a2", "C:\\p\\b\\b1"}) os.mkdirs(d);
    return os;
}

TEST(Generation, ExampleListsBreadthFirstAndReturnsToTheStart) {
    MemorySystem os = exampleTree();
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\p"));
    w.form.Command1_Click();
    EXPECT_EQ(w.entries(),
              (Entries{"C:\\p\\a", "C:\\p\\b", "C:\\p\\a\\a1", "C:\\p\\a\\a2", "C:\\p\\b\\b1"}));
    EXPECT_EQ(w.form.lblStatus, "Total: 5");
    EXPECT_EQ(w.form.Dir1.Path(), "C:\\p");
    EXPECT_EQ(w.form.generationStart, "C:\\p");
    EXPECT_TRUE(w.dialogs.shown.empty());
}

// What a generation appends depends on the start directory and on what the list held before.
struct StartCase {
    const char* name;
    const char* start;
    Entries before;
    Entries after;
    const char* status;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class GenerationStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(GenerationStart, AppendsAndWalksTheWholeList) {
    const StartCase& c = GetParam();
    MemorySystem os = exampleTree();
    os.mkdirs("C:\\leer");
    os.mkdirs("C:\\q\\q1");
    os.addFile("C:\\p\\datei.txt");
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath(c.start));
    w.add(c.before);
    w.form.Command1_Click();
    EXPECT_EQ(w.entries(), c.after);
    EXPECT_EQ(w.form.lblStatus, c.status);
    EXPECT_EQ(w.form.Dir1.Path(), c.start);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GenerationStart,
    ::testing::Values(
        StartCase{"EmptyStartEmptyList", "C:\\leer", {}, {}, "Total: 0"},
        // Without subdirectories of the start, entries already there are not expanded.
        StartCase{"EmptyStartKeepsEntriesUnexpanded",
                  "C:\\leer",
                  {"C:\\p", "x"},
                  {"C:\\p", "x"},
                  "Total: 2"},
        // Entries already there are walked first; those that are no directory add nothing.
        StartCase{"EntriesBeforeAreExpanded",
                  "C:\\q",
                  {"C:\\p", "", "mapkey x", "C:\\p\\datei.txt", "C:\\gone"},
                  {"C:\\p", "", "mapkey x", "C:\\p\\datei.txt", "C:\\gone", "C:\\q\\q1", "C:\\p\\a",
                   "C:\\p\\b", "C:\\p\\a\\a1", "C:\\p\\a\\a2", "C:\\p\\b\\b1"},
                  "Total: 11"},
        // A drive's root as an entry is expanded like any directory, without a doubled backslash.
        StartCase{"RootAsEntryWithStart",
                  "C:\\q",
                  {"C:\\"},
                  {"C:\\", "C:\\q\\q1", "C:\\leer", "C:\\p", "C:\\q", "C:\\p\\a", "C:\\p\\b",
                   "C:\\q\\q1", "C:\\p\\a\\a1", "C:\\p\\a\\a2", "C:\\p\\b\\b1"},
                  "Total: 11"},
        StartCase{"RootAsStart",
                  "C:\\",
                  {},
                  {"C:\\leer", "C:\\p", "C:\\q", "C:\\p\\a", "C:\\p\\b", "C:\\q\\q1",
                   "C:\\p\\a\\a1", "C:\\p\\a\\a2", "C:\\p\\b\\b1"},
                  "Total: 9"}),
    testing::RowName());

TEST(Generation, SecondRunAppendsEverythingAgain) {
    MemorySystem os = exampleTree();
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\p"));
    w.form.Command1_Click();
    w.form.Command1_Click();
    // a and b twice more (start + walk of the first run's entries), the second level three times.
    std::map<std::string, int> count;
    for (const auto& e : w.entries()) ++count[e];
    EXPECT_EQ(count["C:\\p\\a"], 2);
    EXPECT_EQ(count["C:\\p\\a\\a1"], 3);
    EXPECT_EQ(w.form.lblStatus, "Total: " + std::to_string(w.entries().size()));
}

TEST(Generation, StartDirectoryReadAfreshAndGoneStartAppendsNothing) {
    MemorySystem os = exampleTree();
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\p"));
    os.mkdirs("C:\\p\\c");  // made after the list showed the start directory
    w.form.Command1_Click();
    EXPECT_EQ(w.entries().at(2), "C:\\p\\c");

    Window gone(os);
    ASSERT_TRUE(gone.form.Dir1.setPath("C:\\p\\b\\b1"));
    os.dirs.erase("C:\\p\\b\\b1");
    gone.form.Command1_Click();
    EXPECT_TRUE(gone.entries().empty());
    EXPECT_EQ(gone.form.lblStatus, "Total: 0");
}

TEST(Generation, StopsAtTheBoundAndSaysSo) {
    MemorySystem os;
    // 200 x 200 directories below the start: more than the list can hold.
    for (int i = 0; i < 200; ++i) {
        for (int k = 0; k < 200; ++k)
            os.dirs.insert("C:\\s\\" + std::to_string(i) + "\\" + std::to_string(k));
        os.dirs.insert("C:\\s\\" + std::to_string(i));
    }
    os.mkdirs("C:\\s");
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\s"));
    w.form.Command1_Click();
    EXPECT_EQ(w.form.List1.ListCount(), EntryList::kMaxEntries);
    EXPECT_EQ(w.form.Dir1.Path(), "C:\\s");
    EXPECT_NE(w.form.lblStatus.find("Liste voll"), std::string::npos);
    ASSERT_EQ(w.dialogs.shown.size(), 1u);
    EXPECT_NE(w.dialogs.shown[0].text.find("32767"), std::string::npos);
    // The window stays usable: the next generation appends nothing and says so again.
    w.form.Command1_Click();
    EXPECT_EQ(w.form.List1.ListCount(), EntryList::kMaxEntries);
    EXPECT_EQ(w.dialogs.shown.size(), 2u);
}

TEST(Generation, AStartWithMoreSubdirectoriesThanTheListHoldsReportsTheFullList) {
    MemorySystem os;
    os.mkdirs("C:\\s");
    for (int k = 0; k < 33000; ++k) os.dirs.insert("C:\\s\\" + std::to_string(100000 + k));
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\s"));
    w.form.Command1_Click();
    EXPECT_EQ(w.form.List1.ListCount(), EntryList::kMaxEntries);
    EXPECT_EQ(w.form.lblStatus, "Liste voll: 32767");
    ASSERT_EQ(w.dialogs.shown.size(), 1u);
    EXPECT_NE(w.dialogs.shown[0].text.find("Die Liste ist voll"), std::string::npos);
}

// Directories that exist but cannot be read: the list keeps what was found, the status line
// and a message say how many could not be read and name the first few.
struct UnreadableCase {
    const char* name;
    int closed;
    const char* status;
    const char* messageStart;
    const char* messageEnd;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class GenerationUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(GenerationUnreadable, IsReportedAfterTheWalk) {
    const UnreadableCase& c = GetParam();
    MemorySystem os;
    os.mkdirs("C:\\s\\offen\\x");
    for (int k = 0; k < c.closed; ++k) {
        const std::string d = "C:\\s\\zu" + std::to_string(k);
        os.mkdirs(d + "\\innen");
        os.unreadable.insert(d);
    }
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\s"));
    w.form.Command1_Click();
    EXPECT_EQ(w.entries().size(), static_cast<std::size_t>(2 + c.closed));
    EXPECT_EQ(w.form.lblStatus, c.status);
    ASSERT_EQ(w.dialogs.shown.size(), 1u);
    const std::string& text = w.dialogs.shown[0].text;
    EXPECT_EQ(text.rfind(c.messageStart, 0), 0u) << text;
    EXPECT_NE(text.find("C:\\s\\zu0"), std::string::npos) << text;
    EXPECT_EQ(text.find("C:\\s\\zu5"), std::string::npos) << text;  // only the first five
    EXPECT_EQ(text.substr(text.size() - std::string(c.messageEnd).size()), c.messageEnd) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GenerationUnreadable,
    ::testing::Values(
        UnreadableCase{"One", 1, "Total: 3 !",
                       "1 Verzeichnis konnte nicht gelesen werden; seine Unterverzeichnisse "
                       "fehlen in der Liste:\n\nC:\\s\\zu0",
                       "C:\\s\\zu0 (Das Verzeichnis kann nicht gelesen werden)"},
        UnreadableCase{"MoreThanAreNamed", 7, "Total: 9 !",
                       "7 Verzeichnisse konnten nicht gelesen werden; ihre "
                       "Unterverzeichnisse fehlen in der Liste:\n",
                       "\nund 2 weitere"}),
    testing::RowName());

// A window that cancels the walk once its listing hangs, as "Abbrechen" does.
class CancellingHost : public testing::FakeHost {
  public:
    explicit CancellingHost(testing::SlowLister& slow) : slow_(slow) {}
    void runWalk(ListWalk& walk) override {
        walk.start();
        hung = slow_.waitUntilHanging();
        walk.cancel();
    }
    bool hung = false;

  private:
    testing::SlowLister& slow_;
};

TEST(Generation, ACancelledWalkLeavesTheListAndTheDirectoryListAsTheyWere) {
    auto os = std::make_shared<MemorySystem>(exampleTree());
    Window w(*os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\p\\a"));
    w.add({"C:\\p", "", "C:\\p\\b"});
    const Entries before = w.entries();
    auto slow = std::make_shared<testing::SlowLister>(w.form.lister());
    slow->hangAt("C:\\p\\b\\b1");
    w.form.setLister(slow);
    CancellingHost host(*slow);
    w.form.setHost(&host);
    w.form.Command1_Click();
    EXPECT_TRUE(host.hung);
    EXPECT_EQ(w.entries(), before);
    EXPECT_EQ(w.form.lblStatus, "Abgebrochen");
    EXPECT_EQ(w.form.Dir1.Path(), "C:\\p\\a");
    EXPECT_TRUE(w.dialogs.shown.empty());
    slow->release();
    ASSERT_TRUE(slow->waitUntilIdle());
    // The window goes on as before: the next generation runs in full.
    w.form.setHost(nullptr);
    w.form.Command1_Click();
    EXPECT_EQ(w.form.lblStatus, "Total: 11");
}

// A walk that breaks off (out of memory) has not found the tree: the list stays as it was
// before the click and the status line says so, instead of a "Total" over part of the tree.
TEST(Generation, AWalkThatBreaksOffLeavesTheListAsItWasAndSaysSo) {
    using Throws = testing::ThrowingLister::Throws;
    struct Row {
        const char* at;  // the listing that throws
        int threads;     // the later listings run on the walking thread only with one
        Throws what;
        const char* status;
    };
    const Row rows[] = {
        {"C:\\p", 16, Throws::BadAlloc, "Speicher voll !"},
        {"C:\\p\\b", 1, Throws::BadAlloc, "Speicher voll !"},
        {"C:\\p\\a\\a2", 1, Throws::RuntimeError, "interner Fehler !"},
    };
    for (const auto& row : rows) {
        MemorySystem os = exampleTree();
        Window w(os);
        ASSERT_TRUE(w.form.Dir1.setPath("C:\\p"));
        w.add({"C:\\vorher", ""});
        w.form.walkSettings.threads = row.threads;
        w.form.setLister(
            std::make_shared<testing::ThrowingLister>(w.form.lister(), row.at, row.what));
        w.form.Command1_Click();
        EXPECT_EQ(w.entries(), (Entries{"C:\\vorher", ""})) << row.at;
        EXPECT_EQ(w.form.lblStatus, row.status) << row.at;
        EXPECT_EQ(w.form.Dir1.Path(), "C:\\p") << row.at;
        EXPECT_EQ(w.dialogs.shown.size(), 1u) << row.at;
    }
}

// A folder that finds no descriptor however long the walk waits fails the walk as a whole: the
// window keeps the list as it was and says why, rather than show a list without what lies
// below that folder.
TEST(Generation, AFolderWithoutADescriptorLeavesTheListAsItWasAndSaysSo) {
    MemorySystem os = exampleTree();
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\p"));
    w.add({"C:\\vorher"});
    w.form.walkSettings.descriptorWait = std::chrono::milliseconds(50);
    w.form.setLister(std::make_shared<testing::ShortOfDescriptorsLister>(
        w.form.lister(),
        std::map<std::string, int>{{"C:\\p\\b", testing::ShortOfDescriptorsLister::kAlways}}));
    w.form.Command1_Click();
    EXPECT_EQ(w.entries(), Entries{"C:\\vorher"});
    EXPECT_EQ(w.form.lblStatus, "Zu viele offene Dateien !");
    EXPECT_EQ(w.form.Dir1.Path(), "C:\\p");
}

TEST(Generation, AWalkLeavesTheFolderEachDriveRemembers) {
    MemorySystem os({"C:", "D:", "E:"});
    os.mkdirs("C:\\p\\a\\b");
    os.mkdirs("D:\\d\\e\\f");
    os.mkdirs("D:\\shown");
    os.mkdirs("E:\\x\\y");
    Window w(os);
    // The user's own navigation: D:\shown was the last folder shown on D:, E: never shown.
    ASSERT_TRUE(w.form.Dir1.setPath("D:\\shown"));
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\p"));
    w.add({"D:\\d", "E:\\x"});
    w.form.Command1_Click();
    EXPECT_EQ(w.entries(), (Entries{"D:\\d", "E:\\x", "C:\\p\\a", "D:\\d\\e", "E:\\x\\y",
                                    "C:\\p\\a\\b", "D:\\d\\e\\f"}));
    EXPECT_EQ(w.form.Dir1.Path(), "C:\\p");
    // Picking a drive afterwards shows what the user last showed there, not where the walk
    // went last.
    const std::vector<std::pair<const char*, const char*>> picks = {
        {"D:", "D:\\shown"}, {"E:", "E:\\"}, {"C:", "C:\\p"}};
    for (const auto& [drive, shown] : picks) {
        ASSERT_TRUE(w.form.Dir1.setPath(drive)) << drive;
        EXPECT_EQ(w.form.Dir1.Path(), shown) << drive;
    }
}

// --- real folders of this system ----------------------------------------------------------------

using GenerationOnDisk = testing::Form1Fixture<>;

TEST_F(GenerationOnDisk, ExampleWithNamesOfAnyKind) {
    for (const char* d : {"p/a/a1", "p/a/a2", "p/b/b1", "p/Ä ö/x y"}) tree.mkdirs(d);
    tree.writeFile("p/a/datei.txt", "x");
    openForm();
    ASSERT_TRUE(form->Dir1.setPath(tree.path("p")));
    form->Command1_Click();
    EXPECT_EQ(entries(),
              (Entries{tree.path("p/a"), tree.path("p/b"), tree.path("p/Ä ö"), tree.path("p/a/a1"),
                       tree.path("p/a/a2"), tree.path("p/b/b1"), tree.path("p/Ä ö/x y")}));
    EXPECT_EQ(form->lblStatus, "Total: 7");
    EXPECT_EQ(form->Dir1.Path(), tree.path("p"));
}

#ifndef _WIN32
TEST_F(GenerationOnDisk, LinksAreFollowedButNoLoopFillsTheList) {
    tree.mkdirs("p/a/deep");
    tree.mkdirs("other/o1");
    namespace fs = std::filesystem;
    fs::create_directory_symlink(tree.path("p"), tree.path("p/a/back"));    // to an ancestor
    fs::create_directory_symlink(tree.path("p/a"), tree.path("p/a/self"));  // to itself
    fs::create_directory_symlink(tree.path("other"), tree.path("p/b"));     // elsewhere: followed
    fs::create_symlink(tree.path("nowhere"), tree.path("p/dangling"));      // leads nowhere
    openForm();
    ASSERT_TRUE(form->Dir1.setPath(tree.path("p")));
    form->Command1_Click();
    EXPECT_EQ(entries(), (Entries{tree.path("p/a"), tree.path("p/b"), tree.path("p/a/deep"),
                                  tree.path("p/b/o1")}));
}
#endif

// --- DirExists -----------------------------------------------------------------------------------

TEST(DirExists, OnlyExistingDirectoriesAndRoots) {
    TempTree t;
    t.mkdirs("d");
    t.writeFile("f.txt", "x");
    NativeSystem os;
    const std::string root = std::string(1, os.separator()) == "/" ? "/" : t.root().substr(0, 3);
    struct Case {
        std::string path;
        bool expected;
    } cases[] = {{"", false},
                 {t.path("f.txt"), false},
                 {t.path("missing"), false},
                 {t.path("missing/deeper"), false},
                 {t.path("d"), true},
                 {root, true}};
    for (const auto& c : cases) {
        std::string arg = c.path;
        EXPECT_EQ(DirExists(os, arg), c.expected) << "'" << c.path << "'";
        EXPECT_EQ(arg, c.path);  // never changed
    }
}

}  // namespace
}  // namespace wegnetz
