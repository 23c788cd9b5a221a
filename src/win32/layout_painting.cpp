// The painting of the layout's controls: the colours of labels, pictures and buttons on their
// panel or window, the buttons drawn by the program, the pictures, and transparent labels cut
// to their text.
#include <algorithm>

#include "win32/dpi.h"
#include "win32/layout_controls.h"
#include "win32/pictures.h"

namespace wegnetz::win32 {

using layout::Control;
using layout::Kind;

HBRUSH LayoutControls::brush(COLORREF colour) const {
    for (const auto& b : brushes_)
        if (b.first == colour) return b.second.get();
    brushes_.emplace_back(colour, GdiObject<HBRUSH>(::CreateSolidBrush(colour)));
    return brushes_.back().second.get();
}

COLORREF LayoutControls::surfaceColour(const char* panel) const {
    if (panel) {
        const Control* row = window_.find(panel);
        return colourOf(row ? row->background : layout::Colour{}, COLOR_BTNFACE);
    }
    return colourOf(window_.background, COLOR_BTNFACE);
}

HBRUSH LayoutControls::windowBackground() const { return brush(surfaceColour(nullptr)); }

HBRUSH LayoutControls::colours(HWND control, HDC dc) const {
    const Control* row = rowOf(control);
    if (!row) return nullptr;
    const COLORREF surface = surfaceColour(row->parent);
    if (row->foreground.given()) ::SetTextColor(dc, colourOf(row->foreground, COLOR_WINDOWTEXT));
    switch (row->kind) {
        case Kind::Label:
            if (row->transparent) {
                // Only the text is drawn: what lies below shows through (the window or panel
                // paints it, as no window clips its children away).
                ::SetBkMode(dc, TRANSPARENT);
                return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
            }
            [[fallthrough]];
        case Kind::Image:
        case Kind::PictureBox: {
            // An opaque label has a background of its own: the layout's, or the button face.
            const COLORREF back = row->background.given() ? colourOf(row->background, COLOR_BTNFACE)
                                  : row->kind == Kind::Label ? ::GetSysColor(COLOR_BTNFACE)
                                                             : surface;
            ::SetBkColor(dc, back);
            return brush(back);
        }
        default:
            // Buttons and the rest stand on their panel or the window.
            ::SetBkColor(dc, surface);
            return brush(surface);
    }
}

void LayoutControls::drawButton(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    // The button with the focus has the dark frame of the classic default button.
    if (focused) {
        ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOWFRAME));
        ::InflateRect(&r, -1, -1);
    }
    ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));

    std::wstring caption(static_cast<std::size_t>(::GetWindowTextLengthW(item.hwndItem)) + 1,
                         L'\0');
    caption.resize(static_cast<std::size_t>(
        ::GetWindowTextW(item.hwndItem, caption.data(), static_cast<int>(caption.size()))));
    HGDIOBJ oldFont = ::SelectObject(
        dc, reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    RECT text = item.rcItem;
    ::InflateRect(&text, -scaled(3, dpi_), -scaled(2, dpi_));
    constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    RECT measured = text;
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured,
                kFormat | DT_CALCRECT);
    // In the middle of the height; a caption higher than the button keeps its first lines.
    const int spare = (text.bottom - text.top) - (measured.bottom - measured.top);
    if (spare > 0) text.top += spare / 2;
    if (pressed) ::OffsetRect(&text, 1, 1);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc,
                   ::GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, kFormat);
    ::SelectObject(dc, oldFont);
    if (focused) {
        RECT f = item.rcItem;
        ::InflateRect(&f, -scaled(4, dpi_), -scaled(4, dpi_));
        ::DrawFocusRect(dc, &f);
    }
}

void LayoutControls::clipToText(const Built& b) const {
    // A transparent label covers only its text, so that whatever lies below the rest of its
    // box (another label, the parent's background) shows there.
    const Control& c = *b.row;
    RECT box{0, 0, px(c.width, dpi_), px(c.height, dpi_)};
    const std::wstring text = wideText(c.caption);
    HDC dc = ::GetDC(b.hwnd);
    HGDIOBJ old = ::SelectObject(dc, b.shownFont(dialogFont_.get()));
    RECT measured = box;
    UINT format = DT_NOPREFIX | DT_CALCRECT | DT_EXPANDTABS;
    if (c.align == layout::Align::TopLeft && c.wraps) format |= DT_WORDBREAK;
    if (c.align != layout::Align::TopLeft) format |= DT_SINGLELINE;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format);
    ::SelectObject(dc, old);
    ::ReleaseDC(b.hwnd, dc);
    const int w = std::min<int>(measured.right - measured.left, box.right);
    const int h = std::min<int>(measured.bottom - measured.top, box.bottom);
    RECT shown{0, 0, w, h};
    if (c.align == layout::Align::Centre) ::OffsetRect(&shown, (box.right - w) / 2, 0);
    if (c.align != layout::Align::TopLeft) ::OffsetRect(&shown, 0, (box.bottom - h) / 2);
    // One pixel more on every side: the text's antialiasing and underline stay inside.
    ::InflateRect(&shown, 1, 1);
    // The window owns the region once it has taken it.
    GdiObject<HRGN> region(::CreateRectRgnIndirect(&shown));
    if (::SetWindowRgn(b.hwnd, region.get(), TRUE)) region.release();
}

bool LayoutControls::draw(const DRAWITEMSTRUCT& item) const {
    const Control* row = rowOf(static_cast<int>(item.CtlID));
    if (row && row->kind == Kind::Button && item.CtlType == ODT_BUTTON) {
        drawButton(item);
        return true;
    }
    if (!row || (row->kind != Kind::Image && row->kind != Kind::PictureBox)) return false;
    const COLORREF back = row->background.given() ? colourOf(row->background, COLOR_BTNFACE)
                                                  : surfaceColour(row->parent);
    ::FillRect(item.hDC, &item.rcItem, brush(back));
    if (row->picture == layout::Picture::None) return true;
    const Picture which = pictureOf(row->picture);
    if (row->stretched) {
        drawPicture(item.hDC, which, item.rcItem);
    } else {
        // At its own size (grown with the DPI), from the top-left corner.
        const SIZE size = pictureSize(which);
        const RECT where{item.rcItem.left, item.rcItem.top,
                         item.rcItem.left + scaled(size.cx, dpi_),
                         item.rcItem.top + scaled(size.cy, dpi_)};
        drawPicture(item.hDC, which, where);
    }
    return true;
}

}  // namespace wegnetz::win32
