// The main window on Windows: the real window, created in the test and sent real messages.
#include <windows.h>
// windows.h first: commctrl.h relies on its types.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "core/forms/layout.h"
#include "core/os/native_system.h"
#include "core/os/utf16_win32.h"
#include "support/fakes.h"
#include "support/status_texts.h"
#include "support/temp_tree.h"
#include "win32/dpi.h"
#include "win32/form1_view.h"
#include "win32/form2_view.h"
#include "win32/layout_controls.h"
#include "win32/list_views.h"
#include "win32/menu_bar.h"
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
        window = std::make_unique<win32::Form1View>(*form);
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
    std::unique_ptr<win32::Form1View> window;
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

TEST_F(Form1Window, EnterInTheEntryBoxIsOk) {
    press("cmd_einzel");
    HWND box = at("txt_einzelpfad");
    ::SetFocus(box);
    ::SetWindowTextW(box, L"P:\\Normteile");
    // As the keyboard sends it: the key press, then its character.
    testing::postKey(box, VK_RETURN);
    ::PostMessageW(box, WM_CHAR, L'\r', 1);
    testing::pumpMessages();
    ASSERT_EQ(form->List1.ListCount(), 1);
    EXPECT_EQ(form->List1.List(0), "P:\\Normteile");
    EXPECT_FALSE(::IsWindowVisible(box));
    EXPECT_FALSE(::IsWindowVisible(at("cmd_okeinzel")));
}

// After "Einzelnen Eintrag hinzufügen" the input takes the typing; after Enter the focus is back
// on the button and the keys work on, and the list shows the entry appended at its end.
TEST_F(Form1Window, TheKeysGoOnAfterASingleEntry) {
    for (int i = 0; i < 200; ++i) form->List1.AddItem("P:\\alt\\" + std::to_string(i));
    window->sync();
    HWND list = at("List1");
    auto lastShown = [&] {
        const auto n = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
        RECT row{}, client{};
        ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(n - 1),
                       reinterpret_cast<LPARAM>(&row));
        ::GetClientRect(list, &client);
        return row.top >= 0 && row.bottom <= client.bottom;
    };
    ASSERT_FALSE(lastShown());

    for (const bool byEnter : {true, false}) {
        ::SetFocus(at("cmd_einzel"));
        press("cmd_einzel");
        HWND box = at("txt_einzelpfad");
        EXPECT_EQ(::GetFocus(), box) << byEnter;
        ::SendMessageW(list, LB_SETTOPINDEX, 0, 0);
        if (byEnter) {
            ::SetWindowTextW(box, L"P:\\Normteile");
            testing::postKey(box, VK_RETURN);
            ::PostMessageW(box, WM_CHAR, L'\r', 1);
            testing::pumpMessages();
        } else {
            press("cmd_okeinzel");
        }
        EXPECT_FALSE(::IsWindowVisible(box));
        EXPECT_EQ(focusName(window->controls()), "cmd_einzel") << byEnter;
        EXPECT_TRUE(lastShown()) << byEnter;
        ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        EXPECT_EQ(focusName(window->controls()), "List1") << byEnter;
    }
    EXPECT_EQ(form->List1.ListCount(), 202);
    // Opened again, the text of the time before is selected: typing replaces it.
    press("cmd_einzel");
    DWORD from = 0, to = 0;
    ::SendMessageW(at("txt_einzelpfad"), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                   reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 12u);
}

// A panel that closes with the focus inside it hands the focus on, so that the keys go on.
TEST_F(Form1Window, APanelClosingUnderTheFocusHandsItOn) {
    tree.writeFile("listen/wegnetz.lst", "P:\\eins\r\n");
    ASSERT_TRUE(form->Dir_file.setPath(tree.path("listen")));
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* focus;
        std::function<void()> close;
        const char* expected;
    };
    const Case cases[] = {
        {"the file panel's X", [&] { menu("dateis", DateisIndex::kOpen); }, "Dir_file",
         [&] {
             click(at("lbl_X"), {3, 3});
         },
         "List1"},
        {"a list file read", [&] { menu("dateis", DateisIndex::kOpen); }, "File_file",
         [&] {
             ::PostMessageW(at("File_file"), WM_CHAR, L'W', 1);
             testing::pumpMessages();
         },
         "List1"},
        {"the save panel's speichern", [&] { press("cmd_saveplace"); }, "cmd_hier",
         [&] { press("cmd_hier"); }, "cmd_saveplace"},
        {"the start panel's ok", [&] { press("cmd_startpos"); }, "Dir1",
         [&] {
             ::SetFocus(at("cmd_okstartpos"));
             press("cmd_okstartpos");
         },
         "Command1"},
    };
    for (const Case& c : cases) {
        c.open();
        ::SetFocus(at(c.focus));
        ASSERT_EQ(focusName(window->controls()), c.focus) << c.what;
        c.close();
        testing::pumpMessages();
        EXPECT_EQ(focusName(window->controls()), c.expected) << c.what;
        // The keys go on from there.
        ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        EXPECT_NE(focusName(window->controls()), c.expected) << c.what;
        EXPECT_NE(focusName(window->controls()), "(none)") << c.what;
    }
    EXPECT_EQ(form->List1.items(), (std::vector<std::string>{"P:\\eins"}));
}

