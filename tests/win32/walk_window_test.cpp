// The list generation in the Windows window, on a slow stand-in for a network drive: the
// thread keeps taking its messages during the walk (a timer fires), the progress dialog shows
// and cancels, closing the window cancels, and input made meanwhile is dropped, not done
// afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "core/forms/walk_progress.h"
#include "core/os/native_system.h"
#include "support/fakes.h"
#include "support/slow_tree.h"
#include "win32/form1_view.h"
#include "win32/menu_bar.h"
#include "win32/walk_progress.h"
#include "window_test_support.h"

namespace wegnetz {
namespace {

using testing::textOf;

// Runs `step` every few milliseconds on this thread's timers, until it returns true.
class Repeat {
  public:
    explicit Repeat(std::function<bool()> step, UINT ms = 20) {
        id_ = ::SetTimer(nullptr, 0, ms, onTimer);
        steps()[id_] = std::move(step);
    }
    ~Repeat() { stop(id_); }
    Repeat(const Repeat&) = delete;
    Repeat& operator=(const Repeat&) = delete;

  private:
    static std::map<UINT_PTR, std::function<bool()>>& steps() {
        static std::map<UINT_PTR, std::function<bool()>> s;
        return s;
    }
    static void stop(UINT_PTR id) {
        ::KillTimer(nullptr, id);
        steps().erase(id);
    }
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
        auto it = steps().find(id);
        if (it == steps().end()) return;
        auto step = it->second;  // the step may run a loop that calls this timer again
        if (step()) stop(id);
    }
    UINT_PTR id_;
};

// The open progress dialog of this thread, if one is shown.
HWND progressDialog() {
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM out) {
            if (::IsWindowVisible(w) && textOf(w) == win32::wideText(walk_progress::kTitle)) {
                *reinterpret_cast<HWND*>(out) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Input as the system queues it: posted, not sent.
void postClick(HWND control) {
    ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// Handles the messages that come in for a while.
void pumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        testing::pumpMessages();
        ::Sleep(10);
    }
}

class WalkWindow : public ::testing::Test {
  protected:
    // The window over a slow start folder.
    void open(int children, std::chrono::microseconds delay) {
        tree.emplace(children, delay);
        tree->prepare(form);
        ASSERT_TRUE(window.create());
        window.show();
        testing::pumpMessages();
    }
    ~WalkWindow() override {
        if (tree) tree->letGo();
    }
    HWND at(const char* name) const { return window.control(name); }

    std::optional<testing::SlowTree> tree;
    NativeSystem os;
    testing::FakeDialogs dialogs;
    testing::MemorySettings settings;
    Form1 form{os, dialogs, settings};
    win32::Form1View window{form};
};

TEST_F(WalkWindow, TheWindowLivesDuringAWalkAndTheDialogCancelsIt) {
    ASSERT_NO_FATAL_FAILURE(open(3, std::chrono::microseconds(0)));
    tree->slow->hangAt(tree->child(1));
    int ticks = 0;
    Repeat tick([&] { return ++ticks, false; }, 10);
    std::wstring found, reading;
    bool enabledDuring = true;
    Repeat answer([&] {
        HWND d = progressDialog();
        if (!d) return false;
        enabledDuring = ::IsWindowEnabled(window.hwnd()) != FALSE;
        found = textOf(::GetDlgItem(d, win32::kWalkFoundId));
        reading = textOf(::GetDlgItem(d, win32::kWalkReadingId));
        ::SendMessageW(::GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    testing::click(at("Command1"), {10, 10});

    EXPECT_GT(ticks, 10);  // timers ran while the walk did: the window was not frozen
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(found, L"Verzeichnisse gefunden: 3");
    EXPECT_EQ(reading, L"Lese: " + testing::wide(tree->child(1)));
    EXPECT_EQ(form.List1.items(), std::vector<std::string>{"vorher"});
    EXPECT_EQ(::SendMessageW(at("List1"), LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(textOf(at("lblStatus")), L"Abgebrochen");
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(window.hwnd()));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WalkWindow, InputDuringAWalkIsDroppedAndClosingTheWindowCancels) {
    ASSERT_NO_FATAL_FAILURE(open(2, std::chrono::microseconds(0)));
    tree->slow->hangAt(tree->child(0));
    bool tried = false;
    Repeat meddle([&] {
        if (!tree->slow->waitUntilHanging(std::chrono::seconds(0))) return false;
        // A second generation, a deletion, a key and a menu item: none may run now or later.
        postClick(at("Command1"));
        postClick(at("cmd_del"));
        ::PostMessageW(at("List1"), WM_KEYDOWN, VK_DOWN, 0);
        const int dedupe =
            win32::menuItemId(layout::kForm1, "optionens", OptionensIndex::kRemoveDuplicates);
        ::PostMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(dedupe, 0), 0);
        tried = true;
        ::SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
        return true;
    });
    testing::click(at("Command1"), {10, 10});
    EXPECT_TRUE(tried);
    EXPECT_TRUE(::IsWindow(window.hwnd()));
    EXPECT_TRUE(::IsWindowVisible(window.hwnd()));
    EXPECT_EQ(form.lblStatus, "Abgebrochen");

    // Let the hung listing go: if any of it had been kept, it would run now.
    tree->slow->release();
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(form.List1.items(), std::vector<std::string>{"vorher"});
    EXPECT_EQ(form.lblStatus, "Abgebrochen");
    EXPECT_EQ(form.clickedIndex, std::nullopt);
    // No shut-down ran: no question, no settings stored.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(settings.writes.empty());
}

TEST_F(WalkWindow, AClickDuringAWalkThatEndsIsNotDoneAfterwards) {
    ASSERT_NO_FATAL_FAILURE(open(4, std::chrono::milliseconds(150)));
    bool clicked = false;
    Repeat meddle([&] {
        postClick(at("Command1"));
        clicked = true;
        return true;
    });
    testing::click(at("Command1"), {10, 10});
    EXPECT_TRUE(clicked);
    pumpFor(std::chrono::milliseconds(200));
    // One generation: the entry before and the four directories, once.
    EXPECT_EQ(form.List1.ListCount(), 5);
    EXPECT_EQ(textOf(at("lblStatus")), L"Total: 5");
}

}  // namespace
}  // namespace wegnetz
