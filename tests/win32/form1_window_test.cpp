// The main window on Windows: the real window, created in the test and sent real messages.
#include "win32/form1_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "core/forms/layout.h"
#include "core/os/native_system.h"
#include "support/fakes.h"
#include "support/temp_tree.h"
#include "win32/form2_window.h"
#include "win32/layout_controls.h"
#include "window_test_support.h"

namespace wegnetz {
namespace {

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

    HWND at(const char* name) const { return window->control(name); }
    void press(const char* name) { ::SendMessageW(at(name), BM_CLICK, 0, 0); }
    // A click on a row of a list box, where the row is on screen.
    void clickRow(const char* name, int row) {
        RECT r{};
        ::SendMessageW(at(name), LB_GETITEMRECT, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&r));
        click(at(name), {r.left + 3, (r.top + r.bottom) / 2});
    }
    // The menu item of the indexed array `array` ("dateis", "optionens", "info") chosen.
    void menu(const char* array, int index) {
        const int id = win32::menuItemId(layout::kForm1, array, index);
        ::SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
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

int pixels(int twips) { return (twips + 7) / 15; }

// The tooltip the window shows over a control, "" when none.
std::wstring tooltipOf(HWND window, HWND control) {
    struct Search {
        HWND owner;
        HWND found = nullptr;
    } search{window};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t cls[32] = {};
            ::GetClassNameW(w, cls, 32);
            if (::lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0 && ::GetWindow(w, GW_OWNER) == s->owner)
                s->found = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) return L"";
    wchar_t text[512] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = ::GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    ::SendMessageW(search.found, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    return text;
}

// What a row asks of its control; an empty text where the control holds all of it.
std::string mismatch(const layout::Window& layout, const layout::Control& c, HWND window, HWND h,
                     const std::function<HWND(const char*)>& byName) {
    const int id = win32::controlId(layout, c.name);
    if (!h) return "missing";
    if (::GetDlgCtrlID(h) != id) return "id " + std::to_string(::GetDlgCtrlID(h));
    if (::GetParent(h) != (c.parent ? byName(c.parent) : window)) return "on another parent";
    const RECT r = placeOf(h);
    RECT want{pixels(c.left), pixels(c.top), pixels(c.left) + pixels(c.width),
              pixels(c.top) + pixels(c.height)};
    // A line's window covers the pixels of both its ends.
    if (c.kind == layout::Kind::Line) ++want.right, ++want.bottom;
    // A drop-down list's window is its closed field; its height is checked in pixels below.
    if (c.kind == layout::Kind::DriveList) want.bottom = r.bottom;
    if (r.left != want.left || r.top != want.top || r.right != want.right ||
        r.bottom != want.bottom)
        return "at " + std::to_string(r.left) + "," + std::to_string(r.top) + " to " +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    const bool hasText = c.kind == layout::Kind::Button || c.kind == layout::Kind::Label ||
                         c.kind == layout::Kind::TextBox ||
                         c.kind == layout::Kind::MultiLineTextBox;
    if (hasText && textOf(h) != wide(c.caption)) return "caption";
    if (*c.tooltip && tooltipOf(window, h) != wide(c.tooltip)) return "tooltip";
    if (((::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0) != c.visibleAtStart)
        return "visibility";
    return {};
}

TEST_F(Form1Window, EveryRowOfTheLayoutIsAControlOfItsIdAtItsPlace) {
    for (const layout::Control& c : layout::kForm1.controls) {
        HWND h = window->controls().byId(win32::controlId(layout::kForm1, c.name));
        const std::string wrong =
            mismatch(layout::kForm1, c, window->hwnd(), h, [this](const char* n) { return at(n); });
        EXPECT_EQ(wrong, "") << c.name;
    }
}

struct PlaceCase {
    const char* name;
    RECT place;  // in the parent's client area, pixels at 96 DPI
};

TEST_F(Form1Window, SomeControlsInPixels) {
    const PlaceCase cases[] = {
        {"Command1", {360, 24, 489, 49}},     {"cmd_einzel", {8, 300, 109, 333}},
        {"List1", {12, 56, 489, 268}},        {"lblStatus", {8, 336, 113, 353}},
        {"Label4", {8, 356, 501, 373}},       {"cmd_hier", {28, 192, 169, 209}},
        {"lbl_exitstart", {144, 8, 161, 25}}, {"Line9", {132, 0, 493, 1}},
        {"Line12", {492, 0, 493, 53}},
    };
    for (const PlaceCase& c : cases) {
        const RECT r = placeOf(at(c.name));
        EXPECT_EQ(r.left, c.place.left) << c.name;
        EXPECT_EQ(r.top, c.place.top) << c.name;
        EXPECT_EQ(r.right, c.place.right) << c.name;
        EXPECT_EQ(r.bottom, c.place.bottom) << c.name;
    }
    // A drop-down list's window is its closed field, as high as the layout gives it.
    for (const char* name : {"Drive1", "Drive_file"}) {
        const RECT r = placeOf(at(name));
        EXPECT_NEAR(r.bottom - r.top, 21, 2) << name;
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
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(d, i)),
                  win32::menuItemId(layout::kForm1, "dateis", i));
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(o, i)),
                  win32::menuItemId(layout::kForm1, "optionens", i));
    }
}

