/*
 * Reads the state of real windows and drives them with mouse and keyboard messages. Clicks are
 * sent, so they are handled before the call returns, while keys are posted and wait for a message
 * loop. An answer to a message box must be set up before the box opens, since the code opening it
 * blocks; one stored action and one timer id carry it there.
 */
#include "window_test_support.h"

#include "core/os/utf16_win32.h"

namespace wegnetz::testing {

std::wstring textOf(HWND window) {
    // The reported length leaves out the terminating null, hence one more; the resize then cuts to
    // the characters really copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT placeOf(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    HWND parent =
        (::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) ? ::GetParent(window) : nullptr;
    // The rectangle is mapped as two points, left/top and right/bottom.
    if (parent) ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE clientSize(HWND window) {
    RECT r{};
    ::GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

void pumpMessages() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

namespace {

BOOL CALLBACK findBox(HWND window, LPARAM found) {
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    if (::IsWindowVisible(window) && std::wstring(cls) == L"#32770" &&
        textOf(window) == L"wegnetz.lst") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

std::function<void(HWND)> pending;
UINT_PTR timer = 0;

void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = openMessageBox();
    // No box yet: the timer stays and looks again 20 ms later.
    if (!box) return;
    ::KillTimer(nullptr, timer);
    timer = 0;
    // Cleared before the call, because the action may set up the next one, which clearing
    // afterwards would erase.
    auto act = std::move(pending);
    pending = nullptr;
    act(box);
}

}  // namespace

HWND openMessageBox() {
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

void whenMessageBoxShown(std::function<void(HWND box)> act) {
    pending = std::move(act);
    timer = ::SetTimer(nullptr, 0, 20, onTimer);
}

void postKey(HWND window, UINT key) {
    // With scan code 0x1C, key down carries 0x001C0001 and key up 0xC01C0001.
    const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    ::PostMessageW(window, WM_KEYDOWN, key, 1 | (scan << 16));
    ::PostMessageW(window, WM_KEYUP, key, 1 | (scan << 16) | (3u << 30));
}

void click(HWND window, POINT at) {
    const LPARAM where = MAKELPARAM(at.x, at.y);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, where);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::SendMessageW(window, WM_LBUTTONUP, 0, where);
}

std::wstring wide(const std::string& utf8) { return win32::toWide(utf8).value_or(L""); }

}  // namespace wegnetz::testing
