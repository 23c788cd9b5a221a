#include "win32/form1_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

#include "win32/dpi.h"
#include "win32/form2_window.h"
#include "win32/pictures.h"

namespace wegnetz::win32 {

namespace ids = form1_ids;

namespace {

constexpr int kClientWidth = 7545;
constexpr int kClientHeight = 5325;
constexpr int kPlaceLeft = 1935;
constexpr int kPlaceTop = 1935;
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kYellow = RGB(255, 255, 192);
constexpr COLORREF kTitleGrey = RGB(128, 128, 128);
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr const wchar_t* kPanelClass = L"wegnetz_Panel";

enum class Kind {
    Button,
    Edit,
    Label,
    Bordered,
    CloseLabel,
    Transparent,
    Image,
    Panel,
    Entries,
    Directory,
    Drive,
    Files
};

struct Spec {
    int id;
    int parent;  // 0: the window itself, otherwise the panel's id
    Kind kind;
    int left, top, width, height;
    const wchar_t* caption;
    bool visible;
};

// The controls in the order of creation; earlier ones lie above later ones where they overlap.
constexpr Spec kControls[] = {
    {ids::cmd_okeinzel, 0, Kind::Button, 6840, 4080, 435, 315, L"ok.", false},
    {ids::cmd_einzel, 0, Kind::Button, 120, 4500, 1515, 495, L"Einzelnen Eintrag hinzufügen", true},
    {ids::txt_einzelpfad, 0, Kind::Edit, 180, 4080, 6615, 285, L"", false},
    {ids::Command2, 0, Kind::Button, 2280, 4500, 915, 495, L"doppelte löschen", true},
    {ids::cmd_del, 0, Kind::Button, 3240, 4500, 915, 495, L"Eintrag löschen", true},
    {ids::cmd_saveplace, 0, Kind::Button, 4440, 4560, 1755, 315, L"wegnetz.lst Speicherort", true},
    {ids::cmd_startpos, 0, Kind::Button, 3120, 360, 1935, 375, L"1. Startposition einstellen",
     true},
    {ids::frame_start, 0, Kind::Panel, 2640, 780, 2475, 3255, L"Startposition", false},
    {ids::cmd_okstartpos, ids::frame_start, Kind::Button, 120, 2880, 2055, 315, L"ok", true},
    {ids::Dir1, ids::frame_start, Kind::Directory, 120, 480, 2055, 2340, nullptr, true},
    {ids::Drive1, ids::frame_start, Kind::Drive, 120, 120, 2055, 315, nullptr, true},
    {ids::lbl_exitstart, ids::frame_start, Kind::CloseLabel, 2160, 120, 255, 255, L"X", true},
    {ids::Dateiauswahl, 0, Kind::Panel, 60, 60, 2895, 3255, L"Dateiauswahl", false},
    {ids::cmd_hier, ids::Dateiauswahl, Kind::Button, 420, 2880, 2115, 255, L"speichern", false},
    {ids::File_file, ids::Dateiauswahl, Kind::Files, 120, 2880, 2655, 285, nullptr, true},
    {ids::Dir_file, ids::Dateiauswahl, Kind::Directory, 120, 720, 2655, 2115, nullptr, true},
    {ids::Drive_file, ids::Dateiauswahl, Kind::Drive, 120, 360, 2655, 315, nullptr, true},
    {ids::Label5, ids::Dateiauswahl, Kind::Transparent, 360, 0, 2055, 255,
     L"+++ wegnetz.lst Browser +++", true},
    {ids::lbl_X, ids::Dateiauswahl, Kind::CloseLabel, 2640, 0, 255, 255, L"X", true},
    {ids::Command1, 0, Kind::Button, 5400, 360, 1935, 375, L"2. Liste erstellen", true},
    {ids::List1, 0, Kind::Entries, 180, 840, 7155, 3180, nullptr, true},
    {ids::img_save, 0, Kind::Image, 6420, 4500, 465, 435, nullptr, true},
    {ids::lbl_generierung, 0, Kind::Transparent, 2100, 60, 975, 315, L"Generierung:", true},
    {ids::img_Exit, 0, Kind::Image, 6960, 4500, 480, 480, nullptr, true},
    {ids::lbl_suchstartpos, 0, Kind::Bordered, 3120, 60, 4215, 255, L"", true},
    {ids::img_pathnotvalid, 0, Kind::Image, 1740, 4500, 480, 480, nullptr, false},
    {ids::lblnumber, 0, Kind::Bordered, 1740, 5040, 735, 255, L"", true},
    {ids::lbl_file, 0, Kind::Bordered, 2520, 5040, 4935, 255, L"", true},
    {ids::lblStatus, 0, Kind::Bordered, 120, 5040, 1575, 255, L"Status", true},
    {ids::Label4, 0, Kind::Label, 120, 5340, 7395, 255, L"", false},
    {ids::lbl_okornot, 0, Kind::Transparent, 180, 480, 2655, 315, L"wegnetz.lst", true},
};

struct Line {
    int parent;
    int x1, y1, x2, y2;
};

// The lines draw the edges of the generation box and of the two borderless panels.
constexpr Line kLines[] = {
    {0, 7380, 0, 7380, 780},
    {0, 7380, 780, 1980, 780},
    {0, 1980, 780, 1980, 0},
    {0, 7380, 0, 1980, 0},
    {ids::frame_start, 2460, 0, 0, 0},
    {ids::frame_start, 2460, 3240, 2460, 0},
    {ids::frame_start, 2460, 3240, 0, 3240},
    {ids::frame_start, 0, 0, 0, 3240},
    {ids::Dateiauswahl, 0, 0, 0, 3240},
    {ids::Dateiauswahl, 0, 3240, 2880, 3240},
    {ids::Dateiauswahl, 2880, 0, 2880, 3240},
    {ids::Dateiauswahl, 2880, 0, 0, 0},
};

// The keyboard's focus order; labels, pictures and lines take no focus.
constexpr int kTabOrder[] = {
    ids::List1,         ids::Command1,       ids::cmd_startpos,   ids::Drive_file,
    ids::Dir_file,      ids::File_file,      ids::Drive1,         ids::Dir1,
    ids::cmd_saveplace, ids::cmd_hier,       ids::cmd_okstartpos, ids::cmd_del,
    ids::Command2,      ids::txt_einzelpfad, ids::cmd_einzel,     ids::cmd_okeinzel};

struct Tip {
    int id;
    const wchar_t* text;
};
constexpr Tip kTips[] = {
    {ids::Command1, L"Listenerstellung starten"},
    {ids::img_save, L"Speichern"},
    {ids::img_Exit, L"EXIT"},
    {ids::img_pathnotvalid, L"Der angewählte Pfad existiert nicht !"},
    {ids::Dir1,
     L"Wählen Sie hier das Haupt-Verzeichnis deren Unterverzeichnisse in die Datei wegnetz.lst "
     L"eingetragen werden sollen !"},
};

const wchar_t* kDateiItems[] = {L"Öffnen", L"speichern", L"speichern unter...", L"EXIT"};
const wchar_t* kOptionenItems[] = {L"Such-Startposition einstellen",
                                   L"wegnetz.lst Speicherort festlegen",
                                   L"vorige Eingabe einstellen", L"doppelte Einträge löschen"};

const Spec* specOf(int id) {
    for (const Spec& s : kControls)
        if (s.id == id) return &s;
    return nullptr;
}

std::wstring windowText(HWND h) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
    return text;
}

void setText(HWND h, const std::wstring& text) {
    if (windowText(h) != text) ::SetWindowTextW(h, text.c_str());
}

void setVisible(HWND h, bool visible) {
    if ((::IsWindowVisible(h) != FALSE) != visible &&
        ((::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
        ::ShowWindow(h, visible ? SW_SHOWNA : SW_HIDE);
}

}  // namespace

struct Form1Window::Control {
    const Spec* spec;
    HWND hwnd;
};

Form1Window::Form1Window(Form1& form)
    : form_(form),
      Dir1_(form.Dir1),
      Dir_file_(form.Dir_file),
      Drive1_(form.Drive1),
      Drive_file_(form.Drive_file),
      File_file_(form.File_file),
      List1_(form.List1) {
    grey_ = ::CreateSolidBrush(kGrey);
    yellow_ = ::CreateSolidBrush(kYellow);
}

Form1Window::~Form1Window() {
    form_.setHost(nullptr);
    info_.reset();
    if (hwnd_ && !destroyed_) {
        // Gone with the object: no shut-down sequence runs for a window that is torn down.
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    if (tooltip_) ::DestroyWindow(tooltip_);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(titleFont_),
                      static_cast<HGDIOBJ>(grey_), static_cast<HGDIOBJ>(yellow_)})
        if (o) ::DeleteObject(o);
}

bool Form1Window::create() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW main{};
        main.cbSize = sizeof main;
        main.style = CS_DBLCLKS;
        main.lpfnWndProc = windowProc;
        main.hInstance = instance;
        main.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        main.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        main.lpszClassName = kClassName;
        main.hIcon = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                         ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
        main.hIconSm = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                         ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        WNDCLASSEXW panel{};
        panel.cbSize = sizeof panel;
        panel.style = CS_DBLCLKS;
        panel.lpfnWndProc = panelProc;
        panel.hInstance = instance;
        panel.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        panel.lpszClassName = kPanelClass;
        if (!::RegisterClassExW(&main) || !::RegisterClassExW(&panel)) return false;
        registered = true;
    }

