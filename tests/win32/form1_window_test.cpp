// The main window on Windows: the real window, created in the test and sent real messages.
#include "win32/form1_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "support/fakes.h"
#include "support/temp_tree.h"
#include "win32/form2_window.h"
#include "window_test_support.h"

namespace wegnetz {
namespace {

namespace ids = win32::form1_ids;
using testing::click;
using testing::placeOf;
using testing::textOf;
using testing::wide;

class Form1Window : public ::testing::Test {
  protected:
    Form1Window() {
        os.injectDrives({tree.root()});
        form = std::make_unique<Form1>(os, dialogs, settings);
        window = std::make_unique<win32::Form1Window>(*form);
        window->setLastWindowClosed([this] { ++lastClosed; });
        EXPECT_TRUE(window->create());
        window->show();
        testing::pumpMessages();
    }
    ~Form1Window() override {
        window.reset();
        testing::pumpMessages();
    }

    HWND at(int id) const { return window->control(id); }
    void press(int id) { ::SendMessageW(at(id), BM_CLICK, 0, 0); }
    // A click on a row of a list box, where the row is on screen.
    void clickRow(int id, int row) {
        RECT r{};
        ::SendMessageW(at(id), LB_GETITEMRECT, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&r));
        click(at(id), {r.left + 3, (r.top + r.bottom) / 2});
    }
    void menu(int first, int index) {
        ::SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(first + index, 0), 0);
    }

    testing::TempTree tree;
    NativeSystem os;
    testing::FakeDialogs dialogs;
    testing::MemorySettings settings;
    std::unique_ptr<Form1> form;
    std::unique_ptr<win32::Form1Window> window;
    int lastClosed = 0;
};

TEST_F(Form1Window, CaptionClientSizeAndFixedPlace) {
    EXPECT_EQ(textOf(window->hwnd()), L"wegnetz.lst-Generator 3.01");
    const SIZE client = testing::clientSize(window->hwnd());
    // 7545 x 5325 twips at 96 DPI.
    EXPECT_EQ(client.cx, 503);
    EXPECT_EQ(client.cy, 355);
    POINT origin{0, 0};
    ::ClientToScreen(window->hwnd(), &origin);
    EXPECT_EQ(origin.x, 129);  // 1935 twips from the screen's edges
    EXPECT_EQ(origin.y, 129);
}

struct ControlCase {
    const char* name;
    int id;
    RECT place;  // in the parent's client area, pixels at 96 DPI
    const wchar_t* caption;
    bool visible;
};

