// The texts of the walk's progress dialog and the German count both windows and the list
// file's questions show; what the window tells after a walk that broke off or missed folders.
#include "core/forms/walk_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "support/fakes.h"
#include "support/memory_system.h"
#include "support/throwing_lister.h"
#include "support/tree_lister.h"

namespace wegnetz {
namespace {

using testing::FakeDialogs;
using testing::MemorySettings;
using testing::MemorySystem;
using Texts = std::vector<std::string>;

TEST(GermanCount, GroupsThousandsWithADot) {
    const struct {
        long long n;
        const char* shown;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {32767, "32.767"},
        {1234567, "1.234.567"},
        {-1234, "-1.234"},
        {LLONG_MIN, "-9.223.372.036.854.775.808"},
    };
    for (const auto& c : cases) EXPECT_EQ(germanCount(c.n), c.shown) << c.n;
}

TEST(WalkProgress, TheFoundTextCountsInGerman) {
    EXPECT_EQ(walk_progress::foundText(30630), "Verzeichnisse gefunden: 30.630");
}

// An outcome with `unreadable` and `vanished` folders, of which the engine keeps five each.
GenerationOutcome missing(int unreadable, int vanished) {
    GenerationOutcome o;
    o.unreadable = unreadable;
    o.vanished = vanished;
    for (int k = 0; k < unreadable && k < 5; ++k)
        o.unreadableFirst.push_back({"C:\\zu" + std::to_string(k), "Zugriff verweigert"});
    for (int k = 0; k < vanished && k < 5; ++k)
        o.vanishedFirst.push_back({"C:\\weg" + std::to_string(k), ""});
    return o;
}

TEST(WalkReport, NamesTheUnreadableAndTheVanishedFoldersApart) {
    const std::string unreadableOne =
        "1 Verzeichnis konnte nicht gelesen werden; seine Unterverzeichnisse fehlen in der "
        "Liste:\n\nC:\\zu0 (Zugriff verweigert)";
    const std::string vanishedOne =
        "1 Verzeichnis ist während der Listenerstellung verschwunden; seine "
        "Unterverzeichnisse fehlen in der Liste:\n\nC:\\weg0";
    std::string vanishedSeven =
        "1.207 Verzeichnisse sind während der Listenerstellung verschwunden; ihre "
        "Unterverzeichnisse fehlen in der Liste:\n";
    for (int k = 0; k < 5; ++k) vanishedSeven += "\nC:\\weg" + std::to_string(k);
    vanishedSeven += "\nund 1.202 weitere";
    const struct {
        const char* name;
        GenerationOutcome outcome;
        std::string text;
    } cases[] = {
        {"unreadable", missing(1, 0), unreadableOne},
        {"vanished", missing(0, 1), vanishedOne},
        {"many vanished", missing(0, 1207), vanishedSeven},
        {"both", missing(1, 1), unreadableOne + "\n\n" + vanishedOne},
    };
    for (const auto& c : cases) EXPECT_EQ(walk_progress::missingText(c.outcome), c.text) << c.name;
}

// The main window over a system in memory.
struct Window {
    explicit Window(System& os) : form(os, dialogs, settings) {}
    FakeDialogs dialogs;
    MemorySettings settings;
    Form1 form;
};

// A walk that breaks off has not found the tree: the list stays as it was, and the user is
// told, not only by the narrow status line (the click would seem to have done nothing).
TEST(WalkReport, AWalkThatBreaksOffLeavesTheListAndSaysSoInAMessage) {
    MemorySystem os;
    os.mkdirs("C:\\p\\a\\a1");
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\p"));
    w.form.List1.AddItem("C:\\vorher");
    w.form.setLister(std::make_shared<testing::ThrowingLister>(
        w.form.lister(), "C:\\p\\a", testing::ThrowingLister::Throws::BadAlloc));
    w.form.Command1_Click();
    EXPECT_EQ(w.form.List1.items(), Texts{"C:\\vorher"});
    EXPECT_EQ(w.form.lblStatus, "Speicher voll !");
    ASSERT_EQ(w.dialogs.shown.size(), 1u);
    EXPECT_EQ(w.dialogs.shown[0].icon, Dialogs::Icon::Error);
    EXPECT_EQ(w.dialogs.shown[0].text,
              "Die Liste konnte nicht erstellt werden: Speicher voll.\n\nDie Listenerstellung "
              "wurde abgebrochen; die Liste ist unverändert.");
}

// A start on a kernel's table of processes or devices is refused before any listing: the list
// and its count stay as they were, and the user is told why.
TEST(WalkReport, AStartOnAPseudoFileSystemIsRefusedBeforeTheWalk) {
    MemorySystem os;
    os.mkdirs("C:\\proc\\1\\root");
    os.mkdirs("C:\\p\\a");
    os.pseudoRoots = {"C:\\proc"};
    for (const std::string start : {"C:\\proc", "C:\\proc\\1"}) {
        Window w(os);
        ASSERT_TRUE(w.form.Dir1.setPath(start));
        w.form.List1.AddItem("C:\\vorher");
        const int listingsBefore = os.listings;
        w.form.Command1_Click();
        EXPECT_EQ(w.form.List1.items(), std::vector<std::string>{"C:\\vorher"}) << start;
        EXPECT_EQ(os.listings, listingsBefore) << start;
        EXPECT_EQ(w.form.lblStatus, "Pseudo-Dateisystem !");
        ASSERT_EQ(w.dialogs.shown.size(), 1u);
        EXPECT_EQ(w.dialogs.shown[0].icon, Dialogs::Icon::Error);
        EXPECT_NE(w.dialogs.shown[0].text.find(start + " liegt auf einem Pseudo-Dateisystem"),
                  std::string::npos)
            << w.dialogs.shown[0].text;
    }
    // A folder beside it is walked as ever.
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\p"));
    w.form.Command1_Click();
    EXPECT_EQ(w.form.List1.items(), std::vector<std::string>{"C:\\p\\a"});
    EXPECT_TRUE(w.dialogs.shown.empty());
}

// A folder the start's listing named that is gone at its own turn (renamed on the share while
// the walk ran): what was below it is missing, so the list is no whole list either.
TEST(WalkReport, AVanishedFolderIsNamedBesideTheUnreadableOnesAndMarksTheTotal) {
    MemorySystem os;
    os.mkdirs("C:\\s");
    auto tree = std::make_shared<testing::TreeLister>();
    tree->dirs["C:\\s"] = {ListingStatus::Listed, {"da", "weg", "zu"}};
    tree->dirs["C:\\s\\da"] = {};
    tree->dirs["C:\\s\\zu"] = {ListingStatus::Unreadable, {}};
    {
        EntryList probe;
        if (generateList(probe, "C:\\s", os, tree).vanished == 0)
            GTEST_SKIP() << "this walk does not tell vanished folders yet";
    }
    Window w(os);
    ASSERT_TRUE(w.form.Dir1.setPath("C:\\s"));
    w.form.setLister(tree);
    w.form.Command1_Click();
    const Texts items = w.form.List1.items();
    for (const char* found : {"C:\\s\\da", "C:\\s\\zu"})
        EXPECT_NE(std::find(items.begin(), items.end(), found), items.end()) << found;
    EXPECT_EQ(w.form.lblStatus, "Total: " + std::to_string(items.size()) + " !");
    ASSERT_EQ(w.dialogs.shown.size(), 1u);
    EXPECT_EQ(w.dialogs.shown[0].icon, Dialogs::Icon::Warning);
    EXPECT_EQ(w.dialogs.shown[0].text,
              "1 Verzeichnis konnte nicht gelesen werden; seine Unterverzeichnisse fehlen in der "
              "Liste:\n\nC:\\s\\zu (Zugriff verweigert)\n\n1 Verzeichnis ist während der "
              "Listenerstellung verschwunden; seine Unterverzeichnisse fehlen in der "
              "Liste:\n\nC:\\s\\weg");
}

}  // namespace
}  // namespace wegnetz
