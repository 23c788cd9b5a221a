// The list controls on screen, as views of the core's list models: the classic directory list
// (the path's folders open and indented above its subdirectories), the drive list (a drop-down
// list of the drives), the file list and the entry list. The window creates each, hands it the
// owner-draw and notification messages of its control, and calls sync() after every handler.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/controls/directory_list.h"
#include "core/controls/drive_list.h"
#include "core/controls/entry_list.h"
#include "core/controls/file_list.h"

namespace wegnetz::win32 {

// Type-ahead as a standard list box has it: letters typed in quick succession pick the next
// row whose name begins with them (ignoring case); the same letter typed again steps on
// through the rows that begin with it. The time of each key is given, so the pause that starts
// a new search is the caller's clock.
class TypeAhead {
  public:
    // Letters further apart than this start a new search (a standard list box waits four
    // double-click times).
    static DWORD defaultPause();

    // The row to select after `letter` typed at `time` (milliseconds), with row `current`
    // selected (-1 for none); -1 when no row begins with what was typed.
    int typed(wchar_t letter, DWORD time, const std::vector<std::wstring>& names, int current,
              DWORD pause = defaultPause());

  private:
    std::wstring typed_;
    DWORD last_ = 0;
};

// Row heights and the font the lists draw with, at the window's DPI.
struct ListMetrics {
    HFONT font = nullptr;
    int textHeight = 13;
    UINT dpi = 96;
    int rowHeight() const;    // a row with a picture
    int pictureSide() const;  // the side of a row's picture
};

class DirectoryListView {
  public:
    explicit DirectoryListView(DirectoryList& model) : model_(model) {}
    HWND create(HWND parent, int id, DWORD extraStyle);
    HWND hwnd() const { return hwnd_; }
    void sync();
    // The user opened the selected row (double click, Enter); true when the list now shows it.
    bool openSelected();
    void draw(const DRAWITEMSTRUCT& item, const ListMetrics& metrics) const;

  private:
    static LRESULT CALLBACK keysProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    // A letter typed in the list: the row it leads to is selected (not opened), as the arrow
    // keys select, and the window hears of it as of any change of the selection.
    void typed(wchar_t letter, DWORD time);

    struct Row {
        std::string path;
        std::wstring name;
        int depth = 0;
        bool open = false;
    };
    DirectoryList& model_;
    HWND hwnd_ = nullptr;
    std::vector<Row> rows_;
    std::string shownPath_;
    std::size_t shownCount_ = static_cast<std::size_t>(-1);
    int current_ = -1;
    TypeAhead typeAhead_;
};

class DriveListView {
  public:
    explicit DriveListView(DriveList& model) : model_(model) {}
    HWND create(HWND parent, int id, DWORD extraStyle, int dropHeight);
    HWND hwnd() const { return hwnd_; }
    void sync();
    // The user picked the drive now selected in the control; the model's Change handlers run.
    void picked();
    void draw(const DRAWITEMSTRUCT& item, const ListMetrics& metrics) const;

  private:
    DriveList& model_;
    HWND hwnd_ = nullptr;
    std::vector<std::string> drives_;
};

class FileListView {
  public:
    explicit FileListView(FileList& model) : model_(model) {}
    HWND create(HWND parent, int id, DWORD extraStyle);
    HWND hwnd() const { return hwnd_; }
    void sync();
    // The user clicked row i: the model selects that file.
    void clicked(int i) { model_.select(i); }

  private:
    FileList& model_;
    HWND hwnd_ = nullptr;
    std::vector<std::string> shown_;
    bool shownOnce_ = false;
};

// The entry list holds no strings of its own: it draws the rows of the core's list, so that
// 32,767 entries are shown at once and refreshed by one message, never row by row.
// Entries too long for the row show an ellipsis (in their middle where they are paths), and
// the row under the pointer reports itself, so that the window can show the whole entry.
class EntryListView {
  public:
    explicit EntryListView(EntryList& model) : model_(model) {}
    // `paths`: the entries are paths, shortened in the middle.
    HWND create(HWND parent, int id, DWORD extraStyle, bool paths);
    HWND hwnd() const { return hwnd_; }
    void sync();
    void draw(const DRAWITEMSTRUCT& item, const ListMetrics& metrics) const;
    int count() const { return static_cast<int>(model_.items().size()); }
    // Scrolls as little as it takes to show the last row whole.
    void showLast();
    // Called with the row the pointer moved onto (-1: below the last one), once per row.
    void setHovered(std::function<void(int row)> hovered) { hovered_ = std::move(hovered); }
    // The whole text of a row that its width cuts at `metrics`; "" for one that fits.
    std::wstring cutText(int row, const ListMetrics& metrics) const;

  private:
    static LRESULT CALLBACK mouseProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    EntryList& model_;
    HWND hwnd_ = nullptr;
    UINT ellipsis_ = DT_END_ELLIPSIS;
    std::uint64_t revision_ = static_cast<std::uint64_t>(-1);
    std::function<void(int)> hovered_;
    int hoveredRow_ = -2;
};

// UTF-8 text of the program for the Windows controls; malformed bytes show as U+FFFD.
std::wstring wideText(const std::string& text);
std::string utf8Text(const std::wstring& text);

}  // namespace wegnetz::win32
