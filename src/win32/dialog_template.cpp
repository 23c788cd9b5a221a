/*
 * Builds a dialog template in memory, adds controls to the opened dialog and places it on the
 * screen. Controls are created at size zero, so the caller has to lay them out afterwards.
 * Centring works from the client size and the window's current styles and DPI.
 */
#include "win32/dialog_template.h"

#include <algorithm>

namespace wegnetz::win32 {

std::vector<DWORD> emptyDialogTemplate(DWORD style, const wchar_t* title) {
    std::vector<WORD> words;
    // The template is a run of 16-bit words, and a DWORD goes in with its low word first.
    auto dword = [&words](DWORD v) {
        words.push_back(LOWORD(v));
        words.push_back(HIWORD(v));
    };
    auto text = [&words](const wchar_t* s) {
        for (; *s; ++s) words.push_back(static_cast<WORD>(*s));
        words.push_back(0);
    };
    // DS_SHELLFONT includes DS_SETFONT, which tells the system that a point size and a face name
    // follow the title.
    dword(style | DS_SHELLFONT);
    dword(0);                                        // extended style
    words.push_back(0);                              // no controls
    for (int i = 0; i < 4; ++i) words.push_back(0);  // x, y, cx, cy
    words.push_back(0);                              // no menu
    words.push_back(0);                              // standard class
    text(title);
    words.push_back(8);  // points
    text(L"MS Shell Dlg");
    // The template must start on a DWORD boundary, hence the copy into DWORDs, rounded up. A
    // one-letter title makes 27 words, so 14 DWORDs with the last half zero.
    std::vector<DWORD> aligned((words.size() + 1) / 2, 0);
    std::copy(words.begin(), words.end(), reinterpret_cast<WORD*>(aligned.data()));
    return aligned;
}

HWND dialogChild(HWND dialog, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    HWND h = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(h, WM_SETFONT, static_cast<WPARAM>(::SendMessageW(dialog, WM_GETFONT, 0, 0)),
                   FALSE);
    return h;
}

void centreDialog(HWND dialog, int clientWidth, int clientHeight) {
    const UINT dpi = ::GetDpiForWindow(dialog);
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    RECT outer{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectExForDpi(&outer, style, FALSE, exStyle, dpi ? dpi : 96);
    // The frame grows outwards from the client area at (0, 0), so left and top can be negative and
    // the size is the difference of the edges.
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    RECT around{};
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    if (!owner || !::IsWindowVisible(owner) || !::GetWindowRect(owner, &around)) {
        MONITORINFO info{};
        // GetMonitorInfoW fails unless the size is filled in first.
        info.cbSize = sizeof info;
        ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &info);
        around = info.rcWork;
    }
    ::SetWindowPos(dialog, nullptr, (around.left + around.right - width) / 2,
                   (around.top + around.bottom - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace wegnetz::win32
