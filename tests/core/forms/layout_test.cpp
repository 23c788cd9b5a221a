// The layout table: what every front end relies on when it builds its widgets from the rows.
#include "core/forms/layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "core/forms/form1.h"

namespace wegnetz::layout {
namespace {

class EachWindow : public ::testing::TestWithParam<const Window*> {};

// A front end creates the rows in order, so a control's panel must come before it and lie on
// the same window; two controls of one name could not be told apart by the tests or the views.
TEST_P(EachWindow, NamesAreUniqueAndPanelsComeBeforeTheirControls) {
    const Window& window = *GetParam();
    std::set<std::string> seen, panels;
    for (const Control& c : window.controls) {
        EXPECT_TRUE(seen.insert(c.name).second) << c.name << " twice";
        if (c.parent) {
            EXPECT_TRUE(panels.count(c.parent)) << c.name << " before its panel";
        }
        if (c.kind == Kind::Panel) {
            EXPECT_EQ(c.parent, nullptr) << "panels lie on the client area: " << c.name;
            panels.insert(c.name);
        }
        EXPECT_EQ(window.find(c.name), &c);
    }
    EXPECT_EQ(window.find("nothing"), nullptr);
}

// Everything lies inside its parent; only the hidden copy of the start directory (Label4 of
// the main window) lies below the client area, where nobody sees it.
TEST_P(EachWindow, ControlsLieInsideTheirParent) {
    const Window& window = *GetParam();
    for (const Control& c : window.controls) {
        int width = window.clientWidth, height = window.clientHeight;
        if (c.parent) {
            const Control* panel = window.find(c.parent);
            ASSERT_NE(panel, nullptr) << c.name;
            width = panel->width;
            height = panel->height;
        }
        if (&window == &kForm1 && std::string(c.name) == "Label4") {
            EXPECT_GE(c.top, window.clientHeight);
            continue;
        }
        EXPECT_GE(c.left, 0) << c.name;
        EXPECT_GE(c.top, 0) << c.name;
        EXPECT_LE(c.left + c.width, width) << c.name;
        EXPECT_LE(c.top + c.height, height) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, EachWindow, ::testing::Values(&kForm1, &kForm2),
                         [](const ::testing::TestParamInfo<const Window*>& row) {
                             return std::string(row.param->name);
                         });

TEST(Form1Layout, TabIndexesAreDistinctAndOnlyLinesAndImagesHaveNone) {
    std::set<int> indexes;
    for (const Control& c : kForm1.controls) {
        if (c.kind == Kind::Line || c.kind == Kind::Image) {
            EXPECT_EQ(c.tabIndex, -1) << c.name;
            continue;
        }
        EXPECT_GE(c.tabIndex, 0) << c.name;
        EXPECT_TRUE(indexes.insert(c.tabIndex).second) << c.name;
    }
}

// The windows shorten a path in its middle only in a one-line label or a list's rows; the flag
// on any other control would be lost. The main window's paths: the start directory (and its
// copy during a generation), the list file and the entries.
TEST(Form1Layout, PathsAreOneLineLabelsAndTheEntryList) {
    std::set<std::string> paths;
    for (const Control& c : kForm1.controls) {
        if (!c.path) continue;
        paths.insert(c.name);
        const bool oneLineLabel = c.kind == Kind::Label && c.align == Align::Left && !c.wraps;
        EXPECT_TRUE(oneLineLabel || c.kind == Kind::ListBox) << c.name;
    }
    EXPECT_EQ(paths, (std::set<std::string>{"Label4", "List1", "lbl_file", "lbl_suchstartpos"}));
    for (const Control& c : kForm2.controls) EXPECT_FALSE(c.path) << c.name;
}

TEST(Form1Layout, LinesDrawTheEdgesOfTheirPanelsAndTheGenerationBox) {
    const Control* line3 = kForm1.find("Line3");
    ASSERT_NE(line3, nullptr);
    EXPECT_EQ(line3->left, 2460);
    EXPECT_EQ(line3->top, 0);
    EXPECT_EQ(line3->width, 0);
    EXPECT_EQ(line3->height, 3240);
    EXPECT_EQ(line3->line.y1, 3240);  // drawn from the bottom up, as given
    const Control* line9 = kForm1.find("Line9");
    ASSERT_NE(line9, nullptr);
    EXPECT_EQ(line9->left, 1980);
    EXPECT_EQ(line9->width, 7380 - 1980);
}

// The dispatch and the menu bar agree on which caption an index stands for.
struct MenuCase {
    const char* items;
    std::int16_t index;
    const char* caption;
};

// Shown in the test's name instead of the bytes of the struct.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.items << "(" << c.index << ")"; }

class MenuItems : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuItems, CaptionStandsAtItsIndex) {
    const MenuCase& m = GetParam();
    const Menu* menu = nullptr;
    for (const Menu& candidate : kForm1.menus)
        if (candidate.items && std::string(candidate.items) == m.items) menu = &candidate;
    ASSERT_NE(menu, nullptr);
    ASSERT_LT(static_cast<std::size_t>(m.index), menu->itemCaptions.size());
    EXPECT_STREQ(menu->itemCaptions[static_cast<std::size_t>(m.index)], m.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Form1Layout, MenuItems,
    ::testing::Values(
        MenuCase{"dateis", DateisIndex::kOpen, "Öffnen"},
        MenuCase{"dateis", DateisIndex::kSave, "speichern"},
        MenuCase{"dateis", DateisIndex::kSaveAs, "speichern unter..."},
        MenuCase{"dateis", DateisIndex::kExit, "EXIT"},
        MenuCase{"optionens", OptionensIndex::kStartPosition, "Such-Startposition einstellen"},
        MenuCase{"optionens", OptionensIndex::kSavePlace, "wegnetz.lst Speicherort festlegen"},
        MenuCase{"optionens", OptionensIndex::kRestorePaths, "vorige Eingabe einstellen"},
        MenuCase{"optionens", OptionensIndex::kRemoveDuplicates, "doppelte Einträge löschen"}),
    [](const ::testing::TestParamInfo<MenuCase>& row) {
        return std::string(row.param.items) + "_" + std::to_string(row.param.index);
    });

TEST(Form1Layout, TheMenuBarEndsWithInfoWhichHasNoItems) {
    ASSERT_EQ(kForm1.menus.size(), 3u);
    EXPECT_STREQ(kForm1.menus[0].caption, "Datei");
    EXPECT_STREQ(kForm1.menus[1].caption, "Optionen");
    EXPECT_STREQ(kForm1.menus[2].caption, "INFO");
    EXPECT_TRUE(kForm1.menus[2].itemCaptions.empty());
}

}  // namespace
}  // namespace wegnetz::layout
