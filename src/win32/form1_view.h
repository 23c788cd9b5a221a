// The main window on Windows: builds the controls of Form1 from the layout table (twips, at the
// screen's DPI), forwards every user event to the handler of the same name and then brings the
// controls in line with Form1's state, as the Qt view does.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/forms/form1.h"
#include "win32/form2_view.h"
#include "win32/layout_controls.h"
#include "win32/layout_window.h"
#include "win32/list_views.h"

namespace wegnetz::win32 {

class Form1View : public LayoutWindow, private Form1Host {
  public:
    static constexpr const wchar_t* kClassName = L"wegnetz_Form1";

    explicit Form1View(Form1& form);
    ~Form1View() override;
    Form1View(const Form1View&) = delete;
    Form1View& operator=(const Form1View&) = delete;

    // Creates the window, hidden, with its client area at its fixed place on the screen.
    bool create();
    // Shows it and puts the focus where it goes when it has nowhere else to go: the entry list.
    void show();
    // Brings every control in line with Form1's state.
    void sync();

    // A list view over one of Form1's lists, by the control the binding table names.
    template <typename View>
    struct Bound {
        const char* control;
        std::unique_ptr<View> view;
    };
    InfoDialog& infoDialog() { return info_; }
    // Called once the main window and the info dialog are both gone.
    void setLastWindowClosed(std::function<void()> callback) { lastClosed_ = std::move(callback); }

  private:
    // Form1Host
    void showInfoDialog() override;
    void unloadInfoDialog() override;
    void unloadMainWindow() override;
    void runWalk(ListWalk& walk) override;
    void showState() override;

    // LayoutWindow
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void destroyed() override;

    HWND makeList(const layout::Control& row, HWND parent, int id, DWORD style);
    // Puts the client area at its fixed place, at the window's DPI.
    void place();
    // Puts the window at `outer`, grown where the menu bar wraps and takes from the client area.
    void placeAt(const RECT& outer);
    void command(int id, int code, HWND from);
    void menu(int id);
    void click(const layout::Control& row);
    bool drawList(const DRAWITEMSTRUCT& item);
    void infoClosed();
    // Runs a handler, then shows the new state. Long work shows the wait pointer while it
    // runs and drops the clicks and keys made meanwhile. `after` names the control whose event
    // ran it, for the focus and the scrolling the binding table asks after it.
    template <typename F>
    void run(F&& handler, bool longWork = false, const char* after = nullptr);
    // Puts the focus where the binding table says after the handler of `after`; `before` had
    // the focus as it began.
    void placeFocus(const char* after, HWND before);
    int entryCount() const;

    Form1& form_;

    std::vector<Bound<DirectoryListView>> directoryLists_;
    std::vector<Bound<DriveListView>> driveLists_;
    std::vector<Bound<FileListView>> fileLists_;
    std::vector<Bound<EntryListView>> entryLists_;

    InfoDialog info_;
    std::function<void()> lastClosed_;
    // The walk of a generation while it runs: no handler runs meanwhile.
    ListWalk* walking_ = nullptr;
    bool syncing_ = false;
    // The window has been and is gone (hwnd() is null before it is created too).
    bool destroyed_ = false;
    HWND focusBeforeDeactivation_ = nullptr;
};

}  // namespace wegnetz::win32
