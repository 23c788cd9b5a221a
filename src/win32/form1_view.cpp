#include "win32/form1_view.h"

#include <commctrl.h>

#include <functional>
#include <string_view>

#include "core/forms/form1_bindings.h"
#include "win32/dpi.h"
#include "win32/menu_bar.h"
#include "win32/pictures.h"
#include "win32/walk_progress.h"

namespace wegnetz::win32 {

namespace {

// No WS_CLIPCHILDREN: the window paints its background below its transparent labels.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

const layout::Window& window() { return layout::kForm1; }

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

// The list views over the table's models, one for each of its rows.
template <typename View, typename Model, std::size_t N>
std::vector<Form1View::Bound<View>> viewsOf(Form1& form,
                                            const form1_bindings::List<Model> (&table)[N]) {
    std::vector<Form1View::Bound<View>> views;
    for (const auto& row : table)
        views.push_back({row.control, std::make_unique<View>(form.*row.model)});
    return views;
}

// The bound view whose window is `h`; nullptr when none is.
template <typename View>
Form1View::Bound<View>* boundOf(std::vector<Form1View::Bound<View>>& views, HWND h) {
    for (auto& v : views)
        if (h && v.view->hwnd() == h) return &v;
    return nullptr;
}

// The bound view of the control `name`; nullptr when none is.
template <typename View>
View* viewNamed(const std::vector<Form1View::Bound<View>>& views, std::string_view name) {
    for (const auto& v : views)
        if (name == v.control) return v.view.get();
    return nullptr;
}

}  // namespace

Form1View::Form1View(Form1& form)
    : LayoutWindow(window()),
      form_(form),
      directoryLists_(viewsOf<DirectoryListView>(form, form1_bindings::kDirectoryLists)),
      driveLists_(viewsOf<DriveListView>(form, form1_bindings::kDriveLists)),
      fileLists_(viewsOf<FileListView>(form, form1_bindings::kFileLists)),
      entryLists_(viewsOf<EntryListView>(form, form1_bindings::kEntryLists)) {
    info_.setClosed([this] { infoClosed(); });
}

Form1View::~Form1View() {
    form_.setHost(nullptr);
    info_.form.Unload();
    // Gone with the object: no shut-down sequence runs for a window that is torn down.
    destroyQuietly();
}

bool Form1View::create() {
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
                              0, 0, nullptr, nullptr, instance, static_cast<LayoutWindow*>(this));
    if (!hwnd_) return false;
    ::SetMenu(hwnd_, createMenuBar(window()));
    controls_.create(hwnd_, [this](const layout::Control& row, HWND parent, int id, DWORD style) {
        return makeList(row, parent, id, style);
    });
    // The status line and the file path are narrow: the whole text shows when the pointer
    // rests on them (the status line's only where it is cut).
    for (const form1_bindings::Tooltip& t : form1_bindings::kTooltips)
        controls_.setTooltip(control(t.control), L"");
    // An entry too long for its row shows whole when the pointer rests on it.
    for (auto& l : entryLists_) {
        EntryListView* v = l.view.get();
        controls_.setTooltip(v->hwnd(), L"");
        v->setHovered([this, v](int row) {
            controls_.setTooltip(v->hwnd(), v->cutText(row, controls_.metrics()));
        });
    }
    place();
    form_.setHost(this);
    sync();
    return true;
}

HWND Form1View::makeList(const layout::Control& row, HWND parent, int id, DWORD style) {
    switch (row.kind) {
        case layout::Kind::ListBox:
            if (EntryListView* v = viewNamed(entryLists_, row.name))
                return v->create(parent, id, style, row.path);
            break;
        case layout::Kind::DirectoryList:
            if (DirectoryListView* v = viewNamed(directoryLists_, row.name))
                return v->create(parent, id, style);
            break;
        case layout::Kind::DriveList:
            if (DriveListView* v = viewNamed(driveLists_, row.name))
                return v->create(parent, id, style, 0);
            break;
        case layout::Kind::FileList:
            if (FileListView* v = viewNamed(fileLists_, row.name))
                return v->create(parent, id, style);
            break;
        default:
            break;
    }
    return nullptr;
}

