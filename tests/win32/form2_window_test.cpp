// The info dialog on Windows: its size, the slide-open animation to its laid-out width, the
// link handed to the shell, and OK.
#include "win32/form2_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/forms/about_texts.h"
#include "window_test_support.h"

namespace wegnetz {
namespace {

namespace ids = win32::form2_ids;
using testing::textOf;

TEST(Form2Window, OpensWithItsAnimationToTheLaidOutWidth) {
    win32::Form2Window info;
    info.load();
    ASSERT_NE(info.hwnd(), nullptr);
    EXPECT_EQ(textOf(info.hwnd()), L"INFO");
    EXPECT_TRUE(::IsWindowVisible(info.hwnd()));
    // The animation grew the window step by step from its narrowest.
    EXPECT_GT(info.animationSteps(), 10);
    const int laidOut = info.laidOutWidth();
    EXPECT_GE(info.Width(), laidOut);
    // Less than one step wider, plus the rounding to whole pixels.
    EXPECT_LT(info.Width(), laidOut + win32::Form2Window::kStepTwips + 15);
    const SIZE client = testing::clientSize(info.hwnd());
    EXPECT_GE(client.cx, 360);  // 5400 x 4245 twips
    EXPECT_EQ(client.cy, 283);

    EXPECT_EQ(textOf(info.control(ids::Label1)), L"wegnetz.lst Generator");
    EXPECT_EQ(textOf(info.control(ids::Command1)), L"OK");
    // The details keep their CR LF line ends, six lines.
    EXPECT_EQ(textOf(info.control(ids::Text1)), testing::wide(about::kDetails));
    const RECT link = testing::placeOf(info.control(ids::Label5));
    EXPECT_EQ(link.left, 56);
    EXPECT_EQ(link.top, 228);
}

TEST(Form2Window, TheLinkGoesToTheShellAndOkUnloads) {
    struct Call {
        std::string path;
        std::int32_t style;
        std::string operation;
    };
    std::vector<Call> calls;
    win32::Form2Window info;
    bool closed = false;
    info.setClosed([&] { closed = true; });
    // A shell that cannot open the address: the dialog stays as it was, with no message.
    info.setShell([&](const std::string& p, std::int32_t s, const std::string& o) {
        calls.push_back({p, s, o});
        return 32;
    });
    info.load();
    testing::click(info.control(ids::Label5), {3, 3});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, about::kHomePage);
    EXPECT_EQ(calls[0].style, 1);
    EXPECT_EQ(calls[0].operation, "open");
    EXPECT_NE(info.hwnd(), nullptr);
    EXPECT_FALSE(testing::openMessageBox());

    ::SendMessageW(info.control(ids::Command1), BM_CLICK, 0, 0);
    EXPECT_EQ(info.hwnd(), nullptr);
    EXPECT_TRUE(closed);
}

TEST(Form2Window, ShellExecTakesOnlyValuesAbove32AsSuccess) {
    win32::Form2Window info;
    std::int32_t value = 0;
    info.setShell([&](const std::string&, std::int32_t, const std::string&) { return value; });
    for (auto [v, ok] : std::vector<std::pair<std::int32_t, bool>>{
             {32, false}, {33, true}, {0, false}, {-5, false}, {42, true}}) {
        value = v;
        EXPECT_EQ(info.ShellExec("x", 1, "open"), ok) << v;
    }
}

}  // namespace
}  // namespace wegnetz
