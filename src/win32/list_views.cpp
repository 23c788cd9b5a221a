/*
 * Shows four list models as Win32 controls and carries the user's choices back to them. Each
 * view's create() makes the control, and sync() compares what the control last showed with the
 * model and sends messages where the two differ. The directory and entry lists hold no text in the
 * control: draw() takes it from rows the view keeps or straight from the model, by row number, so
 * the control's count has to follow the data through sync(). Both also subclass their list box,
 * one for typed letters and one for the mouse. The subclasses hold a pointer to the view, which
 * must therefore stay at its address as long as its window lives.
 */
#include "win32/list_views.h"

#include <commctrl.h>

#include <algorithm>

#include "core/os/utf16_win32.h"
#include "win32/dpi.h"
#include "win32/pictures.h"

namespace wegnetz::win32 {

// Text that toWide rejects is converted byte by byte, so one bad byte costs the whole string its
// non-ASCII letters. The bytes 41 C3 BC FF give "A" and three U+FFFD, although C3 BC alone would
// be a valid letter.
std::wstring wideText(const std::string& text) {
    if (auto w = toWide(text)) return *w;
    std::wstring w;
    for (unsigned char c : text) w.push_back(c < 0x80 ? static_cast<wchar_t>(c) : L'\xFFFD');
    return w;
}

std::string utf8Text(const std::wstring& text) { return toUtf8(text); }

int ListMetrics::pictureSide() const { return scaled(16, dpi); }

// The picture sets the lower limit. If the scaled values are 2 and 16, the default text height of
// 13 gives 15, and the row becomes 16 high.
int ListMetrics::rowHeight() const { return std::max(textHeight + scaled(2, dpi), pictureSide()); }

namespace {

// The control starts with no width and, unless its style says otherwise, hidden; placing it is
// left to the caller. For a child window the menu parameter carries the control id, hence the
// cast.
HWND createControl(HWND parent, const wchar_t* cls, DWORD style, int id, int height = 0) {
    return ::CreateWindowExW(WS_EX_CLIENTEDGE, cls, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0,
                             0, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
}

// The background and text colours of a row, selected or not.
void paintRow(const DRAWITEMSTRUCT& item, bool selected) {
    // Focus is asked for at the moment of painting, so the row has to be painted again when the
    // focus moves for its colour to follow.
    const bool focusRow = selected && ::GetFocus() == item.hwndItem;
    const int back = !selected ? COLOR_WINDOW : focusRow ? COLOR_HIGHLIGHT : COLOR_BTNFACE;
    // A selected row without the focus lies on the grey button face, where the highlight's text
    // colour might not be readable, so it keeps the normal one.
    const int fore = !selected  ? COLOR_WINDOWTEXT
                     : focusRow ? COLOR_HIGHLIGHTTEXT
                                : COLOR_WINDOWTEXT;
    ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(back));
    ::SetTextColor(item.hDC, ::GetSysColor(fore));
    ::SetBkMode(item.hDC, TRANSPARENT);
}

// The text runs from `left` to the row's right edge and is shortened there. DT_NOPREFIX keeps an
// "&" in a name visible, and DT_VCENTER works just together with DT_SINGLELINE. The device context
// is the control's, so its former font goes back in afterwards.
void drawTextAt(const DRAWITEMSTRUCT& item, const ListMetrics& metrics, int left,
                const std::wstring& text, UINT ellipsis = DT_END_ELLIPSIS) {
    RECT r = item.rcItem;
    r.left = left;
    HGDIOBJ old = ::SelectObject(item.hDC, metrics.font);
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &r,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ellipsis);
    ::SelectObject(item.hDC, old);
}

void drawRowPicture(const DRAWITEMSTRUCT& item, const ListMetrics& metrics, int left,
                    Picture which) {
    const int side = metrics.pictureSide();
    // Centred in the row: with a top of 40, a height of 20 and a side of 16 the picture starts at
    // 42.
    const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - side) / 2;
    const RECT where{left, top, left + side, top + side};
    drawPicture(item.hDC, which, where);
}

// "C:\Daten\Netz" gives "Netz". A path that ends in a separator, such as the root "C:\", has
// nothing after it and is shown whole. Cutting at these bytes cannot split a UTF-8 letter, since
// its bytes are all 0x80 or above.
std::wstring lastName(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    if (cut == std::string::npos || cut + 1 == path.size()) return wideText(path);
    return wideText(path.substr(cut + 1));
}

}  // namespace

// --- TypeAhead
// ------------------------------------------------------------------------------------

DWORD TypeAhead::defaultPause() { return ::GetDoubleClickTime() * 4; }