void Form1View::place() {
    const UINT dpi = controls_.dpi();
    const layout::Window& w = window();
    // The client area at its fixed place on the screen, below the caption and the menu bar.
    RECT outer{px(w.screenLeft, dpi), px(w.screenTop, dpi), px(w.screenLeft + w.clientWidth, dpi),
               px(w.screenTop + w.clientHeight, dpi)};
    ::AdjustWindowRectExForDpi(&outer, kWindowStyle, TRUE, 0, dpi);
    placeAt(outer);
}

void Form1View::placeAt(const RECT& outer) {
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

void Form1View::show() {
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    ::UpdateWindow(hwnd_);
    ::SetFocus(control(form1_bindings::kFocusFallback));
}

void Form1View::sync() {
    using namespace form1_bindings;
    if (!hwnd_) return;
    syncing_ = true;
    for (const Text& t : kTexts) setText(control(t.control), wideText(t.text(form_)));
    for (const Tooltip& t : kTooltips) {
        const std::wstring text = wideText(find(kTexts, t.control)->text(form_));
        HWND h = control(t.control);
        controls_.setTooltip(h, !t.onlyWhenCut || controls_.textCut(h, text) ? text : L"");
    }
    for (const Visibility& v : kVisibility) setVisible(control(v.control), v.visible(form_));

    for (auto& l : directoryLists_) l.view->sync();
    for (auto& l : driveLists_) l.view->sync();
    for (auto& l : fileLists_) l.view->sync();
    for (auto& l : entryLists_) l.view->sync();

    // A control that was hidden under the focus leaves it on the window itself (or on the
    // hidden control), where no key does anything.
    HWND focus = ::GetFocus();
    if (focus == hwnd_ || (focus && ::IsChild(hwnd_, focus) && !::IsWindowVisible(focus)))
        ::SetFocus(control(kFocusFallback));
    syncing_ = false;
}

int Form1View::entryCount() const {
    int count = 0;
    for (const auto& l : entryLists_) count += l.view->count();
    return count;
}

void Form1View::placeFocus(const char* after, HWND before) {
    using namespace form1_bindings;
    if (!after || destroyed_) return;
    const bool hidden = before && ::IsChild(hwnd_, before) && !::IsWindowVisible(before);
    const char* to = focusAfter(form_, after, hidden);
    if (!to) return;
    HWND target = control(to);
    ::SetFocus(target);
    const layout::Control* row = controls_.rowOf(target);
    if (row && row->kind == layout::Kind::TextBox) ::SendMessageW(target, EM_SETSEL, 0, -1);
}

template <typename F>
void Form1View::run(F&& handler, bool longWork, const char* after) {
    using namespace form1_bindings;
    HWND before = ::GetFocus();
    const int entriesBefore = entryCount();
    auto done = [&] {
        if (!after || destroyed_) return;
        if (entryCount() > entriesBefore)
            for (const ShowAppended& a : kShowAppended)
                if (std::string_view(a.after) == after)
                    if (EntryListView* v = viewNamed(entryLists_, a.list)) v->showLast();
        placeFocus(after, before);
    };
    if (!longWork) {
        handler();
        sync();
        done();
        return;
    }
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
    done();
}

void Form1View::runWalk(ListWalk& walk) {
    walking_ = &walk;
    runWalkInWindow(walk, hwnd_);
    walking_ = nullptr;
}

void Form1View::showState() {
    // A handler is still running; its message box comes up over the window as it is now.
    if (!syncing_) sync();
}

void Form1View::menu(int id) {
    std::string_view array;
    int index = 0;
    if (!menuItemOf(window(), id, array, index)) return;
    const form1_bindings::Menu* m = form1_bindings::findMenu(array);
    if (!m) return;
    const auto i = static_cast<std::int16_t>(index);
    run([&] { std::invoke(m->handler, form_, i); }, form1_bindings::isLongWork(array, index));
}

void Form1View::click(const layout::Control& row) {
    if (const form1_bindings::Click* c = form1_bindings::find(form1_bindings::kClicks, row.name))
        run([&] { std::invoke(c->handler, form_); }, c->longWork, c->control);
}

void Form1View::command(int id, int code, HWND from) {
    using namespace form1_bindings;
    // No handler runs while a generation walks; its own loop drops the input meanwhile.
    if (walking_) return;
    // Menus and accelerators come without a control.
    if (!from) return menu(id);
    const layout::Control* row = controls_.rowOf(from);
    if (!row) return;
    if (Bound<DriveListView>* drive = boundOf(driveLists_, from)) {
        // The drives are read again as the list opens: a drive mapped or a stick plugged in
        // since is there to pick.
        if (code == CBN_DROPDOWN) {
            drive->view->sync();
            return;
        }
        // A pick in the closed field, or the end of a pick in the opened list.
        const bool dropped = ::SendMessageW(from, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (syncing_ || (code != CBN_SELENDOK && !(code == CBN_SELCHANGE && !dropped))) return;
        run([&] { drive->view->picked(); });
        return;
    }
    if (Bound<DirectoryListView>* dir = boundOf(directoryLists_, from)) {
        if (code == LBN_DBLCLK) run([&] { dir->view->openSelected(); });
        return;
    }
    // A selection by click or by the keys; the focus alone selects nothing.
    const Selection* selection = find(kSelections, row->name);
    if (Bound<EntryListView>* entries = boundOf(entryLists_, from)) {
        if (code == LBN_SELCHANGE && !syncing_ && selection) {
            const auto index = static_cast<int>(::SendMessageW(from, LB_GETCURSEL, 0, 0));
            EntryList* model = modelOf(form_, kEntryLists, entries->control);
            run(
                [&] {
                    model->setListIndex(static_cast<std::int16_t>(index));
                    std::invoke(selection->handler, form_);
                },
                selection->longWork, selection->control);
        }
        return;
    }
    if (Bound<FileListView>* files = boundOf(fileLists_, from)) {
        if (code == LBN_SELCHANGE && !syncing_ && selection) {
            const auto index = static_cast<int>(::SendMessageW(from, LB_GETCURSEL, 0, 0));
            run(
                [&] {
                    files->view->clicked(index);
                    std::invoke(selection->handler, form_);
                },
                selection->longWork, selection->control);
        }
        return;
    }
    if (row->kind == layout::Kind::TextBox) {
        if (const Text* t = find(kTexts, row->name);
            t && t->typed && code == EN_CHANGE && !syncing_)
            form_.*t->typed = utf8Text(windowText(from));
        return;
    }
    // Buttons report BN_CLICKED, clickable labels and pictures STN_CLICKED; both are 0.
    if (code == BN_CLICKED) click(*row);
}

bool Form1View::drawList(const DRAWITEMSTRUCT& item) {
    const ListMetrics& metrics = controls_.metrics();
    if (auto* l = boundOf(entryLists_, item.hwndItem)) {
        l->view->draw(item, metrics);
    } else if (auto* d = boundOf(directoryLists_, item.hwndItem)) {
        d->view->draw(item, metrics);
    } else if (auto* r = boundOf(driveLists_, item.hwndItem)) {
        r->view->draw(item, metrics);
    } else {
        return false;
    }
    return true;
}

void Form1View::destroyed() {
    destroyed_ = true;
    form_.setHost(nullptr);
    if (!info_.window() && lastClosed_) lastClosed_();
}

void Form1View::showInfoDialog() { info_.form.Show(); }

void Form1View::infoClosed() {
    if (destroyed_ && lastClosed_) lastClosed_();
}

void Form1View::unloadInfoDialog() { info_.form.Unload(); }

void Form1View::unloadMainWindow() {
    if (hwnd_) ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

LRESULT Form1View::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case kEnterPressed: {
            // Enter opens the folder selected in a directory list, and in the box of a single
            // entry it is "ok.".
            HWND from = controls_.byId(static_cast<int>(wParam));
            if (walking_) return 0;
            if (Bound<DirectoryListView>* dir = boundOf(directoryLists_, from))
                run([&] { dir->view->openSelected(); });
            const form1_bindings::SingleEntry& single = form1_bindings::kSingleEntry;
            const form1_bindings::Visibility* ok =
                form1_bindings::find(form1_bindings::kVisibility, single.ok);
            if (from && from == control(single.input) && ok && ok->visible(form_))
                click(*controls_.rowOf(control(single.ok)));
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
        case WM_SETCURSOR:
            if (walking_) {
                // Busy, but the progress dialog's button stays in reach.
                ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
                return TRUE;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(hwnd_, focus)) focusBeforeDeactivation_ = focus;
            } else {
                HWND back = focusBeforeDeactivation_;
                if (!back || !::IsWindow(back) || !::IsWindowVisible(back))
                    back = control(form1_bindings::kFocusFallback);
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
        default:
            break;
    }
    return defaultHandling(message, wParam, lParam);
}

}  // namespace wegnetz::win32
