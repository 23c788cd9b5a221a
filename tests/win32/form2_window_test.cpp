// The info dialog on Windows: built from the layout table, its slide-open animation (the core's
// Form2) to its laid-out width, the link handed to the shell, OK and the close box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/forms/about_texts.h"
#include "core/forms/layout.h"
#include "win32/form2_view.h"
#include "win32/layout_controls.h"
#include "window_test_support.h"

namespace wegnetz {
namespace {

using testing::textOf;

int pixels(int twips) { return (twips + 7) / 15; }

TEST(Form2View, OpensWithItsAnimationToTheLaidOutWidth) {
    win32::InfoDialog info;
    std::vector<int> widths;
    info.form.setPause([&](unsigned ms) {
        EXPECT_EQ(ms, 1u);
        widths.push_back(info.window()->Width());
    });
    info.form.Show();
    win32::Form2View* view = info.window();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(textOf(view->hwnd()), L"INFO");
    EXPECT_TRUE(::IsWindowVisible(view->hwnd()));
    // The animation grew the window step by step from its narrowest, and ends at least as wide
    // as laid out, less than one step wider (plus the rounding to whole pixels).
    ASSERT_GT(widths.size(), 10u);
    EXPECT_LT(widths.front(), widths.back() / 2);
    EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()));
    const int laidOut = view->laidOutWidth();
    EXPECT_GE(view->Width(), laidOut);
    EXPECT_LT(view->Width(), laidOut + Form2::kStepTwips + 15);
    const SIZE client = testing::clientSize(view->hwnd());
    EXPECT_GE(client.cx, 360);  // 5400 x 4245 twips
    EXPECT_EQ(client.cy, 283);

    // A second Show while open loads nothing and runs no animation.
    widths.clear();
    HWND first = view->hwnd();
    info.form.Show();
    EXPECT_TRUE(widths.empty());
    EXPECT_EQ(info.window()->hwnd(), first);
}

TEST(Form2View, EveryRowOfTheLayoutIsAControlOfItsIdAtItsPlace) {
    win32::InfoDialog info;
    info.form.setPause([](unsigned) {});
    info.form.Show();
    win32::Form2View* view = info.window();
    ASSERT_NE(view, nullptr);
    for (const layout::Control& c : layout::kForm2.controls) {
        HWND h = view->control(c.name);
        EXPECT_EQ(::GetDlgCtrlID(h), win32::controlId(layout::kForm2, c.name)) << c.name;
        EXPECT_EQ(::GetParent(h), view->hwnd()) << c.name;
        const RECT r = testing::placeOf(h);
        EXPECT_EQ(r.left, pixels(c.left)) << c.name;
        EXPECT_EQ(r.top, pixels(c.top)) << c.name;
        EXPECT_EQ(r.right - r.left, pixels(c.width)) << c.name;
        EXPECT_EQ(r.bottom - r.top, pixels(c.height)) << c.name;
        if (c.kind != layout::Kind::PictureBox) {
            EXPECT_EQ(textOf(h), testing::wide(c.caption)) << c.name;
        }
    }
    // Some in plain figures: the title, the link, the details with their CR LF line ends.
    EXPECT_EQ(textOf(view->control("Label1")), L"wegnetz.lst Generator");
    EXPECT_EQ(textOf(view->control("Command1")), L"OK");
    EXPECT_EQ(textOf(view->control("Text1")), testing::wide(about::kDetails));
    const RECT link = testing::placeOf(view->control("Label5"));
    EXPECT_EQ(link.left, 56);
    EXPECT_EQ(link.top, 228);
}

// A transparent label covers only its text: the title's box reaches into the line below it,
// whose first line would otherwise be hidden.
TEST(Form2View, TransparentLabelsCoverOnlyTheirText) {
    win32::InfoDialog info;
    info.form.setPause([](unsigned) {});
    info.form.Show();
    win32::Form2View* view = info.window();
    ASSERT_NE(view, nullptr);
    auto covered = [&](const char* name) {
        HWND h = view->control(name);
        RECT r{};
        EXPECT_EQ(::GetWindowRgnBox(h, &r), SIMPLEREGION) << name;
        const RECT place = testing::placeOf(h);
        ::OffsetRect(&r, place.left, place.top);
        EXPECT_LT(r.top, r.bottom) << name;
        return r;
    };
    const RECT title = covered("Label1"), subtitle = covered("Label2");
    RECT both{};
    EXPECT_FALSE(::IntersectRect(&both, &title, &subtitle));
    // The boxes of the two rows do overlap, so the test shows what it claims.
    const RECT titleBox = testing::placeOf(view->control("Label1"));
    const RECT subtitleBox = testing::placeOf(view->control("Label2"));
    EXPECT_TRUE(::IntersectRect(&both, &titleBox, &subtitleBox));
}

TEST(Form2View, TheLinkGoesToTheShellAndOkUnloads) {
    struct Call {
        std::string path;
        std::int32_t style;
        std::string operation;
    };
    std::vector<Call> calls;
    win32::InfoDialog info;
    int closed = 0;
    info.setClosed([&] { ++closed; });
    info.form.setPause([](unsigned) {});
    // A shell that cannot open the address: the dialog stays as it was, with no message.
    info.form.setShell([&](const std::string& p, std::int32_t s, const std::string& o) {
        calls.push_back({p, s, o});
        return 32;
    });
    info.form.Show();
    testing::click(info.window()->control("Label5"), {3, 3});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, about::kHomePage);
    EXPECT_EQ(calls[0].style, 1);
    EXPECT_EQ(calls[0].operation, "open");
    EXPECT_NE(info.window(), nullptr);
    EXPECT_FALSE(testing::openMessageBox());

    ::SendMessageW(info.window()->control("Command1"), BM_CLICK, 0, 0);
    EXPECT_EQ(info.window(), nullptr);
    EXPECT_FALSE(info.form.loaded());
    EXPECT_EQ(closed, 1);

    // Loaded again, and closed by its close box this time.
    info.form.Show();
    ASSERT_NE(info.window(), nullptr);
    EXPECT_TRUE(info.form.loaded());
    ::SendMessageW(info.window()->hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(info.window(), nullptr);
    EXPECT_FALSE(info.form.loaded());
    EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace wegnetz
