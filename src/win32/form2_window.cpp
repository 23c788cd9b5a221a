/*
 * Builds the info window from a table of controls measured in twips, and slides it open by
 * widening it step by step. Loading creates the window, measures its full width, collapses it and
 * then grows it back inside a blocking loop. Window messages reach the object through a pointer
 * kept in the window's user data. A non-null hwnd_ is the shared sign that the dialog is loaded.
 * OK and the close box both end in WM_DESTROY, which clears that handle and runs the closed
 * callback.
 */
#include "win32/form2_window.h"

#include <algorithm>

#include "core/forms/about_texts.h"
#include "core/os/shell.h"
#include "win32/dpi.h"
#include "win32/list_views.h"
#include "win32/pictures.h"

namespace wegnetz::win32 {

namespace ids = form2_ids;

namespace {

// There is no sizing border, so the user cannot resize the dialog, though setWidth still can. With
// WS_CLIPCHILDREN the window does not paint under its children, so each label has to fill its own
// background.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);

// Positions are twips inside the client area, 1440 to the inch: a left of 240 is 16 pixels at 96
// DPI.
struct Spec {
    int id;
    const wchar_t* cls;
    DWORD style;
    DWORD exStyle;
    int left, top, width, height;
};

constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;
// SS_NOTIFY on Label5 is what makes it report clicks and take part in hit testing; without it
// neither the link nor its pointer would work.
constexpr Spec kControls[] = {
    {ids::Label1, L"STATIC", kLabel, 0, 240, 120, 2895, 495},
    {ids::Label2, L"STATIC", kLabel, 0, 240, 480, 2895, 495},
    {ids::Picture1, L"STATIC", SS_OWNERDRAW, 0, 3000, 0, 1575, 1215},
    {ids::Label6, L"STATIC", kLabel, 0, 240, 1200, 855, 255},
    {ids::Text1, L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
     180, 1440, 5055, 1335},
    {ids::Label3, L"STATIC", kLabel, 0, 3360, 2880, 1815, 255},
    {ids::Label4, L"STATIC", kLabel, 0, 3360, 3120, 1815, 255},
    {ids::Label5, L"STATIC", kLabel | SS_NOTIFY, 0, 840, 3420, 4395, 255},
    {ids::Command1, L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 2280, 3720, 1335, 375},
};

const char* textOf(int id) {
    switch (id) {
        case ids::Label1:
            return about::kTitle;
        case ids::Label2:
            return about::kSubtitle;
        case ids::Label6:
            return about::kDetailsLabel;
        case ids::Text1:
            return about::kDetails;  // the edit box keeps lines apart by CR LF, as the text does
        case ids::Label3:
            return about::kAuthor;
        case ids::Label4:
            return about::kContact;
        case ids::Label5:
            return about::kHomePage;
        case ids::Command1:
            return "OK";
        default:
            return "";
    }
}

std::int32_t systemShell(const std::string& path, std::int32_t windowStyle,
                         const std::string& operation) {
    // On Windows there always is a shell; the value of "file not found" otherwise.
    return shellExecute(operation, path, windowStyle).value_or(2);
}

}  // namespace

Form2Window::Form2Window() : shell_(systemShell) {
    white_ = ::CreateSolidBrush(RGB(255, 255, 255));
}

// The user data is cleared before the window is destroyed, so windowProc no longer finds the
// object and the closed callback does not run from here. The fonts and the brush go last, because
// the controls use them while they exist.
Form2Window::~Form2Window() {
    if (hwnd_) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(titleFont_),
                      static_cast<HGDIOBJ>(linkFont_), static_cast<HGDIOBJ>(white_)})
        if (o) ::DeleteObject(o);
}

void Form2Window::create() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // The class is registered once for the whole process; after a failure the flag stays false and
    // the next create tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kClassName;
        wc.hIcon = picture(Picture::Info);
        wc.hIconSm = picture(Picture::Info);
        registered = ::RegisterClassExW(&wc) != 0;
    }
    // Where the window system places new windows; the size is set once the DPI is known.
    hwnd_ = ::CreateWindowExW(0, kClassName, wideText(about::kCaption).c_str(), kStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, this);
    if (!hwnd_) return;
    dpi_ = windowDpi(hwnd_);
    font_ = createDialogFont(8, dpi_);
    titleFont_ = createDialogFont(12, dpi_, true);
    linkFont_ = createDialogFont(8.25, dpi_, false, true);
    for (const Spec& s : kControls) {
        HWND h = ::CreateWindowExW(
            s.exStyle, s.cls, wideText(textOf(s.id)).c_str(), WS_CHILD | WS_VISIBLE | s.style,
            px(s.left, dpi_), px(s.top, dpi_), px(s.width, dpi_), px(s.height, dpi_), hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)), instance, nullptr);
        HFONT f = s.id == ids::Label1 ? titleFont_ : s.id == ids::Label5 ? linkFont_ : font_;
        ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    }
    // The table gives the client size, but SetWindowPos wants the outer size, so caption and
    // borders are added for this DPI. At 96 DPI the client area is 360 by 283 pixels.
    RECT outer{0, 0, px(kClientWidthTwips, dpi_), px(kClientHeightTwips, dpi_)};
    ::AdjustWindowRectExForDpi(&outer, kStyle, FALSE, 0, dpi_);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Loading an open dialog again does nothing. The target width has to be read before the window is
