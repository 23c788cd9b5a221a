// Editing single entries: the click on an entry, "Eintrag löschen", "Einzelnen Eintrag
// hinzufügen" and "ok.".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/form1_fixture.h"

namespace wegnetz {
namespace {

using testing::Form1Fixture;
using Texts = std::vector<std::string>;

class EntryEditing : public Form1Fixture<> {
  protected:
    EntryEditing() { openForm(); }
    // What the view does on a click in the list.
    void click(std::int16_t row) {
        form->List1.setListIndex(row);
        form->List1_Click();
    }
    void type(const std::string& text) {
        form->cmd_einzel_Click();
        form->txt_einzelpfad = text;
        form->cmd_okeinzel_Click();
    }
};

TEST_F(EntryEditing, AClickShowsTheIndexAndWhetherTheDirectoryExists) {
    tree.mkdirs("lib");
    tree.writeFile("notes.txt", "x");
    struct Case {
        std::string entry;
        bool exists;
    };
    const std::vector<Case> cases = {
        {tree.path("lib"), true},
        {os.driveRoot(os.driveOf(tree.root())), true},  // a drive's root
        {tree.path("missing"), false},
        {tree.path("notes.txt"), false},  // a file
        {"", false},
        {"mapkey $F2 @MAPKEY_LABEL", false},
        {tree.path("lib") + os.separator(), true},
    };
    for (const auto& c : cases) form->List1.AddItem(c.entry);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].entry);
        click(static_cast<std::int16_t>(k));
        EXPECT_EQ(form->clickedIndex, static_cast<std::int16_t>(k));
        EXPECT_EQ(form->lblStatus, cases[k].exists ? "ok." : "existiert nicht !");
        EXPECT_EQ(form->img_pathnotvalid_visible, !cases[k].exists);
    }
    EXPECT_EQ(form->List1.ListCount(), static_cast<std::int16_t>(cases.size()));
}

TEST_F(EntryEditing, AClickThatSelectsNothingKeepsTheShownIndex) {
    fill({"a", "b"});
    click(1);
    click(-1);
    EXPECT_EQ(form->clickedIndex, 1);
    EXPECT_EQ(form->lblStatus, "existiert nicht !");
}

TEST_F(EntryEditing, DeleteBeforeAnyClickChangesNothing) {
    fill({"a", "b"});
    const auto revision = form->List1.revision();
    form->cmd_del_Click();
    EXPECT_EQ(form->List1.items(), (Texts{"a", "b"}));
    EXPECT_EQ(form->List1.revision(), revision);
    EXPECT_EQ(form->lblStatus, "Status");
    EXPECT_EQ(form->clickedIndex, std::nullopt);
}

TEST_F(EntryEditing, DeletingTwiceTakesTheEntryThatMovedUp) {
    tree.mkdirs("b");
    fill({"a", tree.path("b"), "c", "d"});
    click(1);
    ASSERT_EQ(form->lblStatus, "ok.");

    form->cmd_del_Click();
    EXPECT_EQ(form->List1.items(), (Texts{"a", "c", "d"}));
    form->cmd_del_Click();
    EXPECT_EQ(form->List1.items(), (Texts{"a", "d"}));
    // The status line and the warning image still tell about the entry that was clicked.
    EXPECT_EQ(form->clickedIndex, 1);
    EXPECT_EQ(form->lblStatus, "ok.");
    EXPECT_FALSE(form->img_pathnotvalid_visible);
}

TEST_F(EntryEditing, AStaleIndexDeletesNothingAndSaysSo) {
    fill({"a", "b", "c"});
    click(2);
    form->cmd_del_Click();
    ASSERT_EQ(form->List1.items(), (Texts{"a", "b"}));

    const auto revision = form->List1.revision();
    form->cmd_del_Click();
    EXPECT_EQ(form->List1.items(), (Texts{"a", "b"}));
    EXPECT_EQ(form->List1.revision(), revision);
    EXPECT_EQ(form->lblStatus, "kein Eintrag !");
    EXPECT_EQ(form->clickedIndex, 2);
    EXPECT_TRUE(form->img_pathnotvalid_visible);

    // The index stays the target: once an entry stands there again, it is the one deleted.
    type("neu");
    form->cmd_del_Click();
    EXPECT_EQ(form->List1.items(), (Texts{"a", "b"}));

    // A list emptied by other means: still nothing deleted.
    form->List1.Clear();
    form->cmd_del_Click();
    EXPECT_EQ(form->List1.ListCount(), 0);
}