    hwnd_ = ::CreateWindowExW(0, kClassName, kCaption, kWindowStyle, 0, 0, 0, 0, nullptr, nullptr,
                              instance, this);
    if (!hwnd_) return false;
    dpi_ = windowDpi(hwnd_);
    buildMenu();
    buildControls();
    buildTooltips();
    layOut();
    form_.setHost(this);
    sync();
    return true;
}

void Form1Window::buildMenu() {
    HMENU bar = ::CreateMenu();
    HMENU datei = ::CreatePopupMenu();
    for (int i = 0; i < 4; ++i)
        ::AppendMenuW(datei, MF_STRING, static_cast<UINT_PTR>(ids::kDateisFirst + i),
                      kDateiItems[i]);
    HMENU optionen = ::CreatePopupMenu();
    for (int i = 0; i < 4; ++i)
        ::AppendMenuW(optionen, MF_STRING, static_cast<UINT_PTR>(ids::kOptionensFirst + i),
                      kOptionenItems[i]);
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(datei), L"Datei");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(optionen), L"Optionen");
    // "INFO" is an item of the bar itself: choosing it acts at once, with no item list.
    ::AppendMenuW(bar, MF_STRING, static_cast<UINT_PTR>(ids::kInfoFirst), L"INFO");
    ::SetMenu(hwnd_, bar);
}