// Tries the collected letters as a prefix first and falls back to the newest letter alone. With
// "Bahn", "Berg" and "Bus" and nothing selected, "b" leads to row 0 and a quick "e" to row 1. A
// quick "b", "b" fits no row as "bb", so the fallback steps from row 0 to row 1.
int TypeAhead::typed(wchar_t letter, DWORD time, const std::vector<std::wstring>& names,
                     int current, DWORD pause) {
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
    // 0x10 is 0x20, or 32 ms. A gap of exactly `pause` still continues the search.
    if (typed_.empty() || time - last_ > pause) typed_.clear();
    last_ = time;
    typed_.push_back(letter);
    const auto n = static_cast<int>(names.size());
    if (n == 0) {
        typed_.clear();
        return -1;
    }
    // With no valid selection, both searches below start at row 0: the first through max(current,
    // 0), the second through current + 1.
    if (current < 0 || current >= n) current = -1;
    // The length is checked first because the comparison reads prefix.size() characters from both
    // strings. TRUE makes it ignore case.
    auto begins = [&](int i, const std::wstring& prefix) {
        const std::wstring& name = names[static_cast<std::size_t>(i)];
        return name.size() >= prefix.size() &&
               ::CompareStringOrdinal(name.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                      static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
    };
    // A longer prefix may still fit the row it led to.
    if (typed_.size() > 1) {
        // Starts on the selected row itself, so a longer prefix that still fits does not move the
        // selection, and wraps round at the end.
        for (int k = 0; k < n; ++k) {
            const int i = (std::max(current, 0) + k) % n;
            if (begins(i, typed_)) return i;
        }
    }
    // What was typed fits no row (or it is the first letter): the last letter alone, from the
    // row after the selected one, so that a repeated letter steps on.
    typed_.assign(1, letter);
    // k runs up to n, so the selected row is tried last. If it is the sole match, it is returned
    // again.
    for (int k = 1; k <= n; ++k) {
        const int i = (current + k) % n;
        if (begins(i, typed_)) return i;
    }
    // Forgetting the letter lets the next key start a new search, even within the pause.
    typed_.clear();
    return -1;
}

// --- DirectoryListView ---------------------------------------------------------------------------

HWND DirectoryListView::create(HWND parent, int id, DWORD extraStyle) {
    // LBS_NODATA requires a fixed owner-drawn list without LBS_SORT or LBS_HASSTRINGS, so
    // extraStyle must not bring in either of them.
    hwnd_ = createControl(parent, L"LISTBOX",
                          WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NODATA |
                              LBS_NOINTEGRALHEIGHT | extraStyle,
                          id);
    // The list holds no strings, so the list box cannot search it for a typed letter.
    if (hwnd_) ::SetWindowSubclass(hwnd_, keysProc, 1, reinterpret_cast<DWORD_PTR>(this));
    return hwnd_;
}

LRESULT CALLBACK DirectoryListView::keysProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR data) {
    switch (message) {
        case WM_CHAR:
            // Printable characters only; Enter, Tab and the control keys keep their meaning.
            if (wParam >= 0x20 && wParam != 0x7F) {
                // The message's own time is used, so keys that waited in the queue are still
                // judged by when they were pressed. Returning 0 keeps the character from the list
                // box.
                reinterpret_cast<DirectoryListView*>(data)->typed(static_cast<wchar_t>(wParam),
                                                                  ::GetMessageTime());
                return 0;
            }
            break;
        // The subclass is taken off with the window's last message, which still goes on to the
        // default handling below.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(hwnd, keysProc, 1);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

void DirectoryListView::typed(wchar_t letter, DWORD time) {
    std::vector<std::wstring> names;
    names.reserve(rows_.size());
    for (const Row& r : rows_) names.push_back(r.name);
    const auto current = static_cast<int>(::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0));
    const int next = typeAhead_.typed(letter, time, names, current);
    // LB_SETCURSEL sends no LBN_SELCHANGE by itself, so the parent is told by hand, and just when
    // the selection really moves.
    if (next < 0 || next == current) return;
    ::SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
    ::SendMessageW(::GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd_), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(hwnd_));
}

void DirectoryListView::sync() {
    if (shownPath_ == model_.Path() && shownCount_ == model_.subdirectories().size()) return;
    shownPath_ = model_.Path();
    shownCount_ = model_.subdirectories().size();
    rows_.clear();
    int depth = 0;
    // Three ancestors get depths 0, 1 and 2, and `depth` ends at 3 for the subdirectories.
    // current_ is then 2, the innermost open folder; without ancestors it is -1, which clears the
    // selection.
    for (const auto& p : model_.Ancestors()) rows_.push_back({p, lastName(p), depth++, true});
    current_ = static_cast<int>(rows_.size()) - 1;
    for (const auto& s : model_.subdirectories()) rows_.push_back({s, lastName(s), depth, false});
    ::SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(hwnd_, LB_SETCOUNT, rows_.size(), 0);
    ::SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(current_), 0);
    ::SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

