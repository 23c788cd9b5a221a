// A top-level window made from a window of the layout table. Its window procedure hands every
// message to the object that created it, and its end (WM_DESTROY) runs the same way for the
// main window and the info dialog: the controls let go first, then nothing more reaches the
// object but the one call that says the window is gone.
#pragma once

#include <windows.h>

#include "win32/layout_controls.h"

namespace wegnetz::win32 {

class LayoutWindow {
  public:
    LayoutWindow(const LayoutWindow&) = delete;
    LayoutWindow& operator=(const LayoutWindow&) = delete;

    // Null before the window is created and once it is gone.
    HWND hwnd() const { return hwnd_; }
    // A control by its name in the layout table, inside the panels too.
    HWND control(const char* name) const { return controls_.get(name); }
    const LayoutControls& controls() const { return controls_; }

  protected:
    explicit LayoutWindow(const layout::Window& window) : controls_(window) {}
    virtual ~LayoutWindow();

    // The procedure of the window class; the window is created with the object as the
    // creation parameter of CreateWindowExW.
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Every message up to WM_DESTROY; what it leaves goes to defaultHandling().
    virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // What every window of the layout does with a message its handle() leaves: the controls'
    // colours and the pointer over them as the table gives them, the rest as the window system
    // does it.
    LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam);
    // The window is gone (WM_DESTROY: its close box, or DestroyWindow): hwnd() is null, and
    // no further message reaches the object.
    virtual void destroyed() = 0;
    // Destroys the window with the object that owns it, without any message reaching the
    // object on the way (it is being torn down); false when there was no window.
    bool destroyQuietly();

    HWND hwnd_ = nullptr;
    LayoutControls controls_;
};

}  // namespace wegnetz::win32
