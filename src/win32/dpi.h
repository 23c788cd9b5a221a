// Layouts are given in twips (1440 to the inch): 15 twips are one pixel at 96 DPI, and on a
// screen of more dots per inch the window grows with it. The fonts the layouts name.
#pragma once

#include <windows.h>

#include "core/os/handles_win32.h"

namespace wegnetz::win32 {

// Screens below 96 DPI are drawn as at 96, so that no caption shrinks below its control.
UINT effectiveDpi(UINT dpi);
// The window's dots per inch (96 where the system cannot tell).
UINT windowDpi(HWND window);

// Pixels for a length in twips at `dpi`.
int px(int twips, UINT dpi);
// Pixels at `dpi` for a length in pixels at 96 DPI.
int scaled(int pixels96, UINT dpi);

// A font of the given face and size in points at `dpi`.
GdiObject<HFONT> createFont(const wchar_t* face, double points, UINT dpi, bool bold = false,
                            bool underline = false);

// The dialog font of the layouts, "MS Sans Serif", at `points`.
GdiObject<HFONT> createDialogFont(double points, UINT dpi, bool bold = false,
                                  bool underline = false);

}  // namespace wegnetz::win32
