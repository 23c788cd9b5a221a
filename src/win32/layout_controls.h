// Builds a window's controls from its rows in the layout table, for both windows and their
// panels: every row becomes a child window whose id is its place among the rows, at its place
// in twips at the window's DPI, with its caption, tooltip, start visibility, colours, font,
// picture and pointer; a panel holds its own rows, a line is a window of one pixel. The window
// hands the messages of its controls here (colours, pictures, pointers, row heights), and the
// Tab key walks the controls in the order of their tab indexes. The painting is in
// layout_painting.cpp, the menu bar in menu_bar.h.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/layout.h"
#include "core/os/handles_win32.h"
#include "win32/list_views.h"
#include "win32/pictures.h"

namespace wegnetz::win32 {

// The id of row i is kFirstControlId + i, above the ids dialogs keep for their buttons.
inline constexpr int kFirstControlId = 100;
// The id of a row's control; the program cannot run with a name that is not in the table, so
// such a name ends it at once.
int controlId(const layout::Window& window, std::string_view name);

// Sent to the window when Enter is pressed in a list box or a one-line text box; wParam is the
// control's id.
inline constexpr UINT kEnterPressed = WM_APP + 1;

class LayoutControls {
  public:
    // Makes the control of a row whose kind needs the window's own data (a list over a model of
    // the form); nullptr leaves the row to the common kinds.
    using Maker = std::function<HWND(const layout::Control& row, HWND parent, int id, DWORD style)>;

    explicit LayoutControls(const layout::Window& window);
    ~LayoutControls();
    LayoutControls(const LayoutControls&) = delete;
    LayoutControls& operator=(const LayoutControls&) = delete;

    // Creates the rows on `window`'s client area in their order, an earlier control above a
    // later one where they overlap, and lays them out at the window's DPI.
    void create(HWND window, const Maker& maker = {});
    // The window is being destroyed: its tooltips go first.
    void windowDestroyed();
    // Places and sizes every control and sets the fonts for `dpi`.
    void layOut(UINT dpi);

    // The control of a row; a name that is not in the table ends the program.
    HWND get(std::string_view name) const;
    HWND byId(int id) const;
    // The row of a control, nullptr for a window that is none of them.
    const layout::Control* rowOf(HWND control) const;
    const layout::Control* rowOf(int id) const;

    UINT dpi() const { return dpi_; }
    const ListMetrics& metrics() const { return metrics_; }
    // The controls that take the keyboard focus, in the order of their tab indexes.
    const std::vector<HWND>& focusChain() const { return focusChain_; }
    // Moves the focus on from `from` to the next shown control of the chain.
    void moveFocus(HWND from, bool backwards) const;
    // A control's tooltip text, for the controls whose text changes (a path too long to show).
    void setTooltip(HWND control, const std::wstring& text);
    // True when a one-line control's font cannot show the whole text in its width.
    bool textCut(HWND control, const std::wstring& text) const;

    // Answers to the messages of the window and its panels; false (or nullptr) where the
    // message is none of theirs.
    HBRUSH colours(HWND control, HDC dc) const;
    bool draw(const DRAWITEMSTRUCT& item) const;
    bool measure(MEASUREITEMSTRUCT& item) const;
    bool setPointer(HWND over) const;
    // The brush of the window's own background.
    HBRUSH windowBackground() const;

  private:
    struct Built {
        const layout::Control* row;
        HWND hwnd;
        GdiObject<HFONT> font;  // none: the window's dialog font
        HFONT shownFont(HFONT dialog) const { return font ? font.get() : dialog; }
    };
    static LRESULT CALLBACK panelProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK lineProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK keysProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    HWND createCommon(const layout::Control& row, HWND parent, int id, DWORD style) const;
    void drawButton(const DRAWITEMSTRUCT& item) const;
    void clipToText(const Built& built) const;
    HBRUSH brush(COLORREF colour) const;
    COLORREF surfaceColour(const char* panel) const;
    void freeFonts();

    const layout::Window& window_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    GdiObject<HFONT> dialogFont_;
    HWND tooltip_ = nullptr;
    ListMetrics metrics_;
    std::vector<Built> built_;
    std::vector<HWND> focusChain_;
    mutable std::vector<std::pair<COLORREF, GdiObject<HBRUSH>>> brushes_;
};

// The picture of the layout as the program's resource.
Picture pictureOf(layout::Picture picture);
COLORREF colourOf(const layout::Colour& colour, int systemColour);

}  // namespace wegnetz::win32
