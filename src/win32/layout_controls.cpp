#include "win32/layout_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "win32/dpi.h"
#include "win32/pictures.h"

namespace wegnetz::win32 {

namespace {

using layout::Control;
using layout::Kind;
using layout::takesFocus;

constexpr const wchar_t* kPanelClass = L"wegnetz_Panel";
constexpr const wchar_t* kLineClass = L"wegnetz_Line";

// Being [[noreturn]], it lets controlId and get end without a return value after their search has
// failed.
[[noreturn]] void missing(std::string_view name) {
    const std::wstring text =
        L"Das Fenster hat kein Steuerelement " + wideText(std::string(name)) + L".";
    ::FatalAppExitW(0, text.c_str());
    // Keeps the [[noreturn]] promise should the call above come back.
    std::abort();
}

DWORD labelStyle(const Control& c) {
    // Every label reports the mouse, so that its tooltip (and its Click, where it has one) works.
    const DWORD common = SS_NOPREFIX | SS_NOTIFY;
    switch (c.align) {
        case layout::Align::Left:
            // One line, in the middle of the height, with an ellipsis where it is too long.
            return common | SS_LEFT | SS_CENTERIMAGE | (c.path ? SS_PATHELLIPSIS : SS_ENDELLIPSIS);
        case layout::Align::TopLeft:
            return common | (c.wraps ? SS_LEFT : SS_LEFTNOWORDWRAP);
        case layout::Align::Centre:
            return common | SS_CENTER | SS_CENTERIMAGE;
    }
    return common;
}

// A window class belongs to the process, so a second window finds both registered and keeps the
// procedures of the first call.
void registerClasses(WNDPROC panel, WNDPROC line) {
    static bool registered = false;
    if (registered) return;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // No background brush is set, which leaves erasing to the two window procedures: panelProc
    // fills its area, lineProc leaves what is there.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = panel;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPanelClass;
    ::RegisterClassExW(&wc);
    // The same structure serves the second class, so only what differs is set again. Lines let the
    // mouse through and need no double clicks.
    wc.style = 0;
    wc.lpfnWndProc = line;
    wc.lpszClassName = kLineClass;
    ::RegisterClassExW(&wc);
    registered = true;
}

// A failed call leaves the zeroed buffer, which gives an empty string that matches none of the
// classes keysProc asks for.
std::wstring className(HWND h) {
    wchar_t cls[32] = {};
    ::GetClassNameW(h, cls, 32);
    return cls;
}

}  // namespace

// systemColour is a COLOR_ index, not a colour value. It is looked up on each call, so a changed
// system scheme shows at the next painting.
COLORREF colourOf(const layout::Colour& colour, int systemColour) {
    if (!colour.given()) return ::GetSysColor(systemColour);
    return RGB(colour.red, colour.green, colour.blue);
}

// None has no resource of its own and falls to the illustration, so a caller has to deal with None
// first, as draw does.
Picture pictureOf(layout::Picture picture) {
    switch (picture) {
        case layout::Picture::WindowIcon:
            return Picture::Program;
        case layout::Picture::DialogIcon:
            return Picture::Info;
        case layout::Picture::Save:
            return Picture::Save;
        case layout::Picture::Exit:
            return Picture::Exit;
        case layout::Picture::Warning:
            return Picture::Warning;
        case layout::Picture::Illustration:
        case layout::Picture::None:
            break;
    }
    return Picture::Illustration;
}

// Searches the table and not the built windows, so it works before create has run. The third row,
// index 2, has the id 100 + 2 = 102.
int controlId(const layout::Window& window, std::string_view name) {
    for (std::size_t i = 0; i < window.controls.size(); ++i)
        if (name == window.controls[i].name) return kFirstControlId + static_cast<int>(i);
    missing(name);
}

// Only a reference is kept: the layout has to outlive this object, and built_ also points into its
// rows.
LayoutControls::LayoutControls(const layout::Window& window) : window_(window) {}

LayoutControls::~LayoutControls() { windowDestroyed(); }

// The tooltip is owned by the window and may have gone with it, hence the IsWindow test. Clearing
// the handle lets the destructor call this again without effect.
void LayoutControls::windowDestroyed() {
    if (tooltip_ && ::IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
    tooltip_ = nullptr;
}

// The controls and metrics_ still hold the old handles after this, so the caller has to hand out
// new fonts straight away, as layOut does.
void LayoutControls::freeFonts() {
    for (Built& b : built_) b.font.reset();
    dialogFont_.reset();
}

// Makes the window without place or size, since layOut sets both. A null result means that the
// kind has no common form or that Windows refused; create ends the program in both cases.
HWND LayoutControls::createCommon(const Control& c, HWND parent, int id, DWORD style) const {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // For a child window the menu argument carries the control id, which GetDlgCtrlID and
    // WM_COMMAND report later.
    const HMENU menuId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
    auto make = [&](DWORD exStyle, const wchar_t* cls, const std::wstring& text, DWORD own) {
        return ::CreateWindowExW(exStyle, cls, text.c_str(), style | own, 0, 0, 0, 0, parent,
                                 menuId, instance, nullptr);
    };
    const std::wstring caption = wideText(c.caption);
    const DWORD border = c.bordered ? WS_EX_STATICEDGE : 0;
    switch (c.kind) {
        case Kind::Button:
            // Drawn here, so that a caption wraps at word breaks to the button's width and
            // stands in its middle, as the layout's two-line buttons need.
            return make(0, L"BUTTON", caption, WS_TABSTOP | BS_OWNERDRAW);
        case Kind::Label:
            return make(border, L"STATIC", caption, labelStyle(c));
        case Kind::TextBox:
            return make(WS_EX_CLIENTEDGE, L"EDIT", caption, WS_TABSTOP | ES_AUTOHSCROLL);
        case Kind::MultiLineTextBox:
            // The text keeps its lines apart by CR LF, as the edit box does.
            return make(WS_EX_CLIENTEDGE, L"EDIT", caption,
                        WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL);
        case Kind::Panel:
            // The caption is the panel's name for the system; it is not drawn.
            return make(WS_EX_CONTROLPARENT, kPanelClass, caption, 0);
        case Kind::Line:
            return make(0, kLineClass, L"", 0);
        case Kind::Image:
        case Kind::PictureBox:
            return make(border, L"STATIC", L"", SS_OWNERDRAW | SS_NOTIFY);
        // The lists need a Maker from the window; without one, create finds no control for such a
        // row.
        case Kind::ListBox:
        case Kind::DirectoryList:
        case Kind::DriveList:
        case Kind::FileList:
            break;
    }
    return nullptr;
}

// The order counts: windows first, then stacking, focus chain and tooltips, which walk built_, and
// layOut last, because it sizes and sets fonts for everything made before.
void LayoutControls::create(HWND window, const Maker& maker) {
    registerClasses(panelProc, lineProc);
    hwnd_ = window;
    dpi_ = windowDpi(window);
    built_.clear();
    built_.reserve(window_.controls.size());
    for (std::size_t i = 0; i < window_.controls.size(); ++i) {
        const Control& c = window_.controls[i];
        // get sees only the rows built so far, so a panel has to stand before its own rows in the
        // table. A row that names a later panel ends the program.
        HWND parent = c.parent ? get(c.parent) : window;
        const int id = kFirstControlId + static_cast<int>(i);
        const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (c.visibleAtStart ? WS_VISIBLE : 0) |
                            (takesFocus(c.kind) ? WS_TABSTOP : 0);
        HWND h = maker ? maker(c, parent, id, style) : nullptr;
        if (!h) h = createCommon(c, parent, id, style);
        if (!h) missing(c.name);
        // panelProc reads this pointer back. Messages that arrive during creation come before it
        // is set, so the procedure has to cope with null.
        if (c.kind == Kind::Panel)
            ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        if (c.kind == Kind::Line) {
            // Which diagonal of its box a slanting line takes.
            const bool falling = (c.line.x1 < c.line.x2) == (c.line.y1 < c.line.y2);
            ::SetWindowLongPtrW(h, GWLP_USERDATA, falling ? 0 : 1);
        }
        // The entry points into window_.controls, so that vector must not grow or be reordered
        // while the controls exist.
        built_.push_back({&c, h, GdiObject<HFONT>()});
    }

    // Earlier rows lie above later ones: each goes to the bottom in the order of creation.
    for (const Built& b : built_)
        ::SetWindowPos(b.hwnd, HWND_BOTTOM, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);

    // These pointers into built_ hold because no entry is added after the loop above.
    std::vector<const Built*> focus;
    for (const Built& b : built_)
        if (takesFocus(b.row->kind)) focus.push_back(&b);
    // Rows without a place of their own in the focus order keep the order of the rows.
    std::stable_sort(focus.begin(), focus.end(), [](const Built* a, const Built* b) {
        return a->row->tabIndex < b->row->tabIndex;
    });
    focusChain_.clear();
    // The newest subclass is called first, so keysProc sees a key before any subclass that a Maker
    // put on the control.
    for (const Built* b : focus) {
        focusChain_.push_back(b->hwnd);
        ::SetWindowSubclass(b->hwnd, keysProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }

    // Has to exist before the loop below, as setTooltip does nothing without it.
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    // The test reads the first character of the text, so an empty tooltip adds no tool.
    for (const Built& b : built_)
        if (*b.row->tooltip) setTooltip(b.hwnd, wideText(b.row->tooltip));
    layOut(dpi_);
}

// Works from the table's measures each time and not from the present sizes, so rounding does not
// add up over several DPI changes. Fonts and metrics_ come first because the row heights and
// clipped labels depend on them.
void LayoutControls::layOut(UINT dpi) {
    dpi_ = effectiveDpi(dpi);
    freeFonts();
    dialogFont_ = createDialogFont(8, dpi_);
    // A borrowed handle: it holds until the next layOut replaces dialogFont_.
    metrics_.font = dialogFont_.get();
    metrics_.dpi = dpi_;
    {
        HDC dc = ::GetDC(hwnd_);
        HGDIOBJ old = ::SelectObject(dc, dialogFont_.get());
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc, &tm);
        metrics_.textHeight = tm.tmHeight;
        ::SelectObject(dc, old);
        ::ReleaseDC(hwnd_, dc);
    }
    for (Built& b : built_) {
        const Control& c = *b.row;
        // freeFonts has emptied each font, so a row that names none stays empty and shownFont
        // falls back to the dialog font.
        if (c.font.given()) {
            b.font = std::string_view(c.font.face) == layout::kDialogFontFace
                         ? createDialogFont(c.font.points, dpi_, c.font.bold, c.font.underline)
                         : createFont(wideText(c.font.face).c_str(), c.font.points, dpi_,
                                      c.font.bold, c.font.underline);
        }
        // A vertical line has width 0 in the table; the pixel added below gives its window an area
        // to paint, and lineProc takes a width of 1 as a straight line.
        int width = px(c.width, dpi_), height = px(c.height, dpi_);
        // A line's window covers the pixels of both its ends.
        if (c.kind == Kind::Line) ++width, ++height;
        // Windows asks for a fixed row height only while it creates the control, before metrics_
        // is filled and not again after a DPI change, so the heights are sent here.
        switch (c.kind) {
            case Kind::DriveList:
                // A drop-down list's height is that of its closed field; the list drops below.
                ::SendMessageW(b.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                               std::max(metrics_.textHeight, height - scaled(6, dpi_)));
                ::SendMessageW(b.hwnd, CB_SETITEMHEIGHT, 0, metrics_.rowHeight());
                // The height given to a combo box includes its dropped list: a field of 20 pixels
                // gets 160 in all.
                height *= 8;
                break;
            case Kind::DirectoryList:
                ::SendMessageW(b.hwnd, LB_SETITEMHEIGHT, 0, metrics_.rowHeight());
                break;
            case Kind::ListBox:
                ::SendMessageW(b.hwnd, LB_SETITEMHEIGHT, 0, metrics_.textHeight);
                break;
            default:
                break;
        }
        ::SetWindowPos(b.hwnd, nullptr, px(c.left, dpi_), px(c.top, dpi_), width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(b.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(b.shownFont(dialogFont_.get())),
                       FALSE);
        // Comes after the font is chosen, since the region is measured with it, and is repeated at
        // each DPI for the new text size.
        if (c.kind == Kind::Label && c.transparent) clipToText(b);
    }
    if (tooltip_) {
        ::SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont_.get()), FALSE);
        // Long hints wrap instead of running across the screen.
        ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaled(400, dpi_));
    }
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

HWND LayoutControls::get(std::string_view name) const {
    for (const Built& b : built_)
        if (name == b.row->name) return b.hwnd;
    missing(name);
}

// An id below 100 wraps to a huge index, which the range tests reject before built_ is read. Id
// 102 gives the third control.
HWND LayoutControls::byId(int id) const {
    const auto i = static_cast<std::size_t>(id - kFirstControlId);
    return id >= kFirstControlId && i < built_.size() ? built_[i].hwnd : nullptr;
}

// Reads the table rather than built_, so it already answers a WM_MEASUREITEM sent while create is
// still making that control.
const Control* LayoutControls::rowOf(int id) const {
    const auto i = static_cast<std::size_t>(id - kFirstControlId);
    return id >= kFirstControlId && i < window_.controls.size() ? &window_.controls[i] : nullptr;
}

const Control* LayoutControls::rowOf(HWND control) const {
    // Only a child of this window: the windows inside a control (a drop-down's list) have ids
    // of their own.
    if (!control || ::GetAncestor(control, GA_ROOT) != hwnd_ || control == hwnd_) return nullptr;
    const int id = ::GetDlgCtrlID(control);
    HWND parent = ::GetParent(control);
    // The parent has to be the window itself or a panel of the table. The recursion climbs through
    // nested panels until it reaches the window.
    if (parent != hwnd_ && !(parent && rowOf(parent) && rowOf(parent)->kind == Kind::Panel))
        return nullptr;
    return rowOf(id);
}

// Does nothing when `from` is not in the chain. Otherwise it tries every other control once, and
// the focus stays put if none of them is visible and enabled.
void LayoutControls::moveFocus(HWND from, bool backwards) const {
    auto at = std::find(focusChain_.begin(), focusChain_.end(), from);
    if (at == focusChain_.end()) return;
    const auto n = static_cast<std::ptrdiff_t>(focusChain_.size());
    std::ptrdiff_t i = at - focusChain_.begin();
    for (std::ptrdiff_t step = 1; step < n; ++step) {
        // Going back adds n - 1 instead of taking 1 away, which keeps the remainder from going
        // negative: with n = 4, index 0 leads to 3.
        i = (i + (backwards ? n - 1 : 1)) % n;
        HWND next = focusChain_[static_cast<std::size_t>(i)];
        // IsWindowVisible is also false for a control on a hidden panel, so its controls are
        // passed over.
        if (::IsWindowVisible(next) && ::IsWindowEnabled(next)) {
            ::SetFocus(next);
            return;
        }
    }
}

// Adds a tool or changes its text. The parent and the control's handle together identify the tool,
// so both have to be the same on later calls.
void LayoutControls::setTooltip(HWND control, const std::wstring& text) {
    if (!tooltip_ || !control) return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = ::GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    std::wstring copy = text;
    tool.lpszText = copy.data();
    // Asked with a null text pointer, or the tooltip would write the present text into the copy's
    // buffer, which may be too short.
    TOOLINFOW existing = tool;
    existing.lpszText = nullptr;
    if (::SendMessageW(tooltip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&existing))) {
        ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    // uId is a window handle, and the tooltip subclasses that control to see the mouse itself, so
    // no message loop has to relay anything.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Measures with the font the control reports, so it follows the last layOut. A text exactly as
// wide as the client area counts as shown.
bool LayoutControls::textCut(HWND control, const std::wstring& text) const {
    if (!control || text.empty()) return false;
    RECT client{};
    ::GetClientRect(control, &client);
    HDC dc = ::GetDC(control);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT measured{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
                DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return measured.right - measured.left > client.right - client.left;
}

bool LayoutControls::measure(MEASUREITEMSTRUCT& item) const {
    const Control* row = rowOf(static_cast<int>(item.CtlID));
    if (!row) return false;
    switch (row->kind) {
        case Kind::ListBox:
            item.itemHeight = static_cast<UINT>(metrics_.textHeight);
            return true;
        case Kind::DriveList:
            // Item -1 is the closed field. It uses the formula of layOut, and the two have to stay
            // alike: a row of 21 pixels, less 6, gives 15, which wins over a text height of 13.
            item.itemHeight = static_cast<UINT>(
                item.itemID == static_cast<UINT>(-1)
                    ? std::max(metrics_.textHeight, px(row->height, dpi_) - scaled(6, dpi_))
                    : metrics_.rowHeight());
            return true;
        case Kind::DirectoryList:
        case Kind::FileList:
            item.itemHeight = static_cast<UINT>(metrics_.rowHeight());
            return true;
        default:
            return false;
    }
}

// True means that the cursor is already set; on false the caller has to leave it to the default
// handling.
bool LayoutControls::setPointer(HWND over) const {
    const Control* row = rowOf(over);
    if (!row || row->pointer == layout::Pointer::Default) return false;
    ::SetCursor(pointer(row->pointer == layout::Pointer::SaveHand ? Pointer::Save : Pointer::Exit));
    return true;
}

LRESULT CALLBACK LayoutControls::panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* self =
        reinterpret_cast<const LayoutControls*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        // The panel's controls report to the window, as if they stood on it.
        case WM_COMMAND:
        case WM_MEASUREITEM:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case kEnterPressed:
            // Goes straight to the top window, past any outer panels, and hands back its result,
            // since the WM_CTLCOLOR messages return a brush. The second test keeps a panel from
            // sending to itself without end.
            if (HWND root = ::GetAncestor(hwnd, GA_ROOT); root && root != hwnd)
                return ::SendMessageW(root, message, wParam, lParam);
            break;
        case WM_ERASEBKGND:
            if (self) {
                RECT r;
                ::GetClientRect(hwnd, &r);
                const Control* row = self->rowOf(hwnd);
                ::FillRect(
                    reinterpret_cast<HDC>(wParam), &r,
                    self->brush(colourOf(row ? row->background : layout::Colour{}, COLOR_BTNFACE)));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK LayoutControls::lineProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            // A line only draws: the mouse reaches what lies below it.
            return HTTRANSPARENT;
        // Reports the background as erased without painting, so that what lies behind a slanting
        // line stays visible in its box.
        case WM_ERASEBKGND:
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            RECT r;
            ::GetClientRect(hwnd, &r);
            const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
            // A horizontal or vertical line fills its whole window: text output without characters
            // paints just the opaque rectangle.
            if (r.right <= 1 || r.bottom <= 1) {
                ::SetBkColor(dc, ink);
                ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
            } else {
                // A slanting line from one corner of its box to the other, both ends drawn.
                const bool rising = ::GetWindowLongPtrW(hwnd, GWLP_USERDATA) != 0;
                // The old pen is selected back before this one goes out of scope, because a pen
                // still selected in a DC cannot be deleted.
                const GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, ink));
                HGDIOBJ old = ::SelectObject(dc, pen.get());
                // A rising line in a window of 11 by 6 runs from (0,5) to (10,0). LineTo leaves
                // out its last pixel, so SetPixel adds it.
                const int y1 = rising ? r.bottom - 1 : 0, y2 = rising ? 0 : r.bottom - 1;
                ::MoveToEx(dc, 0, y1, nullptr);
                ::LineTo(dc, r.right - 1, y2);
                ::SetPixel(dc, r.right - 1, y2, ink);
                ::SelectObject(dc, old);
            }
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Does for Tab and Enter what a dialog's message loop would do. Keys it does not use go on to the
// control.
LRESULT CALLBACK LayoutControls::keysProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR data) {
    const auto* self = reinterpret_cast<const LayoutControls*>(data);
    switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_TAB) {
                // A negative key state means that Shift is held down, which turns the direction
                // round.
                self->moveFocus(hwnd, ::GetKeyState(VK_SHIFT) < 0);
                return 0;
            }
            if (wParam == VK_RETURN) {
                const std::wstring cls = className(hwnd);
                // Compared without regard to case, because the system reports its classes in mixed
                // case, such as "Button".
                if (::lstrcmpiW(cls.c_str(), L"BUTTON") == 0) {
                    ::SendMessageW(hwnd, BM_CLICK, 0, 0);
                    return 0;
                }
                const bool oneLineEdit = ::lstrcmpiW(cls.c_str(), L"EDIT") == 0 &&
                                         !(::GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_MULTILINE);
                // A multi-line edit box is left out, so Enter reaches it and starts a new line.
                if (::lstrcmpiW(cls.c_str(), L"LISTBOX") == 0 || oneLineEdit) {
                    ::SendMessageW(self->hwnd_, kEnterPressed,
                                   static_cast<WPARAM>(::GetDlgCtrlID(hwnd)), 0);
                    return 0;
                }
            }
            break;
        case WM_CHAR:
            // Tab and Enter were handled on the key press; a one-line edit box would only beep.
            if (wParam == L'\t') return 0;
            if (wParam == L'\r' && !(::GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_MULTILINE) &&
                ::lstrcmpiW(className(hwnd).c_str(), L"EDIT") == 0)
                return 0;
            break;
        // Removal needs the same procedure and id as SetWindowSubclass was given, and has to
        // happen before the window is gone.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(hwnd, keysProc, 1);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace wegnetz::win32
