#include "win32/form1_window.h"

#include <commctrl.h>

#include <string_view>

#include "win32/dpi.h"
#include "win32/pictures.h"
#include "win32/walk_progress.h"

namespace wegnetz::win32 {

namespace {

// No WS_CLIPCHILDREN: the window paints its background below its transparent labels.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

const layout::Window& window() { return layout::kForm1; }

// The Click handlers of the buttons, labels and images, by the control they serve. Long work
// shows the wait pointer and drops the input made meanwhile.
struct ClickHandler {
    const char* control;
    void (Form1::*handler)();
    bool longWork;
};
constexpr ClickHandler kClicks[] = {
    {"cmd_startpos", &Form1::cmd_startpos_Click, false},
    {"cmd_okstartpos", &Form1::cmd_okstartpos_Click, false},
    {"lbl_exitstart", &Form1::lbl_exitstart_Click, false},
    // The generation runs its walk in a loop of its own (runWalk).
    {"Command1", &Form1::Command1_Click, false},
    {"Command2", &Form1::Command2_Click, true},
    {"cmd_del", &Form1::cmd_del_Click, false},
    {"cmd_einzel", &Form1::cmd_einzel_Click, false},
    {"cmd_okeinzel", &Form1::cmd_okeinzel_Click, false},
    {"cmd_saveplace", &Form1::cmd_saveplace_Click, false},
    {"cmd_hier", &Form1::cmd_hier_Click, true},
    {"lbl_X", &Form1::lbl_X_Click, false},
    {"img_save", &Form1::img_save_Click, true},
    {"img_Exit", &Form1::img_Exit_Click, false},
};

// The Click handlers of the indexed menus, by the name of their array.
struct MenuHandler {
    const char* array;
    void (Form1::*handler)(std::int16_t);
};
constexpr MenuHandler kMenus[] = {
    {"dateis", &Form1::dateis_Click},
    {"optionens", &Form1::optionens_Click},
    {"info", &Form1::info_Click},
};

// The menu items that save or go through the whole list.
bool longMenuWork(std::string_view array, int index) {
    return (array == "dateis" && index == DateisIndex::kSave) ||
           (array == "optionens" && index == OptionensIndex::kRemoveDuplicates);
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
    if (((::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
        ::ShowWindow(h, visible ? SW_SHOWNA : SW_HIDE);
}

}  // namespace

Form1Window::Form1Window(Form1& form)
    : form_(form),
      controls_(window()),
      Dir1_(form.Dir1),
      Dir_file_(form.Dir_file),
      Drive1_(form.Drive1),
      Drive_file_(form.Drive_file),
      File_file_(form.File_file),
      List1_(form.List1) {
    info_.setClosed([this] { infoClosed(); });
}

Form1Window::~Form1Window() {
    form_.setHost(nullptr);
    info_.form.Unload();
    if (hwnd_ && !destroyed_) {
        // Gone with the object: no shut-down sequence runs for a window that is torn down.
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
}

bool Form1Window::create() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    static bool registered = false;
    if (!registered) {
        const Picture icon = pictureOf(window().icon);
        WNDCLASSEXW main{};
        main.cbSize = sizeof main;
        main.style = CS_DBLCLKS;
        main.lpfnWndProc = windowProc;
        main.hInstance = instance;
        main.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        main.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        main.lpszClassName = kClassName;
        main.hIcon = static_cast<HICON>(::LoadImageW(
            instance, MAKEINTRESOURCEW(pictureResource(icon)), IMAGE_ICON,
            ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
        main.hIconSm = static_cast<HICON>(::LoadImageW(
            instance, MAKEINTRESOURCEW(pictureResource(icon)), IMAGE_ICON,
            ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        if (!::RegisterClassExW(&main)) return false;
        registered = true;
    }

    hwnd_ = ::CreateWindowExW(0, kClassName, wideText(window().caption).c_str(), kWindowStyle, 0, 0,
                              0, 0, nullptr, nullptr, instance, this);
    if (!hwnd_) return false;
    ::SetMenu(hwnd_, createMenuBar(window()));
    controls_.create(hwnd_, [this](const layout::Control& row, HWND parent, int id, DWORD style) {
        return makeList(row, parent, id, style);
    });
    // The status line and the file path are narrow: the whole text shows when the pointer
    // rests on them (the status line's only where it is cut).
    controls_.setTooltip(control("lblStatus"), L"");
    controls_.setTooltip(control("lbl_file"), L"");
    place();
    form_.setHost(this);
    sync();
    return true;
}

HWND Form1Window::makeList(const layout::Control& row, HWND parent, int id, DWORD style) {
    const std::string_view name = row.name;
    switch (row.kind) {
        case layout::Kind::ListBox:
            return List1_.create(parent, id, style);
        case layout::Kind::DirectoryList:
            if (name == "Dir1") return Dir1_.create(parent, id, style);
            if (name == "Dir_file") return Dir_file_.create(parent, id, style);
            break;
        case layout::Kind::DriveList:
            if (name == "Drive1") return Drive1_.create(parent, id, style, 0);
            if (name == "Drive_file") return Drive_file_.create(parent, id, style, 0);
            break;
        case layout::Kind::FileList:
            return File_file_.create(parent, id, style);
        default:
            break;
    }
    return nullptr;
}

void Form1Window::place() {
    const UINT dpi = controls_.dpi();
    const layout::Window& w = window();
    // The client area at its fixed place on the screen, below the caption and the menu bar.
    RECT outer{px(w.screenLeft, dpi), px(w.screenTop, dpi), px(w.screenLeft + w.clientWidth, dpi),
               px(w.screenTop + w.clientHeight, dpi)};
    ::AdjustWindowRectExForDpi(&outer, kWindowStyle, TRUE, 0, dpi);
    placeAt(outer);
}

void Form1Window::placeAt(const RECT& outer) {
    ::SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left,
                   outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps onto a second line at this width would shift the client area.
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    const int missing = px(window().clientHeight, controls_.dpi()) - client.bottom;
    if (missing > 0)
        ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left,
                       outer.bottom - outer.top + missing,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void Form1Window::show() {
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    ::UpdateWindow(hwnd_);
    ::SetFocus(control("List1"));
}

void Form1Window::sync() {
    if (!hwnd_ || destroyed_) return;
    syncing_ = true;
    setText(control("lblStatus"), wideText(form_.lblStatus));
    setText(control("lbl_file"), wideText(form_.lbl_file));
    setText(control("lblnumber"), wideText(form_.lblnumber));
    setText(control("lbl_suchstartpos"), wideText(form_.lbl_suchstartpos));
    setText(control("Label4"), wideText(form_.Label4));
    setText(control("txt_einzelpfad"), wideText(form_.txt_einzelpfad));
    const std::wstring status = wideText(form_.lblStatus);
    controls_.setTooltip(control("lblStatus"),
                         controls_.textCut(control("lblStatus"), status) ? status : L"");
    controls_.setTooltip(control("lbl_file"), wideText(form_.lbl_file));

    setVisible(control("frame_start"), form_.frame_start_visible);
    setVisible(control("Dateiauswahl"), form_.Dateiauswahl_visible);
    setVisible(control("File_file"), form_.File_file.Visible);
    setVisible(control("cmd_hier"), form_.cmd_hier_visible);
    setVisible(control("txt_einzelpfad"), form_.txt_einzelpfad_visible);
    setVisible(control("cmd_okeinzel"), form_.cmd_okeinzel_visible);
    setVisible(control("img_pathnotvalid"), form_.img_pathnotvalid_visible);

    Dir1_.sync();
    Dir_file_.sync();
    Drive1_.sync();
    Drive_file_.sync();
    File_file_.sync();
    List1_.sync();

    // A control that was hidden under the focus would leave the keys with nowhere to go.
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(hwnd_, focus) && !::IsWindowVisible(focus)) ::SetFocus(control("List1"));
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
    dropQueuedInput();
    // A list that took the mouse on the press would otherwise wait for the release dropped
    // above.
    HWND captured = ::GetCapture();
    if (captured && (captured == hwnd_ || ::IsChild(hwnd_, captured))) ::ReleaseCapture();
    ::SetCursor(previous);
    sync();
}

void Form1Window::showProgress() {
    HWND status = control("lblStatus");
    ::SetWindowTextW(status, wideText(form_.lblStatus).c_str());
    // Whatever needs painting is painted (the status line, a window moved over this one).
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageW(&m);
    ::UpdateWindow(status);
}

void Form1Window::runWalk(ListWalk& walk) {
    walking_ = &walk;
    runWalkInWindow(walk, hwnd_);
    walking_ = nullptr;
}

void Form1Window::showState() {
    // A handler is still running; its message box comes up over the window as it is now.
    if (!syncing_) sync();
}

void Form1Window::menu(int id) {
    std::string_view array;
    int index = 0;
    if (!menuItemOf(window(), id, array, index)) return;
    for (const MenuHandler& m : kMenus) {
        if (array != m.array) continue;
        const auto i = static_cast<std::int16_t>(index);
        if (longMenuWork(array, index))
            runLong([&] { (form_.*m.handler)(i); });
        else
            run([&] { (form_.*m.handler)(i); });
        return;
    }
}

void Form1Window::click(const layout::Control& row) {
    for (const ClickHandler& c : kClicks) {
        if (std::string_view(c.control) != row.name) continue;
        if (c.longWork)
            runLong([&] { (form_.*c.handler)(); });
        else
            run([&] { (form_.*c.handler)(); });
        return;
    }
}

void Form1Window::command(int id, int code, HWND from) {
    // No handler runs while a generation walks; its own loop drops the input meanwhile.
    if (walking_) return;
    // Menus and accelerators come without a control.
    if (!from) return menu(id);
    const layout::Control* row = controls_.rowOf(from);
    if (!row) return;
    if (from == Drive1_.hwnd() || from == Drive_file_.hwnd()) {
        // The drives are read again as the list opens: a drive mapped or a stick plugged in
        // since is there to pick.
        if (code == CBN_DROPDOWN) {
            (from == Drive1_.hwnd() ? Drive1_ : Drive_file_).sync();
            return;
        }
        // A pick in the closed field, or the end of a pick in the opened list.
        const bool dropped = ::SendMessageW(from, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (syncing_ || (code != CBN_SELENDOK && !(code == CBN_SELCHANGE && !dropped))) return;
        run([&] { (from == Drive1_.hwnd() ? Drive1_ : Drive_file_).picked(); });
        return;
    }
    if (from == Dir1_.hwnd() || from == Dir_file_.hwnd()) {
        if (code == LBN_DBLCLK)
            run([&] { (from == Dir1_.hwnd() ? Dir1_ : Dir_file_).openSelected(); });
        return;
    }
    if (from == List1_.hwnd()) {
        // A selection by click or by the keys; the focus alone selects nothing.
        if (code == LBN_SELCHANGE && !syncing_) {
            const auto index = static_cast<int>(::SendMessageW(from, LB_GETCURSEL, 0, 0));
            run([&] {
                form_.List1.setListIndex(static_cast<std::int16_t>(index));
                form_.List1_Click();
            });
        }
        return;
    }
    if (from == File_file_.hwnd()) {
        if (code == LBN_SELCHANGE && !syncing_) {
            const auto index = static_cast<int>(::SendMessageW(from, LB_GETCURSEL, 0, 0));
            runLong([&] {
                File_file_.clicked(index);
                form_.File_file_Click();
            });
        }
        return;
    }
    if (row->kind == layout::Kind::TextBox) {
        if (code == EN_CHANGE && !syncing_) form_.txt_einzelpfad = utf8Text(windowText(from));
        return;
    }
    // Buttons report BN_CLICKED, clickable labels and pictures STN_CLICKED; both are 0.
    if (code == BN_CLICKED) click(*row);
}

bool Form1Window::drawList(const DRAWITEMSTRUCT& item) const {
    const ListMetrics& metrics = controls_.metrics();
    if (item.hwndItem == List1_.hwnd()) {
        List1_.draw(item, metrics);
    } else if (item.hwndItem == Dir1_.hwnd() || item.hwndItem == Dir_file_.hwnd()) {
        (item.hwndItem == Dir1_.hwnd() ? Dir1_ : Dir_file_).draw(item, metrics);
    } else if (item.hwndItem == Drive1_.hwnd() || item.hwndItem == Drive_file_.hwnd()) {
        (item.hwndItem == Drive1_.hwnd() ? Drive1_ : Drive_file_).draw(item, metrics);
    } else {
        return false;
    }
    return true;
}

void Form1Window::showInfoDialog() { info_.form.Show(); }

void Form1Window::infoClosed() {
    if (destroyed_ && lastClosed_) lastClosed_();
}

void Form1Window::unloadInfoDialog() { info_.form.Unload(); }

void Form1Window::unloadMainWindow() {
    if (hwnd_ && !destroyed_) ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

LRESULT Form1Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case kEnterPressed: {
            // Enter opens the folder selected in a directory list, and in the box of a single
            // entry it is "ok.".
            HWND from = controls_.byId(static_cast<int>(wParam));
            if (walking_) return 0;
            if (from == Dir1_.hwnd()) run([&] { Dir1_.openSelected(); });
            if (from == Dir_file_.hwnd()) run([&] { Dir_file_.openSelected(); });
            if (from == control("txt_einzelpfad") && form_.cmd_okeinzel_visible)
                click(*controls_.rowOf(control("cmd_okeinzel")));
            return 0;
        }
        case WM_MEASUREITEM:
            controls_.measure(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (!drawList(item)) controls_.draw(item);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (HBRUSH b = controls_.colours(reinterpret_cast<HWND>(lParam),
                                             reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(b);
            break;
        case WM_SETCURSOR:
            if (walking_) {
                // Busy, but the progress dialog's button stays in reach.
                ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
                return TRUE;
            }
            if (LOWORD(lParam) == HTCLIENT && controls_.setPointer(reinterpret_cast<HWND>(wParam)))
                return TRUE;
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(hwnd_, focus)) focusBeforeDeactivation_ = focus;
            } else {
                HWND back = focusBeforeDeactivation_;
                if (!back || !::IsWindow(back) || !::IsWindowVisible(back)) back = control("List1");
                if (back) ::SetFocus(back);
            }
            return 0;
        case WM_DPICHANGED:
            // The window moved to a screen of another scaling: the system suggests where it
            // goes and how large it is there, so that it does not jump away from the pointer.
            controls_.layOut(HIWORD(wParam));
            if (lParam)
                placeAt(*reinterpret_cast<const RECT*>(lParam));
            else
                place();
            // A text that fitted at the old scaling may be cut at the new one: its tooltip.
            sync();
            return 0;
        case WM_CLOSE:
            if (walking_) {
                // Closing the window during a generation cancels it; the window stays.
                walking_->cancel();
                return 0;
            }
            if (form_.Form_Unload()) {
                ::DestroyWindow(hwnd_);
            } else {
                // The list could not be saved: the window stays so that nothing is lost.
                sync();
            }
            return 0;
        case WM_DESTROY:
            controls_.windowDestroyed();
            destroyed_ = true;
            form_.setHost(nullptr);
            if (!info_.window() && lastClosed_) lastClosed_();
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

}  // namespace wegnetz::win32