bool DirectoryListView::openSelected() {
    const auto i = static_cast<int>(::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0));
    if (i < 0 || i >= static_cast<int>(rows_.size())) return false;
    // A folder that has gone since it was listed is not opened; the list shows it again as it
    // is now.
    const std::string path = rows_[static_cast<std::size_t>(i)].path;
    // `path` is a copy, since the rows it came from are cleared when sync() rebuilds them.
    const bool opened = model_.setPath(path);
    // No real count equals this value, so sync() rebuilds the rows even if the path stayed the
    // same.
    shownCount_ = static_cast<std::size_t>(-1);
    sync();
    return opened;
}

void DirectoryListView::draw(const DRAWITEMSTRUCT& item, const ListMetrics& metrics) const {
    // An empty list box asks for item -1, which is the largest value as an unsigned number and
    // ends here too.
    if (item.itemID >= rows_.size()) return;
    const Row& row = rows_[item.itemID];
    paintRow(item, (item.itemState & ODS_SELECTED) != 0);
    const int indent = scaled(7, metrics.dpi);
    // Each level moves the row one indent to the right: with scaled values of 2 and 7, depth 3
    // starts 23 pixels in.
    const int left = item.rcItem.left + scaled(2, metrics.dpi) + row.depth * indent;
    drawRowPicture(item, metrics, left, row.open ? Picture::FolderOpen : Picture::FolderClosed);
    drawTextAt(item, metrics, left + metrics.pictureSide() + scaled(3, metrics.dpi), row.name);
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
}

// --- DriveListView -------------------------------------------------------------------------------

HWND DriveListView::create(HWND parent, int id, DWORD extraStyle, int dropHeight) {
    // For a drop-down list the height given here includes the opened list. draw() and picked() use
    // the row number as an index into drives_, so the control must not sort its strings.
    hwnd_ = ::CreateWindowExW(0, L"COMBOBOX", L"",
                              WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | CBS_DROPDOWNLIST |
                                  CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | extraStyle,
                              0, 0, 0, dropHeight, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ::GetModuleHandleW(nullptr), nullptr);
    return hwnd_;
}

