#include "win32/dpi.h"

#include <algorithm>
#include <cmath>

namespace wegnetz::win32 {

UINT effectiveDpi(UINT dpi) { return std::max<UINT>(dpi, 96); }

UINT windowDpi(HWND window) {
    const UINT dpi = window ? ::GetDpiForWindow(window) : 0;
    return effectiveDpi(dpi ? dpi : 96);
}

int px(int twips, UINT dpi) { return ::MulDiv(twips, static_cast<int>(effectiveDpi(dpi)), 1440); }

int scaled(int pixels96, UINT dpi) {
    return ::MulDiv(pixels96, static_cast<int>(effectiveDpi(dpi)), 96);
}

GdiObject<HFONT> createFont(const wchar_t* face, double points, UINT dpi, bool bold,
                            bool underline) {
    const int height = -static_cast<int>(std::lround(points * effectiveDpi(dpi) / 72.0));
    return GdiObject<HFONT>(::CreateFontW(
        height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face));
}

GdiObject<HFONT> createDialogFont(double points, UINT dpi, bool bold, bool underline) {
    // "MS Sans Serif" is a bitmap font made for 96 and 120 DPI; above that its TrueType twin
    // with the same metrics keeps the captions sharp.
    const wchar_t* face = effectiveDpi(dpi) <= 120 ? L"MS Sans Serif" : L"Microsoft Sans Serif";
    return createFont(face, points, dpi, bold, underline);
}

}  // namespace wegnetz::win32