// The selected row of a list box, by the name the row shows (the folder's last name).
std::wstring selectedName(HWND list, const std::vector<std::wstring>& names) {
    const auto i = static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0));
    return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)]
                                                        : L"(none)";
}

// Letters that no folder on the way from the drive's root to `path` begins with, in either case,
// from the wanted ones first: only the folders a test makes below `path` answer them. The
// temporary folder lies where the system keeps it (C:\Users\...\AppData\Local\Temp, a build
// folder under Wine), and its folders are rows of the directory list too.
std::wstring lettersNoFolderAboveBeginsWith(const std::string& path, const std::wstring& wanted) {
    std::wstring taken;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) taken += static_cast<wchar_t>(std::towlower(path[start]));
        start = end + 1;
    }
    std::wstring free;
    for (const wchar_t c : wanted)
        if (taken.find(c) == std::wstring::npos) free += c;
    return free;
}

// A folder name of ASCII letters as the tree takes it.
std::string ascii(const std::wstring& name) { return {name.begin(), name.end()}; }

TEST_F(Form1Window, LettersTypedInADirectoryListSelectTheFolderWithoutOpeningIt) {
    // The roles of the letters a, b, g and x, played by others where a folder above takes one.
    const std::wstring free = lettersNoFolderAboveBeginsWith(tree.path("lib"), L"abgxqjkvwyz");
    ASSERT_GE(free.size(), 4u);
    const wchar_t a = free[0], b = free[1], g = free[2], x = free[3];
    const auto upper = [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); };
    const std::wstring alpha = upper(a) + std::wstring(L"lpha"), beta = b + std::wstring(L"eta"),
                       bravo = upper(b) + std::wstring(L"ravo"), gamma = g + std::wstring(L"amma");
    for (const std::wstring& d : {alpha, beta, bravo, gamma}) tree.mkdirs("lib/" + ascii(d));
    ASSERT_TRUE(form->Dir1.setPath(tree.path("lib")));
    press("cmd_startpos");
    HWND dir = at("Dir1");
    ::SetFocus(dir);
    // The rows: the open folders from the root down to lib, then lib's folders.
    std::vector<std::wstring> names;
    for (const auto& p : form->Dir1.Ancestors()) {
        const auto cut = p.find_last_of('\\');
        names.push_back(wide(cut + 1 == p.size() ? p : p.substr(cut + 1)));
    }
    std::vector<std::wstring> inLib = {alpha, beta, bravo, gamma};
    std::sort(inLib.begin(), inLib.end(), [](const std::wstring& l, const std::wstring& r) {
        return ::lstrcmpiW(l.c_str(), r.c_str()) < 0;
    });
    names.insert(names.end(), inLib.begin(), inLib.end());
    ASSERT_EQ(::SendMessageW(dir, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(names.size()));

    struct Key {
        wchar_t letter;
        std::wstring selected;
    };
    // Typed in quick succession: a repeated letter steps on, another letter starts afresh;
    // a letter no folder begins with leaves the selection.
    const Key keys[] = {{b, beta},         {upper(b), bravo}, {b, beta},
                        {upper(g), gamma}, {x, gamma},        {a, alpha}};
    for (const Key& k : keys) {
        ::PostMessageW(dir, WM_CHAR, k.letter, 1);
        testing::pumpMessages();
        EXPECT_EQ(selectedName(dir, names), k.selected) << static_cast<char>(k.letter);
    }
    // Selected, not opened: the list still shows lib, and Enter opens the folder.
    EXPECT_EQ(form->Dir1.Path(), tree.path("lib"));
    testing::postKey(dir, VK_RETURN);
    testing::pumpMessages();
    EXPECT_EQ(form->Dir1.Path(), tree.path("lib/" + ascii(alpha)));
}