// collapsed, since it comes from the window itself.
void Form2Window::load() {
    if (hwnd_) return;
    create();
    if (!hwnd_) return;
    const int target = Width();
    setWidth(0);
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    steps_ = 0;
    // Starts from the width the system really allowed, not from 0.
    int current = Width();
    while (hwnd_ && current < target) {
        setWidth(current + kStepTwips);
        ::RedrawWindow(hwnd_, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        sleepMilliseconds(kStepPauseMs);
        ++steps_;
        // The width is read back because whole pixels round the step: at 96 DPI a pixel is 15
        // twips, so 1500 + 50 gives 103 pixels, which reads as 1545. Width gives 0 once the window
        // is gone, which also ends the loop.
        const int widened = Width();
        // A window system that will not let the window grow any further would otherwise keep
        // the dialog, and the whole program, in this loop for ever.
        if (widened <= current) break;
        current = widened;
    }
}

// DestroyWindow sends WM_DESTROY before it returns, so hwnd_ is already null and the callback has
// run when this ends.
void Form2Window::unload() {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

// Turns pixels back into twips, rounded to the nearest: 376 pixels at 96 DPI are 5640. Without a
// window the result is 0.
int Form2Window::Width() const {
    RECT r{};
    if (!hwnd_ || !::GetWindowRect(hwnd_, &r)) return 0;
    return ::MulDiv(r.right - r.left, 1440, static_cast<int>(dpi_));
}

void Form2Window::setWidth(int twips) {
    if (!hwnd_) return;
    RECT r{};
    ::GetWindowRect(hwnd_, &r);
    // The window system keeps a window with a title bar at least at its minimum width.
    ::SetWindowPos(hwnd_, nullptr, 0, 0, std::max(0, px(twips, dpi_)), r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Repeats the size calculation of create without needing a window; before the first load it uses
// the default of 96 DPI.
int Form2Window::laidOutWidth() const {
    RECT outer{0, 0, px(kClientWidthTwips, dpi_), px(kClientHeightTwips, dpi_)};
    ::AdjustWindowRectExForDpi(&outer, kStyle, FALSE, 0, dpi_);
    return ::MulDiv(outer.right - outer.left, 1440, static_cast<int>(dpi_));
}

// Goes through the replaceable shell_, which must not be empty, as calling an empty std::function
// throws.
bool Form2Window::ShellExec(std::string Path, std::int32_t WindowStyle, std::string Operation) {
    return shellSucceeded(shell_(Path, WindowStyle, Operation));
}

void Form2Window::Label5_Click() {
    // The result is not shown: a link that cannot be opened leaves the dialog as it was.
    (void)ShellExec(about::kHomePage, kShowNormal, "open");
}

LRESULT Form2Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // unload re-enters this method with WM_DESTROY, so hwnd_ is null afterwards; what
            // follows looks only at wParam.
            if (LOWORD(wParam) == ids::Command1 && HIWORD(wParam) == BN_CLICKED) unload();
            if (LOWORD(wParam) == ids::Label5 && HIWORD(wParam) == STN_CLICKED) Label5_Click();
            return 0;
        case WM_CTLCOLORSTATIC: {
            // Every label is transparent over the white dialog; the link is blue.
            HDC dc = reinterpret_cast<HDC>(wParam);
            if (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == ids::Label5)
                ::SetTextColor(dc, kLinkBlue);
            ::SetBkMode(dc, TRANSPARENT);
            // The control erases its background with this brush, so the brush must outlive the
            // window. Text1 is not read-only and asks through WM_CTLCOLOREDIT instead, which is
            // left to the system.
            return reinterpret_cast<LRESULT>(white_);
        }
        case WM_CTLCOLORBTN:
            return reinterpret_cast<LRESULT>(white_);
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlID != ids::Picture1) break;
            ::FillRect(item.hDC, &item.rcItem, white_);
            // The illustration at its own size in the box's top-left corner, scaled with the DPI.
            const SIZE size = pictureSize(Picture::Illustration);
            const RECT where{0, 0, scaled(size.cx, dpi_), scaled(size.cy, dpi_)};
            drawPicture(item.hDC, Picture::Illustration, where);
            return TRUE;
        }
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wParam) == control(ids::Label5) &&
                LOWORD(lParam) == HTCLIENT) {
                ::SetCursor(pointer(Pointer::Exit));
                // TRUE stops further processing; otherwise the class's arrow would replace the
                // link's pointer.
                return TRUE;
            }
            break;
        case WM_DESTROY: {
            // Cleared before the callback, so that hwnd() already reports the dialog as unloaded
            // there.
            hwnd_ = nullptr;
            if (closed_) closed_();
            return 0;
        }
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Form2Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The object is attached at WM_NCCREATE, so that later messages sent during CreateWindowExW
    // find both it and its handle.
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<Form2Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form2Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before WM_NCCREATE have no object yet, and those after WM_DESTROY, such as
    // WM_NCDESTROY, find hwnd_ null. Both need the hwnd parameter for the default handling.
    if (!self || !self->hwnd_) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

}  // namespace wegnetz::win32