TEST_F(Form1Window, ControlsStandAtTheirPlacesWithTheirCaptions) {
    const ControlCase cases[] = {
        {"Command1", ids::Command1, {360, 24, 489, 49}, L"2. Liste erstellen", true},
        {"cmd_startpos",
         ids::cmd_startpos,
         {208, 24, 337, 49},
         L"1. Startposition einstellen",
         true},
        {"cmd_einzel", ids::cmd_einzel, {8, 300, 109, 333}, L"Einzelnen Eintrag hinzufügen", true},
        {"Command2", ids::Command2, {152, 300, 213, 333}, L"doppelte löschen", true},
        {"cmd_del", ids::cmd_del, {216, 300, 277, 333}, L"Eintrag löschen", true},
        {"cmd_saveplace",
         ids::cmd_saveplace,
         {296, 304, 413, 325},
         L"wegnetz.lst Speicherort",
         true},
        {"cmd_okeinzel", ids::cmd_okeinzel, {456, 272, 485, 293}, L"ok.", false},
        {"txt_einzelpfad", ids::txt_einzelpfad, {12, 272, 453, 291}, L"", false},
        {"lblStatus", ids::lblStatus, {8, 336, 113, 353}, L"Status", true},
        {"lblnumber", ids::lblnumber, {116, 336, 165, 353}, L"", true},
        {"lbl_okornot", ids::lbl_okornot, {12, 32, 189, 53}, L"wegnetz.lst", true},
        {"lbl_generierung", ids::lbl_generierung, {140, 4, 205, 25}, L"Generierung:", true},
        {"Label4", ids::Label4, {8, 356, 501, 373}, nullptr, false},
        {"frame_start", ids::frame_start, {176, 52, 341, 269}, nullptr, false},
        {"Dateiauswahl", ids::Dateiauswahl, {4, 4, 197, 221}, nullptr, false},
        {"List1", ids::List1, {12, 56, 489, 268}, nullptr, true},
        {"img_save", ids::img_save, {428, 300, 459, 329}, nullptr, true},
        {"img_Exit", ids::img_Exit, {464, 300, 496, 332}, nullptr, true},
        {"img_pathnotvalid", ids::img_pathnotvalid, {116, 300, 148, 332}, nullptr, false},
        {"cmd_okstartpos", ids::cmd_okstartpos, {8, 192, 145, 213}, L"ok", true},
        {"Dir1", ids::Dir1, {8, 32, 145, 188}, nullptr, true},
        {"lbl_exitstart", ids::lbl_exitstart, {144, 8, 161, 25}, L"X", true},
        {"cmd_hier", ids::cmd_hier, {28, 192, 169, 209}, L"speichern", false},
        {"File_file", ids::File_file, {8, 192, 185, 211}, nullptr, true},
        {"Dir_file", ids::Dir_file, {8, 48, 185, 189}, nullptr, true},
        {"Label5", ids::Label5, {24, 0, 161, 17}, L"+++ wegnetz.lst Browser +++", true},
        {"lbl_X", ids::lbl_X, {176, 0, 193, 17}, L"X", true},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = at(c.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(::GetDlgCtrlID(h), c.id);
        const RECT r = placeOf(h);
        EXPECT_EQ(r.left, c.place.left);
        EXPECT_EQ(r.top, c.place.top);
        EXPECT_EQ(r.right, c.place.right);
        EXPECT_EQ(r.bottom, c.place.bottom);
        if (c.caption) {
            EXPECT_EQ(textOf(h), c.caption);
        }
        // Within its own parent: a panel's controls show whenever the panel does.
        EXPECT_EQ((::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0, c.visible);
    }
    // The drive lists' closed fields stand at their places; their height is the field's.
    for (int id : {ids::Drive1, ids::Drive_file}) {
        const RECT r = placeOf(at(id));
        EXPECT_EQ(r.left, 8);
        EXPECT_EQ(r.top, id == ids::Drive1 ? 8 : 24);
        EXPECT_EQ(r.right - r.left, id == ids::Drive1 ? 137 : 177);
        EXPECT_NEAR(r.bottom - r.top, 21, 2);
    }
}

TEST_F(Form1Window, MenuBarCaptions) {
    HMENU bar = ::GetMenu(window->hwnd());
    ASSERT_EQ(::GetMenuItemCount(bar), 3);
    auto caption = [](HMENU m, int i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(m, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        return std::wstring(text);
    };
    EXPECT_EQ(caption(bar, 0), L"Datei");
    EXPECT_EQ(caption(bar, 1), L"Optionen");
    EXPECT_EQ(caption(bar, 2), L"INFO");
    // "INFO" is an item of the bar itself, with no list of items.
    EXPECT_EQ(::GetSubMenu(bar, 2), nullptr);
    const std::vector<std::wstring> datei = {L"Öffnen", L"speichern", L"speichern unter...",
                                             L"EXIT"};
    const std::vector<std::wstring> optionen = {
        L"Such-Startposition einstellen", L"wegnetz.lst Speicherort festlegen",
        L"vorige Eingabe einstellen", L"doppelte Einträge löschen"};
    HMENU d = ::GetSubMenu(bar, 0), o = ::GetSubMenu(bar, 1);
    ASSERT_EQ(::GetMenuItemCount(d), 4);
    ASSERT_EQ(::GetMenuItemCount(o), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(caption(d, i), datei[static_cast<std::size_t>(i)]);
        EXPECT_EQ(caption(o, i), optionen[static_cast<std::size_t>(i)]);
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(d, i)), ids::kDateisFirst + i);
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(o, i)), ids::kOptionensFirst + i);
    }
}