TEST(TypeAhead, PrefixesTypedInQuickSuccessionAndAPauseStartsAgain) {
    const std::vector<std::wstring> names = {L"C:\\",   L"Bau",  L"Baugruppen",
                                             L"bolzen", L"Büro", L"Zeichnungen"};
    struct Step {
        wchar_t letter;
        DWORD time;
        int selected;  // before the letter
        int expected;
    };
    // Pause 1000 ms.
    const Step steps[] = {
        {L'b', 0, -1, 1},     // the first row beginning with b
        {L'a', 100, 1, 1},    // "ba" still fits the row selected
        {L'u', 200, 1, 1},    // "bau"
        {L'g', 300, 1, 2},    // "baug" moves on to Baugruppen
        {L'b', 2000, 2, 3},   // after a pause: b again, from the row after the selected one
        {L'b', 2100, 3, 4},   // the same letter steps on (Büro: ü is no u)
        {L'b', 2200, 4, 1},   // and round to the first row again
        {L'q', 2300, 1, -1},  // nothing begins with q
        {L'Z', 2400, 1, 5},   // nor with "q" or "bz": Z alone, in either case
        {L'c', 5000, 5, 0},   // the drive's row is a row like any other
    };
    win32::TypeAhead search;
    for (const Step& s : steps)
        EXPECT_EQ(search.typed(s.letter, s.time, names, s.selected, 1000), s.expected)
            << static_cast<char>(s.letter) << " at " << s.time;
    EXPECT_EQ(win32::TypeAhead{}.typed(L'a', 0, {}, -1, 1000), -1);
}