TEST_F(EntryEditing, TypedTextIsAppendedAsItStands) {
    fill({"a"});
    form->cmd_einzel_Click();
    EXPECT_TRUE(form->txt_einzelpfad_visible);
    EXPECT_TRUE(form->cmd_okeinzel_visible);
    form->cmd_einzel_Click();  // again while open
    EXPECT_TRUE(form->txt_einzelpfad_visible);

    form->txt_einzelpfad = "  C:\\proe\\lib  ";
    form->cmd_okeinzel_Click();
    EXPECT_FALSE(form->txt_einzelpfad_visible);
    EXPECT_FALSE(form->cmd_okeinzel_visible);
    // The text box keeps its text for the next time.
    EXPECT_EQ(form->txt_einzelpfad, "  C:\\proe\\lib  ");
    form->cmd_einzel_Click();
    EXPECT_EQ(form->txt_einzelpfad, "  C:\\proe\\lib  ");
    form->cmd_okeinzel_Click();  // the same text twice: two equal entries

    type("");
    type("a");

    EXPECT_EQ(form->List1.items(), (Texts{"a", "  C:\\proe\\lib  ", "  C:\\proe\\lib  ", "", "a"}));
    EXPECT_EQ(form->lblStatus, "Status");
    EXPECT_EQ(form->clickedIndex, std::nullopt);
    EXPECT_TRUE(dialogs.shown.empty());
}

// Every refill of the list moves entries under the index shown: "Eintrag löschen" deletes
// nothing until an entry is clicked again, instead of the entry that now stands there.
TEST_F(EntryEditing, ARefilledListDeletesNothingUntilAnEntryIsClickedAgain) {
    tree.mkdirs("start/neu");
    tree.writeFile("lists/wegnetz.lst", "C:\\d\r\n");
    os.injectDrives({tree.root()});
    struct Refill {
        const char* name;
        void (*run)(Form1&);
        Texts after;
    };
    const std::string walked = tree.path("start/neu");
    const Refill refills[] = {
        {"doppelte löschen", [](Form1& f) { f.Command2_Click(); }, {"C:\\a", "C:\\b", "C:\\c"}},
        {"a file read",
         [](Form1& f) {
             f.dateis_Click(DateisIndex::kOpen);
             f.File_file.select(0);
             f.File_file_Click();
         },
         {"C:\\a", "C:\\a", "C:\\b", "C:\\c", "C:\\d"}},
        {"a generation",
         [](Form1& f) { f.Command1_Click(); },
         {"C:\\a", "C:\\a", "C:\\b", "C:\\c", walked}},
    };
    for (const Refill& r : refills) {
        SCOPED_TRACE(r.name);
        openForm();
        ASSERT_TRUE(form->Dir_file.setPath(tree.path("lists")));
        ASSERT_TRUE(form->Dir1.setPath(tree.path("start")));
        fill({"C:\\a", "C:\\a", "C:\\b", "C:\\c"});
        click(2);
        ASSERT_EQ(form->clickedIndex, 2);
        r.run(*form);
        ASSERT_EQ(form->List1.items(), r.after);
        EXPECT_EQ(form->clickedIndex, std::nullopt);
        form->cmd_del_Click();
        EXPECT_EQ(form->List1.items(), r.after);
        // A new click names the entry to delete again.
        click(1);
        form->cmd_del_Click();
        Texts rest = r.after;
        rest.erase(rest.begin() + 1);
        EXPECT_EQ(form->List1.items(), rest);
    }
}

TEST_F(EntryEditing, OkOnAFullListAppendsNothingAndSaysWhy) {
    for (int k = 0; k < EntryList::kMaxEntries; ++k)
        ASSERT_TRUE(form->List1.AddItem("D:\\lib\\" + std::to_string(k)));
    form->cmd_einzel_Click();
    form->txt_einzelpfad = "D:\\neu";
    form->cmd_okeinzel_Click();

    EXPECT_EQ(form->List1.ListCount(), EntryList::kMaxEntries);
    EXPECT_EQ(form->List1.List(EntryList::kMaxEntries - 1), "D:\\lib\\32766");
    EXPECT_EQ(form->lblStatus, "Liste voll: 32767");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find("32767"), std::string::npos);
    EXPECT_FALSE(dialogs.shown[0].question);
    // The input stays open with what was typed, to be taken once there is room.
    EXPECT_TRUE(form->txt_einzelpfad_visible);
    EXPECT_TRUE(form->cmd_okeinzel_visible);
    EXPECT_EQ(form->txt_einzelpfad, "D:\\neu");

    form->List1.setListIndex(0);
    form->List1_Click();
    form->cmd_del_Click();
    form->cmd_okeinzel_Click();
    EXPECT_EQ(form->List1.ListCount(), EntryList::kMaxEntries);
    EXPECT_EQ(form->List1.List(EntryList::kMaxEntries - 1), "D:\\neu");
    EXPECT_FALSE(form->txt_einzelpfad_visible);
}

}  // namespace
}  // namespace wegnetz