TEST_F(Form1Window, MenuItemsDispatchByIndexAndOtherIndexesDoNothing) {
    for (int index : {-1, 4, 7, -20}) {
        SCOPED_TRACE(index);
        menu("dateis", index);
        menu("optionens", index);
        EXPECT_FALSE(::IsWindowVisible(at("frame_start")));
        EXPECT_FALSE(::IsWindowVisible(at("Dateiauswahl")));
        EXPECT_EQ(textOf(at("lblStatus")), L"Status");
        EXPECT_EQ(::IsWindow(window->hwnd()), TRUE);
        EXPECT_TRUE(dialogs.shown.empty());
    }
    menu("optionens", 0);
    EXPECT_TRUE(::IsWindowVisible(at("frame_start")));
    menu("dateis", 2);  // save-location mode
    EXPECT_TRUE(::IsWindowVisible(at("Dateiauswahl")));
    EXPECT_TRUE(::IsWindowVisible(at("cmd_hier")));
    EXPECT_FALSE(::IsWindowVisible(at("File_file")));
    menu("dateis", 0);  // open mode
    EXPECT_FALSE(::IsWindowVisible(at("cmd_hier")));
    EXPECT_TRUE(::IsWindowVisible(at("File_file")));
    menu("optionens", 3);
    EXPECT_EQ(textOf(at("lblStatus")), L"kein Inhalt");
}

TEST_F(Form1Window, InfoOpensTheDialogOnceAndExitClosesBothWindows) {
    menu("info", 0);
    win32::Form2View* info = window->infoDialog().window();
    ASSERT_NE(info, nullptr);
    HWND dialog = info->hwnd();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(textOf(dialog), L"INFO");
    // A second "INFO" opens no second dialog.
    menu("info", 0);
    EXPECT_EQ(window->infoDialog().window()->hwnd(), dialog);

    dialogs.answers = {false};
    click(at("img_Exit"), {5, 5});
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_FALSE(::IsWindow(window->hwnd()));
    EXPECT_EQ(lastClosed, 1);
    // The settings were stored, and the save was offered.
    EXPECT_EQ(settings.writes.size(), 5u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].question);
}

TEST_F(Form1Window, ClosingWithAnOpenInfoDialogEndsOnlyWhenItCloses) {
    menu("info", 0);
    HWND dialog = window->infoDialog().window()->hwnd();
    dialogs.answers = {false};
    ::SendMessageW(window->hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(window->hwnd()));
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_EQ(lastClosed, 0);
    ::SendMessageW(window->infoDialog().window()->control("Command1"), BM_CLICK, 0, 0);
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(lastClosed, 1);
}