TEST_F(Form1Window, ALetterTypedInTheFileListPicksTheFileAndReadsIt) {
    tree.writeFile("listen/wegnetz.lst", "P:\\eins\r\nP:\\zwei\r\n");
    menu("dateis", DateisIndex::kOpen);
    ASSERT_TRUE(form->Dir_file.setPath(tree.path("listen")));
    form->File_file.setFileName(tree.path("listen"));
    window->sync();
    HWND files = at("File_file");
    ASSERT_EQ(::SendMessageW(files, LB_GETCOUNT, 0, 0), 1);
    ::SetFocus(files);
    ::PostMessageW(files, WM_CHAR, L'W', 1);
    testing::pumpMessages();
    EXPECT_EQ(::SendMessageW(files, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(form->List1.items(), (std::vector<std::string>{"P:\\eins", "P:\\zwei"}));
}

TEST_F(Form1Window, ADriveListReadsTheDrivesAgainWhenItDropsDown) {
    press("cmd_startpos");
    HWND drives = at("Drive1");
    os.injectDrives({tree.root().substr(0, 3)});
    window->sync();
    ASSERT_EQ(::SendMessageW(drives, CB_GETCOUNT, 0, 0), 1);
    // A drive mapped while the program runs.
    os.injectDrives({tree.root().substr(0, 3), "Y:\\"});
    ::SendMessageW(drives, CB_SHOWDROPDOWN, TRUE, 0);
    testing::pumpMessages();
    EXPECT_EQ(::SendMessageW(drives, CB_GETCOUNT, 0, 0), 2);
    ::SendMessageW(drives, CB_SHOWDROPDOWN, FALSE, 0);
    testing::pumpMessages();
}

TEST_F(Form1Window, InfoWhileTheDialogIsOpenActivatesIt) {
    menu("info", 0);
    HWND dialog = window->infoDialog().window()->hwnd();
    // Behind the main window, and minimised (as "show the desktop" does to every window).
    for (const bool minimised : {false, true}) {
        if (minimised) ::ShowWindow(dialog, SW_MINIMIZE);
        ::SetActiveWindow(window->hwnd());
        testing::pumpMessages();
        ASSERT_EQ(::GetActiveWindow(), window->hwnd());
        menu("info", 0);
        testing::pumpMessages();
        EXPECT_EQ(window->infoDialog().window()->hwnd(), dialog);
        EXPECT_FALSE(::IsIconic(dialog)) << minimised;
        EXPECT_EQ(::GetActiveWindow(), dialog) << minimised;
        EXPECT_EQ(::GetForegroundWindow(), dialog) << minimised;
    }
}

// The rectangle a system would suggest for a window whose client area is laid out at `dpi`,
// at `left`, `top`.
RECT suggested(const layout::Window& w, DWORD style, bool menu, UINT dpi, int left, int top) {
    RECT r{0, 0, win32::px(w.clientWidth, dpi), win32::px(w.clientHeight, dpi)};
    ::AdjustWindowRectExForDpi(&r, style, menu, 0, dpi);
    ::OffsetRect(&r, left - r.left, top - r.top);
    return r;
}

TEST_F(Form1Window, ADpiChangeTakesTheSuggestedPlaceAndRescalesBothWindows) {
    menu("info", 0);
    HWND dialog = window->infoDialog().window()->hwnd();
    struct Case {
        HWND hwnd;
        const layout::Window& layout;
        DWORD style;
        bool menu;
        const char* control;
    };
    const Case cases[] = {
        {window->hwnd(), layout::kForm1, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
         true, "lblStatus"},
        {dialog, layout::kForm2, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, false, "Command1"},
    };
    for (const Case& c : cases) {
        const RECT want = suggested(c.layout, c.style, c.menu, 144, 40, 30);
        ::SendMessageW(c.hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144),
                       reinterpret_cast<LPARAM>(&want));
        RECT got{};
        ::GetWindowRect(c.hwnd, &got);
        EXPECT_EQ(got.left, want.left) << c.control;
        EXPECT_EQ(got.top, want.top) << c.control;
        EXPECT_EQ(got.right, want.right) << c.control;
        EXPECT_GE(got.bottom, want.bottom) << c.control;  // grown only where the menu wraps
        const SIZE client = testing::clientSize(c.hwnd);
        EXPECT_EQ(client.cx, win32::px(c.layout.clientWidth, 144)) << c.control;
        EXPECT_GE(client.cy, win32::px(c.layout.clientHeight, 144)) << c.control;
        // The controls at 1.5 times their 96-DPI place.
        const layout::Control& row = *c.layout.find(c.control);
        HWND h =
            c.hwnd == dialog ? window->infoDialog().window()->control(c.control) : at(c.control);
        const RECT r = placeOf(h);
        EXPECT_EQ(r.left, win32::px(row.left, 144)) << c.control;
        EXPECT_EQ(r.right - r.left, win32::px(row.width, 144)) << c.control;
    }
}

TEST_F(Form1Window, TheProgramsOwnStatusTextsFitTheStatusLine) {
    HWND status = at("lblStatus");
    // Measured in the layout's font only: a stand-in is wider.
    HDC dc = ::GetDC(status);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(status, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    ::SelectObject(dc, old);
    ::ReleaseDC(status, dc);
    if (std::wstring(face) != L"MS Sans Serif")
        GTEST_SKIP() << "the font MS Sans Serif is not installed (fonts-wine)";
    RECT client{};
    ::GetClientRect(status, &client);
    for (const char* text : testing::kOwnStatusTexts) {
        form->lblStatus = text;
        window->sync();
        EXPECT_FALSE(window->controls().textCut(status, wide(text))) << text;
        EXPECT_EQ(tooltipOf(window->hwnd(), status), L"") << text;
    }
}

TEST_F(Form1Window, TheStatusLineShowsItsWholeTextAsTooltipOnlyWhereItIsCut) {
    struct Case {
        const char* status;
        bool cut;
    };
    const Case cases[] = {{"ok.", false},
                          {"Total: 32767", false},
                          {"Laufwerk nicht verfügbar ! (und noch ein langer Zusatz)", true}};
    for (const Case& c : cases) {
        form->lblStatus = c.status;
        window->sync();
        EXPECT_EQ(textOf(at("lblStatus")), wide(c.status));
        EXPECT_EQ(tooltipOf(window->hwnd(), at("lblStatus")), c.cut ? wide(c.status) : L"")
            << c.status;
    }
}

// A text too long for its label gives way with an ellipsis, in the middle where it is a path,
// and shows whole as the tooltip.
TEST_F(Form1Window, LongTextsEndInAnEllipsisPathsLoseTheirMiddleAndShowWholeAsTooltip) {
    const std::string longPath =
        "P:\\Konstruktion\\Bibliotheken\\Normteile\\DIN\\Schrauben\\Zylinderschrauben\\"
        "Innensechskant\\Stahl verzinkt\\ISO 4762 M8";
    struct Case {
        const char* control;
        std::string Form1::*text;
        LONG ellipsis;
    };
    const Case cases[] = {
        {"lblStatus", &Form1::lblStatus, SS_ENDELLIPSIS},
        {"lbl_suchstartpos", &Form1::lbl_suchstartpos, SS_PATHELLIPSIS},
        {"lbl_file", &Form1::lbl_file, SS_PATHELLIPSIS},
    };
    for (const Case& c : cases) {
        HWND h = at(c.control);
        EXPECT_EQ(::GetWindowLongW(h, GWL_STYLE) & SS_ELLIPSISMASK, c.ellipsis) << c.control;
        (*form).*c.text = longPath;
        window->sync();
        EXPECT_EQ(textOf(h), wide(longPath)) << c.control;
        EXPECT_EQ(tooltipOf(window->hwnd(), h), wide(longPath)) << c.control;
    }
    form->lbl_suchstartpos = "P:\\Teile";
    window->sync();
    EXPECT_EQ(tooltipOf(window->hwnd(), at("lbl_suchstartpos")), L"") << "it fits";
}

// The pointer on an entry too long for its row shows the whole entry; on one that fits, none.
TEST_F(Form1Window, AnEntryCutByItsRowShowsWholeAsTooltipUnderThePointer) {
    const std::string longEntry =
        "P:\\Konstruktion\\Bibliotheken\\Normteile\\DIN\\Schrauben\\Zylinderschrauben\\"
        "Innensechskant\\Stahl verzinkt\\Festigkeitsklasse 8.8\\ISO 4762 M8 x 40";
    form->List1.AddItem(longEntry);
    form->List1.AddItem("P:\\kurz");
    window->sync();
    HWND list = at("List1");
    auto pointAt = [&](int row) {
        RECT r{};
        ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&r));
        ::SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2));
        return tooltipOf(window->hwnd(), list);
    };
    EXPECT_EQ(pointAt(0), wide(longEntry));
    EXPECT_EQ(pointAt(1), L"");
    EXPECT_EQ(pointAt(0), wide(longEntry));
}

