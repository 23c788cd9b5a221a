#include "win32/layout_window.h"

namespace wegnetz::win32 {

LayoutWindow::~LayoutWindow() { destroyQuietly(); }

bool LayoutWindow::destroyQuietly() {
    if (!hwnd_) return false;
    HWND gone = hwnd_;
    hwnd_ = nullptr;
    ::SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
    ::DestroyWindow(gone);
    return true;
}

LRESULT LayoutWindow::defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (HBRUSH b = controls_.colours(reinterpret_cast<HWND>(lParam),
                                             reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(b);
            break;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && controls_.setPointer(reinterpret_cast<HWND>(wParam)))
                return TRUE;
            break;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK LayoutWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<LayoutWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<LayoutWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message != WM_DESTROY) return self->handle(message, wParam, lParam);
    // The tooltips go before their window; the messages that follow (WM_NCDESTROY) are the
    // window system's own.
    self->controls_.windowDestroyed();
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->destroyed();
    return 0;
}

}  // namespace wegnetz::win32
