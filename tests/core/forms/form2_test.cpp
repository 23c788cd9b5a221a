// The info dialog without a window toolkit: loading and unloading, the slide-open animation
// over a window system of its own, and the shell's rule for the link.
#include "core/forms/form2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/forms/about_texts.h"

namespace wegnetz {
namespace {

constexpr int kLaidOutClientPx = 360;  // 5400 twips

// A window system as the animation sees it: it rounds each width to whole pixels, keeps the
// window between a minimum and a maximum, and adds borders of its own.
class FakeWindow : public Form2Window {
  public:
    // Starts at the laid-out width, borders included: a frame of 8 gives 368 pixels, or 5520
    // twips.
    FakeWindow(int framePx, int minimumPx, int maximumPx)
        : framePx_(framePx),
          minimumPx_(minimumPx),
          maximumPx_(maximumPx),
          outerPx_(kLaidOutClientPx + framePx) {}
    int Width() const override { return outerPx_ * 15; }
    // Takes a width as a request only. With a minimum of 112, a request for 0 leaves the window
    // 112 pixels wide, and Width() then answers 1680.
    void setWidth(int twips) override {
        sets.push_back(twips);
        // Must come before the change below, so that reads[i] is the width from which sets[i] was
        // worked out.
        reads.push_back(Width());
        outerPx_ = std::clamp(static_cast<int>(std::lround(twips / 15.0)), minimumPx_, maximumPx_);
    }
    // Keeps how many widths had been set by then, which places Show in the order of the sets.
    void Show() override { shownAtSet = sets.size(); }
    void Refresh() override { ++refreshes; }
    int laidOut() const { return (kLaidOutClientPx + framePx_) * 15; }

    std::vector<int> sets;
    std::vector<int> reads;  // the width read just before each set
    std::size_t shownAtSet = 0;
    int refreshes = 0;

  private:
    int framePx_, minimumPx_, maximumPx_, outerPx_;
};

// Makes a new window on each load and records what the dialog asked of it.
class FakeHost : public Form2Host {
  public:
    // Copied into each window as it is loaded, so a test sets them before it calls Show.
    int framePx = 0, minimumPx = 112, maximumPx = 10000;
    // The pointers keep each window at its address while the vector grows, as loadWindow has
    // handed out a reference to it. Unloaded windows stay here too, so tests can still look at
    // them.
    std::vector<std::unique_ptr<FakeWindow>> windows;
    int activations = 0;
    int unloads = 0;

