// The two entry points of duplicate removal on the main window.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/form1_fixture.h"
#include "support/row_names.h"

namespace wegnetz {
namespace {

using testing::Form1Fixture;
using Texts = std::vector<std::string>;

// The table exists before any window does, so each row holds a callable that takes the form as an
// argument. Every TEST_P body below calls press(*form) once per row, which holds both entry points
// to the same expectations.
struct EntryPoint {
    const char* name;
    std::function<void(Form1&)> press;
};

const EntryPoint kEntryPoints[] = {
    {"Command2", [](Form1& f) { f.Command2_Click(); }},
    {"MenuItem", [](Form1& f) { f.optionens_Click(OptionensIndex::kRemoveDuplicates); }},
};

// Shown in the test's name instead of the bytes of the struct.
void PrintTo(const EntryPoint& p, std::ostream* os) { *os << p.name; }

// Everything of the window that duplicate removal might touch by mistake, the list aside.
struct WindowState {
    std::string lblStatus, lbl_file, lbl_suchstartpos, generationStart, txt_einzelpfad;
    std::optional<std::int16_t> clickedIndex;
    std::string dir1, drive1, dirFile, driveFile;
    bool frameStart, dateiauswahl, cmdHier, txt, okEinzel, img;
    // Compares all fields, so a field added to the struct takes part in the tests only once
    // stateOf fills it too.
    bool operator==(const WindowState&) const = default;
};

// The values follow the field order of WindowState by position. Neighbours of one type, such as
// the folder and drive strings or the six flags, could be swapped here without a compile error.
WindowState stateOf(const Form1& f) {
    return {f.lblStatus,
            f.lbl_file,
            f.lbl_suchstartpos,
            f.generationStart,
            f.txt_einzelpfad,
            f.clickedIndex,
            f.Dir1.Path(),
            f.Drive1.Drive(),
            f.Dir_file.Path(),
            f.Drive_file.Drive(),
            f.frame_start_visible,
            f.Dateiauswahl_visible,
            f.cmd_hier_visible,
            f.txt_einzelpfad_visible,
            f.cmd_okeinzel_visible,
            f.img_pathnotvalid_visible};
}

class DuplicateRemoval : public Form1Fixture<::testing::TestWithParam<EntryPoint>> {
  protected:
    DuplicateRemoval() { openForm(); }
};

TEST_P(DuplicateRemoval, EmptyListSaysSoAndChangesNothingElse) {
    // An index without an entry behind it, set before the snapshot: on an empty list it has to
    // survive, whereas a removal from a filled list resets it.
    form->clickedIndex = 4;
    form->lbl_file = "/tmp/wegnetz.lst";
    const WindowState before = stateOf(*form);
    const auto revision = form->List1.revision();

    GetParam().press(*form);

    WindowState expected = before;
    expected.lblStatus = "kein Inhalt";
    EXPECT_EQ(stateOf(*form), expected);
    EXPECT_EQ(form->List1.ListCount(), 0);
    // A count of 0 could also come from a list rebuilt as empty; the revision taken before the
    // press is compared to rule that out.
    EXPECT_EQ(form->List1.revision(), revision);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(DuplicateRemoval, RemovesLaterCopiesAndLeavesNothingSelected) {
    // Rows 1 and 5 repeat row 0 and go. Rows 2 and 4 are both empty and both stay, so equal empty
    // entries do not count as duplicates. What remains is rows 0, 2, 3 and 4 in their old order.
    fill({"C:\\p\\a", "C:\\p\\a", "", "C:\\p\\b", "", "C:\\p\\a"});
    // The selected row is itself a copy that goes, and 5 lies past the end of the four entries
    // left.
    form->List1.setListIndex(5);
    form->clickedIndex = 5;
    const WindowState before = stateOf(*form);

    GetParam().press(*form);

    EXPECT_EQ(form->List1.items(), (Texts{"C:\\p\\a", "", "C:\\p\\b", ""}));
    EXPECT_EQ(form->List1.ListIndex(), -1);
    WindowState expected = before;
    expected.lblStatus = "delete double";
    // The index clicked names another entry in the thinned list: "Eintrag löschen" waits for a
    // new click. Nothing else changes.
    expected.clickedIndex.reset();
    EXPECT_EQ(stateOf(*form), expected);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(DuplicateRemoval, OneEntryStaysAndTheStatusStillSaysDeleteDouble) {
    fill({"C:\\p"});
    GetParam().press(*form);
    EXPECT_EQ(form->List1.items(), (Texts{"C:\\p"}));
    EXPECT_EQ(form->lblStatus, "delete double");
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, DuplicateRemoval, ::testing::ValuesIn(kEntryPoints),
                         testing::RowName());

using DuplicateRemovalAfterGenerations = Form1Fixture<>;

TEST_F(DuplicateRemovalAfterGenerations, TwoGenerationsThenRemovalEqualOne) {
    for (const char* d : {"start/a/a1/deep", "start/a/a2", "start/b/b1", "start/c", "other/x"})
        tree.mkdirs(d);
    os.injectDrives({tree.root()});
    openForm();
    ASSERT_TRUE(form->Dir1.setPath(tree.path("start")));

    form->Command1_Click();
    const Texts first = form->List1.items();
    // The seven are a, a1, deep, a2, b, b1 and c: the start folder itself is not an entry, and
    // other/x lies outside it.
    ASSERT_EQ(first.size(), 7u);
    form->Command1_Click();
    // Without this the last comparison would also pass if the second run had added nothing.
    ASSERT_GT(form->List1.items().size(), first.size());

    form->Command2_Click();
    // Equality includes the order: the first copies stay where they are, and the second run had
    // only appended behind them.
    EXPECT_EQ(form->List1.items(), first);
    EXPECT_EQ(form->lblStatus, "delete double");
}

using DuplicateRemovalAtTheBound = Form1Fixture<>;

TEST_F(DuplicateRemovalAtTheBound, AFullListIsThinnedAndTakesEntriesAgain) {
    openForm();
    // With 32767 entries, k % 20000 gives teil_0 to teil_19999 once and then teil_0 to teil_12766
    // again. Removal therefore drops 12767 entries and keeps 20000, with row 19999 still
    // teil_19999.
    for (int k = 0; k < EntryList::kMaxEntries; ++k)
        ASSERT_TRUE(form->List1.AddItem("D:\\lib\\teil_" + std::to_string(k % 20000)));

    form->Command2_Click();

    ASSERT_EQ(form->List1.ListCount(), 20000);
    EXPECT_EQ(form->List1.List(0), "D:\\lib\\teil_0");
    EXPECT_EQ(form->List1.List(19999), "D:\\lib\\teil_19999");
    // The list was at its bound before the removal, so this succeeds only if the removed entries
    // really made room.
    EXPECT_TRUE(form->List1.AddItem("E:\\neu"));
}

}  // namespace
}  // namespace wegnetz
