#include "win32/form2_view.h"

#include <algorithm>

#include "win32/dpi.h"
#include "win32/list_views.h"
#include "win32/pictures.h"

namespace wegnetz::win32 {

namespace {

// No WS_CLIPCHILDREN: the window paints its white below its transparent labels.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

const layout::Window& window() { return layout::kForm2; }

}  // namespace

Form2View::Form2View(Form2& form) : LayoutWindow(window()), form_(form) {}

Form2View::~Form2View() {
    // Gone with the object: the dialog is no longer loaded.
    if (destroyQuietly()) form_.Form_Unload();
}

bool Form2View::create() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        wc.hIcon = picture(pictureOf(window().icon));
        wc.hIconSm = wc.hIcon;
        registered = ::RegisterClassExW(&wc) != 0;
    }
    // Where the window system places new windows; the size is set once the DPI is known.
    hwnd_ = ::CreateWindowExW(0, kClassName, wideText(window().caption).c_str(), kStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance,
                              static_cast<LayoutWindow*>(this));
    if (!hwnd_) return false;
    controls_.create(hwnd_);
    const UINT dpi = controls_.dpi();
    RECT outer{0, 0, px(window().clientWidth, dpi), px(window().clientHeight, dpi)};
    ::AdjustWindowRectExForDpi(&outer, kStyle, FALSE, 0, dpi);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

int Form2View::Width() const {
    RECT r{};
    if (!hwnd_ || !::GetWindowRect(hwnd_, &r)) return 0;
    return ::MulDiv(r.right - r.left, 1440, static_cast<int>(controls_.dpi()));
}

void Form2View::setWidth(int twips) {
    if (!hwnd_) return;
    RECT r{};
    ::GetWindowRect(hwnd_, &r);
    // The window system keeps a window with a title bar at least at its minimum width.
    ::SetWindowPos(hwnd_, nullptr, 0, 0, std::max(0, px(twips, controls_.dpi())), r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form2View::Show() {
    if (hwnd_) ::ShowWindow(hwnd_, SW_SHOWNORMAL);
}

void Form2View::Refresh() {
    if (hwnd_)
        ::RedrawWindow(hwnd_, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

int Form2View::laidOutWidth() const {
    const UINT dpi = controls_.dpi();
    RECT outer{0, 0, px(window().clientWidth, dpi), px(window().clientHeight, dpi)};
    ::AdjustWindowRectExForDpi(&outer, kStyle, FALSE, 0, dpi);
    return ::MulDiv(outer.right - outer.left, 1440, static_cast<int>(dpi));
}

LRESULT Form2View::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            // Buttons report BN_CLICKED, clickable labels STN_CLICKED; both are 0.
            const layout::Control* row = controls_.rowOf(reinterpret_cast<HWND>(lParam));
            if (!row || HIWORD(wParam) != BN_CLICKED) return 0;
            const std::string_view name = row->name;
            if (name == "Command1") form_.Command1_Click();
            if (name == "Label5") form_.Label5_Click();
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT r;
            ::GetClientRect(hwnd_, &r);
            ::FillRect(reinterpret_cast<HDC>(wParam), &r, controls_.windowBackground());
            return TRUE;
        }
        case WM_DRAWITEM:
            if (controls_.draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_DPICHANGED:
            // At the new scaling the controls and the window itself grow or shrink, to where the
            // system suggests.
            controls_.layOut(HIWORD(wParam));
            if (lParam) {
                const RECT& r = *reinterpret_cast<const RECT*>(lParam);
                ::SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        default:
            break;
    }
    return defaultHandling(message, wParam, lParam);
}

void Form2View::destroyed() {
    form_.Form_Unload();
    if (closed_) closed_();
}

// --- InfoDialog --------------------------------------------------------------------------------

InfoDialog::InfoDialog() : form(*this) {}

InfoDialog::~InfoDialog() { view_.reset(); }

Form2Window& InfoDialog::loadWindow() {
    // The window of an earlier load is gone; it was left to here, outside its own messages.
    view_ = std::make_unique<Form2View>(form);
    view_->setClosed([this] {
        if (closed_) closed_();
    });
    view_->create();
    return *view_;
}

void InfoDialog::activateWindow() {
    Form2View* v = window();
    if (!v) return;
    HWND h = v->hwnd();
    // A window without a minimise box is minimised all the same by "show the desktop".
    if (::IsIconic(h)) ::ShowWindow(h, SW_RESTORE);
    ::SetForegroundWindow(h);
    ::SetActiveWindow(h);
}

void InfoDialog::unloadWindow() {
    if (Form2View* v = window()) ::DestroyWindow(v->hwnd());
}

}  // namespace wegnetz::win32