TEST_F(Form1Window, MenuItemsDispatchByIndexAndOtherIndexesDoNothing) {
    for (int index : {-1, 4, 7, -20}) {
        SCOPED_TRACE(index);
        menu(ids::kDateisFirst, index);
        menu(ids::kOptionensFirst, index);
        EXPECT_FALSE(::IsWindowVisible(at(ids::frame_start)));
        EXPECT_FALSE(::IsWindowVisible(at(ids::Dateiauswahl)));
        EXPECT_EQ(textOf(at(ids::lblStatus)), L"Status");
        EXPECT_EQ(::IsWindow(window->hwnd()), TRUE);
        EXPECT_TRUE(dialogs.shown.empty());
    }
    menu(ids::kOptionensFirst, 0);
    EXPECT_TRUE(::IsWindowVisible(at(ids::frame_start)));
    menu(ids::kDateisFirst, 2);  // save-location mode
    EXPECT_TRUE(::IsWindowVisible(at(ids::Dateiauswahl)));
    EXPECT_TRUE(::IsWindowVisible(at(ids::cmd_hier)));
    EXPECT_FALSE(::IsWindowVisible(at(ids::File_file)));
    menu(ids::kDateisFirst, 0);  // open mode
    EXPECT_FALSE(::IsWindowVisible(at(ids::cmd_hier)));
    EXPECT_TRUE(::IsWindowVisible(at(ids::File_file)));
    menu(ids::kOptionensFirst, 3);
    EXPECT_EQ(textOf(at(ids::lblStatus)), L"kein Inhalt");
}

TEST_F(Form1Window, InfoOpensTheDialogOnceAndExitClosesBothWindows) {
    menu(ids::kInfoFirst, 0);
    win32::Form2Window* info = window->infoDialog();
    ASSERT_NE(info, nullptr);
    HWND dialog = info->hwnd();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(textOf(dialog), L"INFO");
    // A second "INFO" opens no second dialog.
    menu(ids::kInfoFirst, 0);
    EXPECT_EQ(window->infoDialog()->hwnd(), dialog);

    dialogs.answers = {false};
    click(at(ids::img_Exit), {5, 5});
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_FALSE(::IsWindow(window->hwnd()));
    EXPECT_EQ(lastClosed, 1);
    // The settings were stored, and the save was offered.
    EXPECT_EQ(settings.writes.size(), 5u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].question);
}

TEST_F(Form1Window, ClosingWithAnOpenInfoDialogEndsOnlyWhenItCloses) {
    menu(ids::kInfoFirst, 0);
    HWND dialog = window->infoDialog()->hwnd();
    dialogs.answers = {false};
    ::SendMessageW(window->hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(window->hwnd()));
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_EQ(lastClosed, 0);
    ::SendMessageW(window->infoDialog()->control(win32::form2_ids::Command1), BM_CLICK, 0, 0);
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(lastClosed, 1);
}