TEST_F(Form1Window, GenerateFillsTheListAndTheStatus) {
    tree.mkdirs("start/b/deep");
    tree.mkdirs("start/a");
    tree.mkdirs("start/C");
    ASSERT_TRUE(form->Dir1.setPath(tree.path("start")));
    window->sync();
    click(at("Command1"), {10, 10});
    const std::vector<std::string> expected = {tree.path("start/a"), tree.path("start/b"),
                                               tree.path("start/C"), tree.path("start/b/deep")};
    EXPECT_EQ(form->List1.items(), expected);
    EXPECT_EQ(::SendMessageW(at("List1"), LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(textOf(at("lblStatus")), L"Total: 4");
    EXPECT_EQ(form->Dir1.Path(), tree.path("start"));
}

TEST_F(Form1Window, AClickOnAnEntryCountsAndTheFocusDoesNot) {
    tree.mkdirs("here");
    form->List1.AddItem(tree.path("here"));
    form->List1.AddItem(tree.path("gone"));
    form->List1.AddItem("C:\\");
    window->sync();

    ::SetFocus(at("Command1"));
    ::SetFocus(at("List1"));
    testing::pumpMessages();
    EXPECT_EQ(textOf(at("lblnumber")), L"");
    EXPECT_EQ(textOf(at("lblStatus")), L"Status");

    clickRow("List1", 1);
    EXPECT_EQ(textOf(at("lblnumber")), L"1");
    EXPECT_EQ(textOf(at("lblStatus")), L"existiert nicht !");
    EXPECT_TRUE(::IsWindowVisible(at("img_pathnotvalid")));

    clickRow("List1", 0);
    EXPECT_EQ(textOf(at("lblnumber")), L"0");
    EXPECT_EQ(textOf(at("lblStatus")), L"ok.");
    EXPECT_FALSE(::IsWindowVisible(at("img_pathnotvalid")));

    // The arrow keys select as a click does.
    ::SendMessageW(at("List1"), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(textOf(at("lblnumber")), L"1");

    // "Eintrag löschen" deletes the entry whose index is shown.
    press("cmd_del");
    EXPECT_EQ(::SendMessageW(at("List1"), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(form->List1.List(1), "C:\\");
}

TEST_F(Form1Window, TheSaveImageWritesTheListFileByteForByte) {
    tree.mkdirs("out");
    form->lbl_file = tree.path("out/wegnetz.lst");
    form->List1.AddItem("C:\\Projekte\\Gehäuse");
    form->List1.AddItem("");
    form->List1.AddItem("  mit Leerzeichen ");
    window->sync();
    click(at("img_save"), {5, 5});
    EXPECT_EQ(tree.readFile("out/wegnetz.lst"),
              "C:\\Projekte\\Geh\xE4use\r\n\r\n  mit Leerzeichen \r\n");
    EXPECT_EQ(textOf(at("lblStatus")), L"file saved");
}

TEST_F(Form1Window, TypedEntryIsAppended) {
    press("cmd_einzel");
    EXPECT_TRUE(::IsWindowVisible(at("txt_einzelpfad")));
    EXPECT_TRUE(::IsWindowVisible(at("cmd_okeinzel")));
    ::SetWindowTextW(at("txt_einzelpfad"), L" D:\\Bibliothek & Teile ");
    press("cmd_okeinzel");
    EXPECT_FALSE(::IsWindowVisible(at("txt_einzelpfad")));
    ASSERT_EQ(form->List1.ListCount(), 1);
    EXPECT_EQ(form->List1.List(0), " D:\\Bibliothek & Teile ");
}

// The name of the control that has the focus.
std::string focusName(const win32::LayoutControls& controls) {
    const layout::Control* row = controls.rowOf(::GetFocus());
    return row ? row->name : "(none)";
}

TEST_F(Form1Window, TabFollowsTheTabIndexesPassingOverHiddenControls) {
    ::SetFocus(at("List1"));
    std::vector<std::string> visited;
    for (int i = 0; i < 7; ++i) {
        ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        visited.push_back(focusName(window->controls()));
    }
    const std::vector<std::string> expected = {
        "Command1", "cmd_startpos", "cmd_saveplace", "cmd_del", "Command2", "cmd_einzel", "List1"};
    EXPECT_EQ(visited, expected);
    // Shift+Tab goes back.
    ::SetFocus(at("cmd_del"));
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(focusName(window->controls()), "cmd_saveplace");

    // Both panels open: their controls take their places in the order.
    press("cmd_startpos");
    menu("dateis", DateisIndex::kOpen);
    ::SetFocus(at("cmd_startpos"));
    visited.clear();
    for (int i = 0; i < 6; ++i) {
        ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        visited.push_back(focusName(window->controls()));
    }
    const std::vector<std::string> withPanels = {"Drive_file", "Dir_file", "File_file",
                                                 "Drive1",     "Dir1",     "cmd_saveplace"};
    EXPECT_EQ(visited, withPanels);
}

TEST_F(Form1Window, OpeningAFolderInTheStartPanelMovesTheStartDirectory) {
    tree.mkdirs("lib/teile");
    ASSERT_TRUE(form->Dir1.setPath(tree.path("lib")));
    press("cmd_startpos");
    HWND dir = at("Dir1");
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
    press("cmd_okstartpos");
    EXPECT_EQ(textOf(at("lbl_suchstartpos")), wide(tree.path("lib/teile")));
    EXPECT_FALSE(::IsWindowVisible(at("frame_start")));
}

}  // namespace
}  // namespace wegnetz