// A temporary folder on another drive than the tree's: under Wine the Linux /tmp, which is
// Z:\tmp (drive letters of its own, as `subst` makes them, are not files under Wine). Removed
// with the object; empty where there is no such drive.
class OtherDriveFolder {
  public:
    explicit OtherDriveFolder(const std::string& treeRoot) {
        for (const char* base : {"Z:\\tmp", "C:\\windows\\temp"}) {
            if (std::string(base).substr(0, 2) == treeRoot.substr(0, 2)) continue;
            const DWORD a = ::GetFileAttributesW(wide(base).c_str());
            if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) continue;
            const std::string path = std::string(base) + "\\wegnetz-window-test-" +
                                     std::to_string(::GetCurrentProcessId());
            if (::CreateDirectoryW(wide(path).c_str(), nullptr)) {
                root_ = path;
                break;
            }
        }
    }
    ~OtherDriveFolder() {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(std::filesystem::path(wide(root_)), ignored);
    }
    OtherDriveFolder(const OtherDriveFolder&) = delete;
    OtherDriveFolder& operator=(const OtherDriveFolder&) = delete;
    const std::string& root() const { return root_; }
    void mkdirs(const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(wide(root_ + "\\" + relative)));
    }

  private:
    std::string root_;
};

TEST_F(Form1Window, AWalkLeavesTheFolderADriveRemembers) {
    tree.mkdirs("start/a");
    OtherDriveFolder other(tree.root());
    if (other.root().empty()) GTEST_SKIP() << "no second drive with a temporary folder";
    other.mkdirs("shown");
    other.mkdirs("lib\\teile\\tief");
    const std::string drive = other.root().substr(0, 2);
    os.injectDrives({tree.root().substr(0, 3), drive + "\\"});
    press("cmd_startpos");
    // The user shows a folder on the second drive, then the start folder on the first.
    ASSERT_TRUE(form->Dir1.setPath(other.root() + "\\shown"));
    ASSERT_TRUE(form->Dir1.setPath(tree.path("start")));
    form->List1.AddItem(other.root() + "\\lib");
    window->sync();
    click(at("Command1"), {10, 10});
    ASSERT_EQ(form->List1.ListCount(), 4);  // lib, a, teile, tief
    EXPECT_EQ(form->List1.List(3), other.root() + "\\lib\\teile\\tief");

    // Picking the second drive in the start panel's drive list shows the user's folder there.
    HWND drives = at("Drive1");
    const std::wstring text = wide(drive);
    const auto index = ::SendMessageW(drives, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(index, 0);
    ::SendMessageW(drives, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(::GetParent(drives), WM_COMMAND,
                   MAKEWPARAM(::GetDlgCtrlID(drives), CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(drives));
    EXPECT_EQ(form->Dir1.Path(), other.root() + "\\shown");
    // The list shows it too: its row is the selected one, below the folders of its path.
    HWND dir = at("Dir1");
    const auto rows = ::SendMessageW(dir, LB_GETCOUNT, 0, 0);
    EXPECT_GE(rows, 3);
    EXPECT_EQ(::SendMessageW(dir, LB_GETCURSEL, 0, 0), rows - 1);
}

}  // namespace
}  // namespace wegnetz