TEST_F(Form1Window, GenerateFillsTheListAndTheStatus) {
    tree.mkdirs("start/b/deep");
    tree.mkdirs("start/a");
    tree.mkdirs("start/C");
    ASSERT_TRUE(form->Dir1.setPath(tree.path("start")));
    window->sync();
    press(ids::Command1);
    const std::vector<std::string> expected = {tree.path("start/a"), tree.path("start/b"),
                                               tree.path("start/C"), tree.path("start/b/deep")};
    EXPECT_EQ(form->List1.items(), expected);
    EXPECT_EQ(::SendMessageW(at(ids::List1), LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(textOf(at(ids::lblStatus)), L"Total: 4");
    EXPECT_EQ(form->Dir1.Path(), tree.path("start"));
}

TEST_F(Form1Window, AClickOnAnEntryCountsAndTheFocusDoesNot) {
    tree.mkdirs("here");
    form->List1.AddItem(tree.path("here"));
    form->List1.AddItem(tree.path("gone"));
    form->List1.AddItem("C:\\");
    window->sync();

    ::SetFocus(at(ids::Command1));
    ::SetFocus(at(ids::List1));
    testing::pumpMessages();
    EXPECT_EQ(textOf(at(ids::lblnumber)), L"");
    EXPECT_EQ(textOf(at(ids::lblStatus)), L"Status");

    clickRow(ids::List1, 1);
    EXPECT_EQ(textOf(at(ids::lblnumber)), L"1");
    EXPECT_EQ(textOf(at(ids::lblStatus)), L"existiert nicht !");
    EXPECT_TRUE(::IsWindowVisible(at(ids::img_pathnotvalid)));

    clickRow(ids::List1, 0);
    EXPECT_EQ(textOf(at(ids::lblnumber)), L"0");
    EXPECT_EQ(textOf(at(ids::lblStatus)), L"ok.");
    EXPECT_FALSE(::IsWindowVisible(at(ids::img_pathnotvalid)));

    // The arrow keys select as a click does.
    ::SendMessageW(at(ids::List1), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(textOf(at(ids::lblnumber)), L"1");

    // "Eintrag löschen" deletes the entry whose index is shown.
    press(ids::cmd_del);
    EXPECT_EQ(::SendMessageW(at(ids::List1), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(form->List1.List(1), "C:\\");
}

TEST_F(Form1Window, TheSaveImageWritesTheListFileByteForByte) {
    tree.mkdirs("out");
    form->lbl_file = tree.path("out/wegnetz.lst");
    form->List1.AddItem("C:\\Projekte\\Gehäuse");
    form->List1.AddItem("");
    form->List1.AddItem("  mit Leerzeichen ");
    window->sync();
    click(at(ids::img_save), {5, 5});
    EXPECT_EQ(tree.readFile("out/wegnetz.lst"),
              "C:\\Projekte\\Geh\xE4use\r\n\r\n  mit Leerzeichen \r\n");
    EXPECT_EQ(textOf(at(ids::lblStatus)), L"file saved");
}

TEST_F(Form1Window, TypedEntryIsAppended) {
    press(ids::cmd_einzel);
    EXPECT_TRUE(::IsWindowVisible(at(ids::txt_einzelpfad)));
    EXPECT_TRUE(::IsWindowVisible(at(ids::cmd_okeinzel)));
    ::SetWindowTextW(at(ids::txt_einzelpfad), L" D:\\Bibliothek & Teile ");
    press(ids::cmd_okeinzel);
    EXPECT_FALSE(::IsWindowVisible(at(ids::txt_einzelpfad)));
    ASSERT_EQ(form->List1.ListCount(), 1);
    EXPECT_EQ(form->List1.List(0), " D:\\Bibliothek & Teile ");
}

TEST_F(Form1Window, TabPassesOverHiddenControls) {
    ::SetFocus(at(ids::List1));
    std::vector<int> visited;
    for (int i = 0; i < 7; ++i) {
        ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        visited.push_back(::GetDlgCtrlID(::GetFocus()));
    }
    const std::vector<int> expected = {ids::Command1, ids::cmd_startpos, ids::cmd_saveplace,
                                       ids::cmd_del,  ids::Command2,     ids::cmd_einzel,
                                       ids::List1};
    EXPECT_EQ(visited, expected);
    press(ids::cmd_startpos);
    ::SetFocus(at(ids::cmd_startpos));
    ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), ids::Drive1);
}

TEST_F(Form1Window, OpeningAFolderInTheStartPanelMovesTheStartDirectory) {
    tree.mkdirs("lib/teile");
    ASSERT_TRUE(form->Dir1.setPath(tree.path("lib")));
    press(ids::cmd_startpos);
    HWND dir = at(ids::Dir1);
    const auto rows = static_cast<int>(::SendMessageW(dir, LB_GETCOUNT, 0, 0));
    ASSERT_GE(rows, 2);
    // The last row is the subdirectory, below the open folders of the path.
    ::SendMessageW(dir, LB_SETCURSEL, static_cast<WPARAM>(rows - 1), 0);
    RECT r{};
    ::SendMessageW(dir, LB_GETITEMRECT, static_cast<WPARAM>(rows - 1),
                   reinterpret_cast<LPARAM>(&r));
    ::SendMessageW(dir, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 3, r.top + 2));
    ::SendMessageW(dir, WM_LBUTTONUP, 0, MAKELPARAM(r.left + 3, r.top + 2));
    EXPECT_EQ(form->Dir1.Path(), tree.path("lib/teile"));
    press(ids::cmd_okstartpos);
    EXPECT_EQ(textOf(at(ids::lbl_suchstartpos)), wide(tree.path("lib/teile")));
    EXPECT_FALSE(::IsWindowVisible(at(ids::frame_start)));
}

}  // namespace
}  // namespace wegnetz