    Form2Window& loadWindow() override {
        windows.push_back(std::make_unique<FakeWindow>(framePx, minimumPx, maximumPx));
        return *windows.back();
    }
    void activateWindow() override { ++activations; }
    void unloadWindow() override { ++unloads; }
};

// The form with its surroundings recorded. The form comes last because it is built from the host
// and from callbacks that use the members above it. Those callbacks hold this, so a Dialog must
// stay where it was made.
struct Dialog {
    FakeHost host;
    std::vector<unsigned> pauses;
    std::vector<std::string> shellCalls;
    // Above 32, so the shell succeeds unless a test sets another answer.
    std::int32_t shellAnswer = 42;
    Form2 form{host,
               [this](const std::string& p, std::int32_t s, const std::string& o) {
                   shellCalls.push_back(p + "|" + std::to_string(s) + "|" + o);
                   return shellAnswer;
               },
               [this](unsigned ms) { pauses.push_back(ms); }};
};

struct WindowSystem {
    const char* name;
    int framePx, minimumPx;
};

class Animation : public ::testing::TestWithParam<WindowSystem> {};

TEST_P(Animation, StartsAtTheMinimumAddsTheStepToTheWidthReadBackAndStopsWhenWideEnough) {
    Dialog d;
    d.host.framePx = GetParam().framePx;
    d.host.minimumPx = GetParam().minimumPx;
    d.form.Show();
    ASSERT_EQ(d.host.windows.size(), 1u);
    const FakeWindow& w = *d.host.windows[0];

    // The opening set and at least two steps, so the loop below has steps to compare.
    ASSERT_GT(w.sets.size(), 2u);
    // Zero lies below every minimum used here, so the window system itself picks the narrowest
    // width.
    EXPECT_EQ(w.sets.front(), 0);
    EXPECT_EQ(w.shownAtSet, 1u) << "shown at its narrowest, before the first step";
    EXPECT_EQ(w.sets[1], GetParam().minimumPx * 15 + Form2::kStepTwips);
    // Ties each step to the width read back. A sum kept by the dialog itself would go wrong once
    // the system rounds a width or holds it at the minimum.
    for (std::size_t i = 1; i < w.sets.size(); ++i)
        EXPECT_EQ(w.sets[i], w.reads[i] + Form2::kStepTwips) << "step " << i;
    EXPECT_GE(w.Width(), w.laidOut());
    // The last step began below the laid-out width, so it can pass it by less than one step, plus
    // rounding, for which one pixel of 15 twips is allowed.
    EXPECT_LT(w.Width(), w.laidOut() + Form2::kStepTwips + 15);
    EXPECT_LT(w.reads.back(), w.laidOut()) << "stops at the first width wide enough";
    // Every step repaints and pauses a millisecond.
    EXPECT_EQ(static_cast<std::size_t>(w.refreshes), w.sets.size() - 1);
    // One less than the sets, because the opening set to zero is followed by neither a repaint nor
    // a pause.
    EXPECT_EQ(d.pauses, std::vector<unsigned>(w.sets.size() - 1, 1u));
}

// In twips the rows grow from 1680 to 5400, from 2040 to 5520 and from 1815 to 5445.
INSTANTIATE_TEST_SUITE_P(Form2, Animation,
                         ::testing::Values(WindowSystem{"NoBorders", 0, 112},
                                           WindowSystem{"BordersAndAWiderMinimum", 8, 136},
                                           WindowSystem{"MinimumPastAPixelBoundary", 3, 121}),
                         [](const ::testing::TestParamInfo<WindowSystem>& row) {
                             return std::string(row.param.name);
                         });

// The window sticks at 3000 twips while 5400 are wanted, so a loop that waited only for the
// laid-out width would never return. The dialog has to notice that a step no longer widens the
// window, and it stays loaded at the width it got.
TEST(Form2, AWindowThatCannotGrowEndsTheAnimation) {
    Dialog d;
    d.host.maximumPx = 200;  // never reaches the laid-out width
    d.form.Show();
    const FakeWindow& w = *d.host.windows[0];
    EXPECT_EQ(w.Width(), 200 * 15);
    EXPECT_LT(w.sets.size(), 100u);
    EXPECT_TRUE(d.form.loaded());
}

// A second Show brings the open window forward through activateWindow; the unchanged count of sets
// shows that its width was left alone.
TEST(Form2, InfoWhileOpenLoadsNothingAndRunsNoAnimation) {
    Dialog d;
    d.form.Show();
    const std::size_t sets = d.host.windows[0]->sets.size();
    d.form.Show();
    EXPECT_EQ(d.host.windows.size(), 1u);
    EXPECT_EQ(d.host.windows[0]->sets.size(), sets);
    EXPECT_EQ(d.host.activations, 1);
    EXPECT_TRUE(d.form.loaded());
}

TEST(Form2, OkUnloadsAndTheNextInfoLoadsAgainWithTheAnimation) {
    Dialog d;
    d.form.Show();
    d.form.Command1_Click();
    EXPECT_FALSE(d.form.loaded());
    EXPECT_EQ(d.host.unloads, 1);
    // Unloading what is not loaded asks nothing of the windows.
    d.form.Command1_Click();
    d.form.Unload();
    EXPECT_EQ(d.host.unloads, 1);

    d.form.Show();
    // Asserted before windows[1] is used. The first window is still in the list, so the second
    // load makes two.
    ASSERT_EQ(d.host.windows.size(), 2u);
    EXPECT_EQ(d.host.windows[1]->sets.front(), 0);
    EXPECT_GE(d.host.windows[1]->Width(), d.host.windows[1]->laidOut());
    EXPECT_EQ(d.host.activations, 0);
}

// Form_Unload reports a window that is already closing, so the form only forgets it and does not
// call unloadWindow. A later Unload then finds nothing loaded, and the next Show makes a new
// window.
TEST(Form2, TheCloseBoxUnloadsWithoutEndingTheWindowAgain) {
    Dialog d;
    d.form.Show();
    d.form.Form_Unload();
    EXPECT_FALSE(d.form.loaded());
    d.form.Unload();  // the main window's exit commands after the close box
    EXPECT_EQ(d.host.unloads, 0);
    d.form.Show();
    EXPECT_EQ(d.host.windows.size(), 2u);
}

struct ShellCase {
    const char* name;
    std::int32_t value;
    bool success;
};

class ShellExecRule : public ::testing::TestWithParam<ShellCase> {};

TEST_P(ShellExecRule, SucceedsAboveThirtyTwoAndPassesItsArguments) {
    Dialog d;
    d.shellAnswer = GetParam().value;
    EXPECT_EQ(d.form.ShellExec("https://example.org/x", 1, "open"), GetParam().success);
    EXPECT_EQ(d.shellCalls, std::vector<std::string>{"https://example.org/x|1|open"});
}

// 32 and 33 lie on either side of the limit. The negative value needs a signed comparison: taken
// as unsigned, -5 would be far above 32 and count as success.
INSTANTIATE_TEST_SUITE_P(
    Form2, ShellExecRule,
    ::testing::Values(ShellCase{"FileNotFound", 2, false}, ShellCase{"ThirtyTwo", 32, false},
                      ShellCase{"ThirtyThree", 33, true}, ShellCase{"Negative", -5, false}),
    [](const ::testing::TestParamInfo<ShellCase>& row) { return std::string(row.param.name); });

TEST(Form2, TheLinkOpensTheHomePageAndAFailureChangesNothing) {
    Dialog d;
    d.form.Show();
    d.shellAnswer = 2;
    // A copy, not a reference, so that the comparison after the click can show a change.
    const std::vector<int> sets = d.host.windows[0]->sets;
    d.form.Label5_Click();
    EXPECT_EQ(d.shellCalls, std::vector<std::string>{std::string(about::kHomePage) + "|1|open"});
    EXPECT_TRUE(d.form.loaded());
    EXPECT_EQ(d.host.windows[0]->sets, sets);
    EXPECT_EQ(d.host.unloads, 0);
}

// Without a Windows shell nothing opens, and the rule reports it rather than a success.
TEST(Form2, TheSystemShellReportsFailureWhereThereIsNone) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has a shell: opening an address there would start a browser";
#else
    // Built without callbacks, unlike Dialog, so the call goes to the form's own default shell.
    FakeHost host;
    Form2 form(host);
    EXPECT_FALSE(form.ShellExec(about::kHomePage, 1, "open"));
#endif
}

}  // namespace
}  // namespace wegnetz