void Form1Window::buildControls() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    controls_.reserve(std::size(kControls));
    for (const Spec& s : kControls) {
        HWND parent = s.parent ? control(s.parent) : hwnd_;
        const DWORD shown = s.visible ? WS_VISIBLE : 0;
        const DWORD common = WS_CHILD | WS_CLIPSIBLINGS | shown;
        const HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id));
        HWND h = nullptr;
        switch (s.kind) {
            case Kind::Button:
                h = ::CreateWindowExW(0, L"BUTTON", s.caption,
                                      common | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 0, 0, 0,
                                      0, parent, id, instance, nullptr);
                break;
            case Kind::Edit:
                h = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", s.caption,
                                      common | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, parent, id,
                                      instance, nullptr);
                break;
            case Kind::Label:
            case Kind::Transparent:
                h = ::CreateWindowExW(
                    0, L"STATIC", s.caption,
                    common | SS_NOPREFIX | (s.id == ids::Label5 ? SS_CENTER : SS_LEFT), 0, 0, 0, 0,
                    parent, id, instance, nullptr);
                break;
            case Kind::Bordered:
                // The status row holds paths: one line, the whole text in the tooltip.
                h = ::CreateWindowExW(WS_EX_STATICEDGE, L"STATIC", s.caption,
                                      common | SS_NOPREFIX | SS_LEFTNOWORDWRAP | SS_NOTIFY, 0, 0, 0,
                                      0, parent, id, instance, nullptr);
                break;
            case Kind::CloseLabel:
                h = ::CreateWindowExW(WS_EX_STATICEDGE, L"STATIC", s.caption,
                                      common | SS_NOPREFIX | SS_CENTER | SS_NOTIFY, 0, 0, 0, 0,
                                      parent, id, instance, nullptr);
                break;
            case Kind::Image:
                h = ::CreateWindowExW(0, L"STATIC", nullptr, common | SS_OWNERDRAW | SS_NOTIFY, 0,
                                      0, 0, 0, parent, id, instance, nullptr);
                break;
            case Kind::Panel:
                h = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, s.caption,
                                      common | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, id, instance,
                                      nullptr);
                break;
            case Kind::Entries:
                h = List1_.create(parent, s.id, shown | WS_TABSTOP);
                break;
            case Kind::Directory:
                h = (s.id == ids::Dir1 ? Dir1_ : Dir_file_)
                        .create(parent, s.id, shown | WS_TABSTOP);
                break;
            case Kind::Drive:
                h = (s.id == ids::Drive1 ? Drive1_ : Drive_file_)
                        .create(parent, s.id, shown | WS_TABSTOP, px(s.height, dpi_) * 8);
                break;
            case Kind::Files:
                h = File_file_.create(parent, s.id, shown | WS_TABSTOP);
                break;
        }
        controls_.push_back({&s, h});
    }
    // Earlier controls lie above later ones: each goes to the bottom in the order of creation.
    for (const Control& c : controls_)
        ::SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    for (int id : kTabOrder) {
        HWND h = control(id);
        tabChain_.push_back(h);
        ::SetWindowSubclass(h, keysProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
}

void Form1Window::buildTooltips() {
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (!tooltip_) return;
    // Long hints wrap instead of running across the screen.
    ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaled(400, dpi_));
    auto add = [this](int id, const wchar_t* text) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        HWND h = control(id);
        tool.hwnd = ::GetParent(h);
        tool.uId = reinterpret_cast<UINT_PTR>(h);
        tool.lpszText = const_cast<wchar_t*>(text);
        ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    };
    for (const Tip& t : kTips) add(t.id, t.text);
    add(ids::lblStatus, L"");
    add(ids::lbl_file, L"");
}

