// What both windows built from the layout table do alike: each control shows the colours its
// row gives, and the pointer over a control is the one its row names.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "core/forms/form1.h"
#include "core/forms/layout.h"
#include "core/os/native_system.h"
#include "support/fakes.h"
#include "support/temp_tree.h"
#include "win32/form1_view.h"
#include "win32/form2_view.h"
#include "win32/pictures.h"
#include "window_test_support.h"

namespace wegnetz {
namespace {

// One of the windows, open, with the controls found by the names of its layout.
struct OpenWindow {
    // Virtual because the cases hand windows out as unique_ptr<OpenWindow>, so the derived members
    // are destroyed through this base.
    virtual ~OpenWindow() = default;
    virtual HWND hwnd() const = 0;
    virtual HWND control(const char* name) const = 0;
};

// Members are destroyed in reverse order of declaration: the view goes before the form it was
// built on, and the form before the system, dialogs and settings it was given.
struct MainWindow : OpenWindow {
    MainWindow() {
        os.injectDrives({tree.root()});
        form = std::make_unique<Form1>(os, dialogs, settings);
        view = std::make_unique<win32::Form1View>(*form);
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failure is
        // recorded here and construction goes on.
        EXPECT_TRUE(view->create());
        view->show();
        testing::pumpMessages();
    }
    HWND hwnd() const override { return view->hwnd(); }
    HWND control(const char* name) const override { return view->control(name); }

    testing::TempTree tree;
    NativeSystem os;
    testing::FakeDialogs dialogs;
    testing::MemorySettings settings;
    std::unique_ptr<Form1> form;
    std::unique_ptr<win32::Form1View> view;
};

struct InfoWindow : OpenWindow {
    InfoWindow() {
        // Set before Show, which runs the opening animation and calls this pause; an empty one
        // lets the steps run without waiting.
        info.form.setPause([](unsigned) {});
        info.form.Show();
        testing::pumpMessages();
    }
    // Null when no dialog is open, which lets a test stop at its ASSERT_NE before control(), which
    // has no such check.
    HWND hwnd() const override { return info.window() ? info.window()->hwnd() : nullptr; }
    HWND control(const char* name) const override { return info.window()->control(name); }

    win32::InfoDialog info;
};

// The layout and the opener must belong to the same window, since the tests look up the layout's
// names in the window that was opened.
struct WindowCase {
    const char* name;
    const layout::Window* layout;
    // A function, so that no window is created when the cases are registered and each test opens
    // its own.
    std::function<std::unique_ptr<OpenWindow>()> open;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class LayoutWindow : public ::testing::TestWithParam<WindowCase> {};

// Packs as 0x00BBGGRR: red 255, green 128, blue 0 gives 0x000080FF.
COLORREF rgb(const layout::Colour& c) {
    return RGB(static_cast<BYTE>(c.red), static_cast<BYTE>(c.green), static_cast<BYTE>(c.blue));
}

TEST_P(LayoutWindow, EachLabelAndPictureShowsTheColoursOfItsRow) {
    const auto window = GetParam().open();
    ASSERT_NE(window->hwnd(), nullptr);
    HDC dc = ::CreateCompatibleDC(nullptr);
    int checked = 0;
    for (const layout::Control& c : GetParam().layout->controls) {
        const bool painted = c.kind == layout::Kind::Label || c.kind == layout::Kind::Image ||
                             c.kind == layout::Kind::PictureBox;
        if (!painted || (!c.foreground.given() && !c.background.given())) continue;
        // Counted so that a table without matching rows fails below instead of passing with
        // nothing compared.
        ++checked;
        ::SetTextColor(dc, RGB(1, 2, 3));
        ::SetBkColor(dc, RGB(1, 2, 3));
        // As the control asks its window, whether it stands on a panel or on the window.
        const LRESULT brush =
            ::SendMessageW(window->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(window->control(c.name)));
        EXPECT_NE(brush, 0) << c.name;
        // The device context was preset to RGB(1, 2, 3) for this row, so a colour left over from
        // the row before cannot pass.
        if (c.foreground.given()) {
            EXPECT_EQ(::GetTextColor(dc), rgb(c.foreground)) << c.name;
        }
        if (c.background.given() && !c.transparent) {
            EXPECT_EQ(::GetBkColor(dc), rgb(c.background)) << c.name;
        }
    }
    ::DeleteDC(dc);
    EXPECT_GT(checked, 0);
}

TEST_P(LayoutWindow, ThePointerOverAControlIsTheOneItsRowNames) {
    const auto window = GetParam().open();
    ASSERT_NE(window->hwnd(), nullptr);
    int checked = 0;
    for (const layout::Control& c : GetParam().layout->controls) {
        if (c.pointer == layout::Pointer::Default) continue;
        ++checked;
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        // WM_SETCURSOR carries the control under the pointer in wParam, the hit-test code and
        // mouse message in lParam.
        const LRESULT set = ::SendMessageW(window->hwnd(), WM_SETCURSOR,
                                           reinterpret_cast<WPARAM>(window->control(c.name)),
                                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(set, TRUE) << c.name;
        // Default was skipped above, so whatever is not SaveHand counts as Exit; a further pointer
        // kind would need its own case here.
        const auto which =
            c.pointer == layout::Pointer::SaveHand ? win32::Pointer::Save : win32::Pointer::Exit;
        // Compares handles, and the arrow set beforehand keeps the previous row's cursor from
        // passing.
        EXPECT_EQ(::GetCursor(), win32::pointer(which)) << c.name;
    }
    EXPECT_GT(checked, 0);
}

// The last lambda makes the case name the test's suffix, as in
// Windows/LayoutWindow.ThePointerOverAControlIsTheOneItsRowNames/InfoDialog, so names must be
// unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutWindow,
    ::testing::Values(
        WindowCase{"MainWindow", &layout::kForm1,
                   [] { return std::unique_ptr<OpenWindow>(std::make_unique<MainWindow>()); }},
        WindowCase{"InfoDialog", &layout::kForm2,
                   [] { return std::unique_ptr<OpenWindow>(std::make_unique<InfoWindow>()); }}),
    [](const ::testing::TestParamInfo<WindowCase>& p) { return p.param.name; });

}  // namespace
}  // namespace wegnetz