void DriveListView::sync() {
    const auto drives = model_.Drives();
    // Refilling drops the control's selection, so it is set again below in any case where it
    // differs.
    if (drives != drives_) {
        drives_ = drives;
        ::SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
        for (const auto& d : drives_) {
            const std::wstring text = wideText(d);
            ::SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    const auto at = std::find(drives_.begin(), drives_.end(), model_.Drive());
    // A drive missing from the list gives -1, which leaves the control with no selection.
    const auto index = at == drives_.end() ? -1 : static_cast<int>(at - drives_.begin());
    if (static_cast<int>(::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)) != index)
        ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DriveListView::picked() {
    const auto i = static_cast<int>(::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL returns -1 when nothing is selected, and the model is then left alone.
    if (i < 0 || i >= static_cast<int>(drives_.size())) return;
    model_.setDrive(drives_[static_cast<std::size_t>(i)]);
}

void DriveListView::draw(const DRAWITEMSTRUCT& item, const ListMetrics& metrics) const {
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const int back = selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(back));
    ::SetTextColor(item.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::SetBkMode(item.hDC, TRANSPARENT);
    // The background is already filled here, so the closed field is painted even when no drive is
    // selected and the item number is -1.
    if (item.itemID >= drives_.size()) return;
    const int left = item.rcItem.left + scaled(2, metrics.dpi);
    drawRowPicture(item, metrics, left, Picture::Drive);
    drawTextAt(item, metrics, left + metrics.pictureSide() + scaled(4, metrics.dpi),
               wideText(drives_[item.itemID]));
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
}

// --- FileListView --------------------------------------------------------------------------------

HWND FileListView::create(HWND parent, int id, DWORD extraStyle) {
    // Unlike the directory and entry lists, this list box keeps its strings and draws them itself.
    // Row numbers go to the model through clicked(), so the rows must keep the model's order.
    hwnd_ = createControl(parent, L"LISTBOX",
                          WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | extraStyle, id);
    return hwnd_;
}

void FileListView::sync() {
    // shown_ starts out empty, so the flag is what makes the first call fill the control whatever
    // the model holds.
    if (!shownOnce_ || shown_ != model_.Files()) {
        shownOnce_ = true;
        shown_ = model_.Files();
        ::SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
        for (const auto& f : shown_) {
            const std::wstring text = wideText(f);
            ::SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    // The Win32 BOOL is turned into a bool before it is compared, and the window is switched only
    // on a real change.
    const bool enabled = ::IsWindowEnabled(hwnd_) != FALSE;
    if (enabled != model_.Enabled) ::EnableWindow(hwnd_, model_.Enabled);
}

// --- EntryListView -------------------------------------------------------------------------------

HWND EntryListView::create(HWND parent, int id, DWORD extraStyle, bool paths) {
    ellipsis_ = paths ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
    hwnd_ = createControl(parent, L"LISTBOX",
                          WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NODATA |
                              LBS_NOINTEGRALHEIGHT | extraStyle,
                          id);
    if (hwnd_) ::SetWindowSubclass(hwnd_, mouseProc, 1, reinterpret_cast<DWORD_PTR>(this));
    return hwnd_;
}

LRESULT CALLBACK EntryListView::mouseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<EntryListView*>(data);
    switch (message) {
        case WM_MOUSEMOVE: {
            // The message expects client coordinates packed as WM_MOUSEMOVE delivers them, so
            // lParam passes straight through. The low word is the nearest row, and the high word
            // is nonzero when the point lies outside the client area.
            const auto hit = static_cast<DWORD>(::SendMessageW(hwnd, LB_ITEMFROMPOINT, 0, lParam));
            const int row = HIWORD(hit) != 0 ? -1 : static_cast<int>(LOWORD(hit));
            // The starting value -2 matches no hit, so the first move after creation or after a
            // rebuild in sync() is reported, even over the same row.
            if (row != self->hoveredRow_) {
                self->hoveredRow_ = row;
                if (self->hovered_) self->hovered_(row);
            }
            break;
        }
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(hwnd, mouseProc, 1);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// Measures the text on one line in the lists' font and compares it with the client width, which
// leaves out border and scroll bar. With a client width of 200 and an inset of 2, a text 198 wide
// counts as fitting and one of 199 is returned.
std::wstring EntryListView::cutText(int row, const ListMetrics& metrics) const {
    if (row < 0 || row >= count()) return L"";
    const std::wstring text = wideText(model_.items()[static_cast<std::size_t>(row)]);
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    HDC dc = ::GetDC(hwnd_);
    // A fresh device context does not have the control's font, so without this the width would be
    // measured in the wrong one.
    HGDIOBJ old = ::SelectObject(dc, metrics.font);
    RECT measured{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
                DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd_, dc);
    // The row's text begins two pixels in (see draw).
    return measured.right > client.right - scaled(2, metrics.dpi) ? text : L"";
}

void EntryListView::showLast() {
    const int n = count();
    if (n == 0) return;
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    const auto height = static_cast<int>(::SendMessageW(hwnd_, LB_GETITEMHEIGHT, 0, 0));
    // Counts whole rows: a client height of 100 with rows of 16 gives 6. At least 1 is kept for a
    // window lower than one row.
    const int rows = height > 0 ? std::max(1, static_cast<int>(client.bottom) / height) : 1;
    const auto top = static_cast<int>(::SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0));
    // With top 10 and 6 rows in view, row 15 is the last whole one, so 16 entries need no
    // scrolling. With 17 the top becomes 11, which shows rows 11 to 16.
    if (top <= n - 1 && n - 1 < top + rows) return;
    ::SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, n - rows)), 0);
}

void EntryListView::sync() {
    if (revision_ != model_.revision()) {
        revision_ = model_.revision();
        // Another entry may lie under the pointer now.
        hoveredRow_ = -2;
        // Keep the rows in view where they were, as far as the new list reaches.
        const auto top = ::SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0);
        ::SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(hwnd_, LB_SETCOUNT, model_.items().size(), 0);
        ::SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        ::SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(hwnd_, nullptr, TRUE);
    }
    // Compared on each call, since the selection is not covered by the revision check. Setting it
    // just on a difference matters because LB_SETCURSEL also scrolls the row into view, which
    // would undo the user's scrolling.
    const int index = model_.ListIndex();
    if (static_cast<int>(::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)) != index)
        ::SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void EntryListView::draw(const DRAWITEMSTRUCT& item, const ListMetrics& metrics) const {
    // The check uses the model's present size, because the control can still ask for a row that
    // has gone until sync() passes on the new count.
    if (item.itemID >= model_.items().size()) {
        // An empty list with the focus still shows where the focus is.
        if (item.itemAction == ODA_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
        return;
    }
    // An entry keeps the highlight colours without the focus, unlike a row of the directory list.
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    ::FillRect(item.hDC, &item.rcItem,
               ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(item.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::SetBkMode(item.hDC, TRANSPARENT);
    drawTextAt(item, metrics, item.rcItem.left + scaled(2, metrics.dpi),
               wideText(model_.items()[item.itemID]), ellipsis_);
    // Drawn last, over the finished row. The rectangle is XORed onto the screen, so a second one
    // on the same row would erase it.
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
}

}  // namespace wegnetz::win32