void Form1Window::layOut() {
    for (HFONT f : {font_, titleFont_})
        if (f) ::DeleteObject(f);
    font_ = createDialogFont(8, dpi_);
    titleFont_ = createFont(L"Times New Roman", 9.75, dpi_, true);
    metrics_.font = font_;
    metrics_.dpi = dpi_;
    {
        HDC dc = ::GetDC(hwnd_);
        HGDIOBJ old = ::SelectObject(dc, font_);
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc, &tm);
        metrics_.textHeight = tm.tmHeight;
        ::SelectObject(dc, old);
        ::ReleaseDC(hwnd_, dc);
    }

    for (const Control& c : controls_) {
        const Spec& s = *c.spec;
        int height = px(s.height, dpi_);
        if (s.kind == Kind::Drive) {
            // A drop-down list's height is that of its closed field; the list drops below.
            ::SendMessageW(c.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                           std::max(metrics_.textHeight, height - scaled(6, dpi_)));
            ::SendMessageW(c.hwnd, CB_SETITEMHEIGHT, 0, metrics_.rowHeight());
            height *= 8;
        }
        if (s.kind == Kind::Directory)
            ::SendMessageW(c.hwnd, LB_SETITEMHEIGHT, 0, metrics_.rowHeight());
        if (s.kind == Kind::Entries)
            ::SendMessageW(c.hwnd, LB_SETITEMHEIGHT, 0, metrics_.textHeight);
        ::SetWindowPos(c.hwnd, nullptr, px(s.left, dpi_), px(s.top, dpi_), px(s.width, dpi_),
                       height, SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(c.hwnd, WM_SETFONT,
                       reinterpret_cast<WPARAM>(s.id == ids::lbl_okornot ? titleFont_ : font_),
                       FALSE);
    }
    if (tooltip_) ::SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    // The client area at its fixed place on the screen, below the caption and the menu bar.
    RECT outer{px(kPlaceLeft, dpi_), px(kPlaceTop, dpi_), px(kPlaceLeft + kClientWidth, dpi_),
               px(kPlaceTop + kClientHeight, dpi_)};
    ::AdjustWindowRectExForDpi(&outer, kWindowStyle, TRUE, 0, dpi_);
    ::SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left,
                   outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps onto a second line at this width would shift the client area.
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    const int missing = px(kClientHeight, dpi_) - client.bottom;
    if (missing > 0)
        ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left,
                       outer.bottom - outer.top + missing,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form1Window::show() {
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    ::UpdateWindow(hwnd_);
    ::SetFocus(control(ids::List1));
}

HWND Form1Window::control(int id) const {
    for (const Control& c : controls_)
        if (c.spec->id == id) return c.hwnd;
    return nullptr;
}

void Form1Window::sync() {
    if (!hwnd_ || destroyed_) return;
    syncing_ = true;
    setText(control(ids::lblStatus), wideText(form_.lblStatus));
    setText(control(ids::lbl_file), wideText(form_.lbl_file));
    setText(control(ids::lblnumber), wideText(form_.lblnumber));
    setText(control(ids::lbl_suchstartpos), wideText(form_.lbl_suchstartpos));
    setText(control(ids::Label4), wideText(form_.Label4));
    setText(control(ids::txt_einzelpfad), wideText(form_.txt_einzelpfad));
    if (tooltip_) {
        // The status line and the file path are narrow: the whole text shows when the pointer
        // rests on them.
        for (int id : {ids::lblStatus, ids::lbl_file}) {
            HWND h = control(id);
            std::wstring text = windowText(h);
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = ::GetParent(h);
            tool.uId = reinterpret_cast<UINT_PTR>(h);
            tool.lpszText = text.data();
            ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }

    setVisible(control(ids::frame_start), form_.frame_start_visible);
    setVisible(control(ids::Dateiauswahl), form_.Dateiauswahl_visible);
    setVisible(control(ids::File_file), form_.File_file.Visible);
    setVisible(control(ids::cmd_hier), form_.cmd_hier_visible);
    setVisible(control(ids::txt_einzelpfad), form_.txt_einzelpfad_visible);
    setVisible(control(ids::cmd_okeinzel), form_.cmd_okeinzel_visible);
    setVisible(control(ids::img_pathnotvalid), form_.img_pathnotvalid_visible);

    Dir1_.sync();
    Dir_file_.sync();
    Drive1_.sync();
    Drive_file_.sync();
    File_file_.sync();
    List1_.sync();

    // A control that was hidden under the focus would leave the keys with nowhere to go.
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(hwnd_, focus) && !::IsWindowVisible(focus))
        ::SetFocus(control(ids::List1));
    syncing_ = false;
}

template <typename F>
void Form1Window::run(F&& handler) {
    handler();
    sync();
}

template <typename F>
void Form1Window::runLong(F&& handler) {
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    handler();
    // No other handler runs during long work: the clicks and keys made meanwhile are dropped,
    // not replayed afterwards.
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    // A list that took the mouse on the press would otherwise wait for the release dropped
    // above.
    HWND captured = ::GetCapture();
    if (captured && (captured == hwnd_ || ::IsChild(hwnd_, captured))) ::ReleaseCapture();
    ::SetCursor(previous);
    sync();
}

void Form1Window::showProgress() {
    HWND status = control(ids::lblStatus);
    ::SetWindowTextW(status, wideText(form_.lblStatus).c_str());
    // Whatever needs painting is painted (the status line, a window moved over this one), and
    // the system sees a window that answers, so it never marks it "not responding". Input
    // stays queued and is dropped when the work is done.
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageW(&m);
    ::UpdateWindow(status);
    ::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
}

void Form1Window::command(int id, int code, HWND from) {
    // Menus and accelerators come without a control.
    if (!from) {
        if (id >= ids::kDateisFirst - ids::kMenuSpan && id < ids::kDateisFirst + ids::kMenuSpan)
            run([&] { form_.dateis_Click(static_cast<std::int16_t>(id - ids::kDateisFirst)); });
        else if (id >= ids::kOptionensFirst - ids::kMenuSpan &&
                 id < ids::kOptionensFirst + ids::kMenuSpan) {
            const auto index = static_cast<std::int16_t>(id - ids::kOptionensFirst);
            if (index == 3)
                runLong([&] { form_.optionens_Click(index); });
            else
                run([&] { form_.optionens_Click(index); });
        } else if (id >= ids::kInfoFirst - ids::kMenuSpan && id < ids::kInfoFirst + ids::kMenuSpan)
            run([&] { form_.info_Click(static_cast<std::int16_t>(id - ids::kInfoFirst)); });
        return;
    }
    auto pickedDrive = [&](DriveListView& view) {
        const bool dropped = ::SendMessageW(from, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (syncing_ || (code != CBN_SELENDOK && !(code == CBN_SELCHANGE && !dropped))) return;
        run([&] { view.picked(); });
    };
    switch (id) {
        case ids::Drive1:
            pickedDrive(Drive1_);
            return;
        case ids::Drive_file:
            pickedDrive(Drive_file_);
            return;
        case ids::Dir1:
        case ids::Dir_file:
            if (code == LBN_DBLCLK)
                run([&] { (id == ids::Dir1 ? Dir1_ : Dir_file_).openSelected(); });
            return;
        case ids::List1:
            if (code == LBN_SELCHANGE && !syncing_) {
                const auto index = static_cast<int>(::SendMessageW(from, LB_GETCURSEL, 0, 0));
                run([&] {
                    form_.List1.setListIndex(static_cast<std::int16_t>(index));
                    form_.List1_Click();
                });
            }
            return;
        case ids::File_file:
            if (code == LBN_SELCHANGE && !syncing_) {
                const auto index = static_cast<int>(::SendMessageW(from, LB_GETCURSEL, 0, 0));
                runLong([&] {
                    File_file_.clicked(index);
                    form_.File_file_Click();
                });
            }
            return;
        case ids::txt_einzelpfad:
            if (code == EN_CHANGE && !syncing_) form_.txt_einzelpfad = utf8Text(windowText(from));
            return;
        default:
            break;
    }
    // Buttons report BN_CLICKED, clickable labels and pictures STN_CLICKED; both are 0.
    if (code != BN_CLICKED) return;
    switch (id) {
        case ids::cmd_startpos:
            return run([&] { form_.cmd_startpos_Click(); });
        case ids::cmd_okstartpos:
            return run([&] { form_.cmd_okstartpos_Click(); });
        case ids::lbl_exitstart:
            return run([&] { form_.lbl_exitstart_Click(); });
        case ids::Command1:
            return runLong([&] { form_.Command1_Click(); });
        case ids::Command2:
            return runLong([&] { form_.Command2_Click(); });
        case ids::cmd_del:
            return run([&] { form_.cmd_del_Click(); });
        case ids::cmd_einzel:
            return run([&] { form_.cmd_einzel_Click(); });
        case ids::cmd_okeinzel:
            return run([&] { form_.cmd_okeinzel_Click(); });
        case ids::cmd_saveplace:
            return run([&] { form_.cmd_saveplace_Click(); });
        case ids::cmd_hier:
            return runLong([&] { form_.cmd_hier_Click(); });
        case ids::lbl_X:
            return run([&] { form_.lbl_X_Click(); });
        case ids::img_save:
            return runLong([&] { form_.img_save_Click(); });
        case ids::img_Exit:
            return run([&] { form_.img_Exit_Click(); });
        default:
            return;
    }
}

void Form1Window::measure(MEASUREITEMSTRUCT& item) const {
    switch (item.CtlID) {
        case ids::List1:
            item.itemHeight = static_cast<UINT>(metrics_.textHeight);
            break;
        case ids::Drive1:
        case ids::Drive_file:
            if (item.itemID == static_cast<UINT>(-1)) {
                const Spec* s = specOf(static_cast<int>(item.CtlID));
                item.itemHeight = static_cast<UINT>(
                    std::max(metrics_.textHeight, px(s->height, dpi_) - scaled(6, dpi_)));
            } else {
                item.itemHeight = static_cast<UINT>(metrics_.rowHeight());
            }
            break;
        default:
            item.itemHeight = static_cast<UINT>(metrics_.rowHeight());
            break;
    }
}

void Form1Window::draw(const DRAWITEMSTRUCT& item) const {
    switch (item.CtlID) {
        case ids::List1:
            return List1_.draw(item, metrics_);
        case ids::Dir1:
            return Dir1_.draw(item, metrics_);
        case ids::Dir_file:
            return Dir_file_.draw(item, metrics_);
        case ids::Drive1:
            return Drive1_.draw(item, metrics_);
        case ids::Drive_file:
            return Drive_file_.draw(item, metrics_);
        case ids::img_save:
        case ids::img_Exit:
        case ids::img_pathnotvalid: {
            ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
            const Picture which = item.CtlID == ids::img_save   ? Picture::Save
                                  : item.CtlID == ids::img_Exit ? Picture::Exit
                                                                : Picture::Warning;
            // The pictures are stretched to their controls.
            drawPicture(item.hDC, which, item.rcItem);
            return;
        }
        default:
            return;
    }
}

HBRUSH Form1Window::colours(HWND h, HDC dc) const {
    const int id = ::GetDlgCtrlID(h);
    switch (id) {
        case ids::lbl_exitstart:
        case ids::lbl_X:
            ::SetBkColor(dc, kGrey);
            return grey_;
        case ids::Label5:
            // Transparent over the grey panel.
            ::SetBkMode(dc, TRANSPARENT);
            return grey_;
        case ids::lbl_okornot:
            ::SetTextColor(dc, kTitleGrey);
            ::SetBkMode(dc, TRANSPARENT);
            return ::GetSysColorBrush(COLOR_BTNFACE);
        case ids::lbl_generierung:
            ::SetBkMode(dc, TRANSPARENT);
            return ::GetSysColorBrush(COLOR_BTNFACE);
        case ids::Label4:
            ::SetBkColor(dc, kYellow);
            return yellow_;
        default:
            break;
    }
    // Buttons in a panel stand on its grey.
    HWND parent = ::GetParent(h);
    if (parent != hwnd_) {
        ::SetBkColor(dc, kGrey);
        return grey_;
    }
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    return ::GetSysColorBrush(COLOR_BTNFACE);
}

bool Form1Window::setPointer(HWND over) const {
    if (over == control(ids::img_save)) {
        ::SetCursor(pointer(Pointer::Save));
        return true;
    }
    if (over == control(ids::img_Exit)) {
        ::SetCursor(pointer(Pointer::Exit));
        return true;
    }
    return false;
}

void Form1Window::paintLines(HWND surface, HDC dc) const {
    const int panel = surface == hwnd_ ? 0 : ::GetDlgCtrlID(surface);
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = ::SelectObject(dc, pen);
    for (const Line& l : kLines) {
        if (l.parent != panel) continue;
        const int x1 = px(l.x1, dpi_), y1 = px(l.y1, dpi_), x2 = px(l.x2, dpi_),
                  y2 = px(l.y2, dpi_);
        ::MoveToEx(dc, x1, y1, nullptr);
        ::LineTo(dc, x2, y2);
        // LineTo leaves out the last point; a line of the layout holds both of its ends.
        ::SetPixel(dc, x2, y2, ::GetSysColor(COLOR_WINDOWTEXT));
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void Form1Window::moveFocus(HWND from, bool backwards) {
    auto at = std::find(tabChain_.begin(), tabChain_.end(), from);
    if (at == tabChain_.end()) return;
    const auto n = static_cast<std::ptrdiff_t>(tabChain_.size());
    std::ptrdiff_t i = at - tabChain_.begin();
    for (std::ptrdiff_t step = 1; step < n; ++step) {
        i = (i + (backwards ? n - 1 : 1)) % n;
        HWND next = tabChain_[static_cast<std::size_t>(i)];
        if (::IsWindowVisible(next) && ::IsWindowEnabled(next)) {
            ::SetFocus(next);
            return;
        }
    }
}

void Form1Window::showInfoDialog() {
    if (info_ && info_->hwnd()) {
        ::SetForegroundWindow(info_->hwnd());
        return;
    }
    info_ = std::make_unique<Form2Window>();
    info_->setClosed([this] { infoClosed(); });
    info_->load();
}

void Form1Window::infoClosed() {
    // The dialog object is dropped later, outside its own window procedure.
    if (destroyed_ && lastClosed_) lastClosed_();
}

void Form1Window::unloadInfoDialog() {
    if (info_ && info_->hwnd()) info_->unload();
}

void Form1Window::unloadMainWindow() {
    if (hwnd_ && !destroyed_) ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

LRESULT Form1Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_MEASUREITEM:
            measure(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_DRAWITEM:
            draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return reinterpret_cast<LRESULT>(
                colours(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)));
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && setPointer(reinterpret_cast<HWND>(wParam)))
                return TRUE;
            break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd_, &ps);
            paintLines(hwnd_, dc);
            ::EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(hwnd_, focus)) focusBeforeDeactivation_ = focus;
            } else {
                HWND back = focusBeforeDeactivation_;
                if (!back || !::IsWindow(back) || !::IsWindowVisible(back))
                    back = control(ids::List1);
                if (back) ::SetFocus(back);
            }
            return 0;
        case WM_DPICHANGED: {
            dpi_ = effectiveDpi(HIWORD(wParam));
            ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaled(400, dpi_));
            layOut();
            return 0;
        }
        case WM_CLOSE:
            if (form_.Form_Unload()) {
                ::DestroyWindow(hwnd_);
            } else {
                // The list could not be saved: the window stays so that nothing is lost.
                sync();
            }
            return 0;
        case WM_DESTROY:
            destroyed_ = true;
            form_.setHost(nullptr);
            if (tooltip_) {
                ::DestroyWindow(tooltip_);
                tooltip_ = nullptr;
            }
            if ((!info_ || !info_->hwnd()) && lastClosed_) lastClosed_();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Form1Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<Form1Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form1Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT CALLBACK Form1Window::panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND root = ::GetAncestor(hwnd, GA_ROOT);
    auto* self =
        root ? reinterpret_cast<Form1Window*>(::GetWindowLongPtrW(root, GWLP_USERDATA)) : nullptr;
    if (self) {
        switch (message) {
            // The panel's controls report to the window, as if they stood on it.
            case WM_COMMAND:
            case WM_MEASUREITEM:
            case WM_DRAWITEM:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN:
                return self->handle(message, wParam, lParam);
            case WM_ERASEBKGND: {
                RECT r;
                ::GetClientRect(hwnd, &r);
                ::FillRect(reinterpret_cast<HDC>(wParam), &r, self->grey_);
                return TRUE;
            }
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = ::BeginPaint(hwnd, &ps);
                self->paintLines(hwnd, dc);
                ::EndPaint(hwnd, &ps);
                return 0;
            }
            default:
                break;
        }
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Form1Window::keysProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Form1Window*>(data);
    const int id = ::GetDlgCtrlID(hwnd);
    switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_TAB) {
                self->moveFocus(hwnd, ::GetKeyState(VK_SHIFT) < 0);
                return 0;
            }
            if (wParam == VK_RETURN) {
                wchar_t cls[16] = {};
                ::GetClassNameW(hwnd, cls, 16);
                if (::lstrcmpiW(cls, L"BUTTON") == 0) {
                    ::SendMessageW(hwnd, BM_CLICK, 0, 0);
                    return 0;
                }
                if (id == ids::Dir1 || id == ids::Dir_file) {
                    self->run(
                        [&] { (id == ids::Dir1 ? self->Dir1_ : self->Dir_file_).openSelected(); });
                    return 0;
                }
            }
            break;
        case WM_CHAR:
            // Tab and Enter were handled on the key press; the edit box would only beep.
            if (wParam == L'\t' || wParam == L'\r') return 0;
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(hwnd, keysProc, 1);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace wegnetz::win32
