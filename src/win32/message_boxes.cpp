#include "win32/message_boxes.h"

#include <algorithm>
#include <vector>

#include "core/os/utf16_win32.h"

namespace wegnetz::win32 {

namespace {

struct Box {
    std::wstring text;
    Dialogs::Icon icon = Dialogs::Icon::None;
    bool question = false;
};

int scaled(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// An empty dialog in the shell's dialog font; the box fills it in WM_INITDIALOG, where the
// size of the text is known.
std::vector<DWORD> emptyTemplate() {
    std::vector<WORD> words;
    auto dword = [&words](DWORD v) {
        words.push_back(LOWORD(v));
        words.push_back(HIWORD(v));
    };
    auto text = [&words](const wchar_t* s) {
        for (; *s; ++s) words.push_back(static_cast<WORD>(*s));
        words.push_back(0);
    };
    dword(DS_MODALFRAME | DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);  // style
    dword(0);                                                                  // extended style
    words.push_back(0);                                                        // no controls
    for (int i = 0; i < 4; ++i) words.push_back(0);                            // x, y, cx, cy
    words.push_back(0);                                                        // no menu
    words.push_back(0);                                                        // standard class
    text(MessageBoxes::kTitle);
    words.push_back(8);  // points
    text(L"MS Shell Dlg");
    std::vector<DWORD> aligned((words.size() + 1) / 2, 0);
    std::copy(words.begin(), words.end(), reinterpret_cast<WORD*>(aligned.data()));
    return aligned;
}

HWND child(HWND dialog, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    HWND h = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(h, WM_SETFONT, ::SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    return h;
}

void layOut(HWND dialog, const Box& box) {
    const UINT dpi = ::GetDpiForWindow(dialog);
    const int margin = scaled(12, dpi), gap = scaled(10, dpi);
    const int buttonWidth = scaled(75, dpi), buttonHeight = scaled(23, dpi);
    const int iconSize = ::GetSystemMetricsForDpi(SM_CXICON, dpi);

    HICON icon = nullptr;
    if (box.icon == Dialogs::Icon::Warning) icon = ::LoadIconW(nullptr, IDI_WARNING);
    if (box.icon == Dialogs::Icon::Error) icon = ::LoadIconW(nullptr, IDI_ERROR);

    // The text's size in the dialog font, wrapped at a width that keeps the box readable.
    HWND label =
        child(dialog, L"STATIC", box.text.c_str(), SS_LEFT | SS_NOPREFIX, MessageBoxes::kTextId);
    RECT textRect{0, 0, scaled(380, dpi), 0};
    {
        HDC dc = ::GetDC(label);
        HGDIOBJ old =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)));
        ::DrawTextW(dc, box.text.c_str(), -1, &textRect,
                    DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        ::SelectObject(dc, old);
        ::ReleaseDC(label, dc);
    }
    const int textWidth = static_cast<int>(textRect.right), textHeight = textRect.bottom;

    int left = margin;
    int bodyHeight = textHeight;
    if (icon) {
        HWND picture = child(dialog, L"STATIC", nullptr, SS_ICON, 101);
        ::SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        ::MoveWindow(picture, margin, margin, iconSize, iconSize, FALSE);
        left += iconSize + gap;
        bodyHeight = std::max(bodyHeight, iconSize);
    }
    const int textTop = margin + (bodyHeight - textHeight) / 2;
    ::MoveWindow(label, left, textTop, textWidth + 1, textHeight, FALSE);

    const int buttons = box.question ? 2 : 1;
    const int buttonsWidth = buttons * buttonWidth + (buttons - 1) * scaled(6, dpi);
    const int clientWidth = std::max(left + textWidth + margin, buttonsWidth + 2 * margin);
    const int buttonsTop = margin + bodyHeight + gap + scaled(4, dpi);
    const int clientHeight = buttonsTop + buttonHeight + margin;

    int x = clientWidth - margin - buttonsWidth;
    if (box.question) {
        HWND yes = child(dialog, L"BUTTON", L"Ja", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDYES);
        HWND no = child(dialog, L"BUTTON", L"Nein", BS_PUSHBUTTON | WS_TABSTOP, IDNO);
        ::MoveWindow(yes, x, buttonsTop, buttonWidth, buttonHeight, FALSE);
        ::MoveWindow(no, x + buttonWidth + scaled(6, dpi), buttonsTop, buttonWidth, buttonHeight,
                     FALSE);
        ::SendMessageW(dialog, DM_SETDEFID, IDYES, 0);
        // The question must be answered: the close box is greyed, Escape is ignored below.
        ::EnableMenuItem(::GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        ::SetFocus(yes);
    } else {
        HWND ok = child(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
        ::MoveWindow(ok, x, buttonsTop, buttonWidth, buttonHeight, FALSE);
        ::SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
        ::SetFocus(ok);
    }

    // The outer size for that client area, centred over the owner (or the screen).
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    RECT outer{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectExForDpi(&outer, style, FALSE, exStyle, dpi);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    RECT around{};
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    if (!owner || !::IsWindowVisible(owner) || !::GetWindowRect(owner, &around)) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &info);
        around = info.rcWork;
    }
    ::SetWindowPos(dialog, nullptr, (around.left + around.right - width) / 2,
                   (around.top + around.bottom - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK boxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* box = reinterpret_cast<const Box*>(lParam);
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            layOut(dialog, *box);
            return FALSE;  // the focus was set on the default button
        }
        case WM_COMMAND: {
            const auto* box = reinterpret_cast<const Box*>(::GetWindowLongPtrW(dialog, DWLP_USER));
            const int id = LOWORD(wParam);
            if (id == IDYES || id == IDNO || id == IDOK) {
                ::EndDialog(dialog, id);
                return TRUE;
            }
            // Escape, Alt+F4 and the close box: they close a message, never answer a question.
            if (id == IDCANCEL) {
                if (box && !box->question) ::EndDialog(dialog, IDOK);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

INT_PTR show(HWND owner, const Box& box) {
    if (owner && !::IsWindowVisible(owner)) owner = nullptr;
    static const std::vector<DWORD> dialogTemplate = emptyTemplate();
    return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                     reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()),
                                     owner, boxProc, reinterpret_cast<LPARAM>(&box));
}

std::wstring wide(const std::string& text) {
    // Text that is not UTF-8 cannot come from the program; show what can be shown of it.
    if (auto w = toWide(text)) return *w;
    std::wstring w;
    for (unsigned char c : text) w.push_back(c < 0x80 ? static_cast<wchar_t>(c) : L'\xFFFD');
    return w;
}

}  // namespace

void MessageBoxes::message(const std::string& text, Icon icon) {
    Box box{wide(text), icon, false};
    if (icon == Icon::Warning) ::MessageBeep(MB_ICONWARNING);
    if (icon == Icon::Error) ::MessageBeep(MB_ICONERROR);
    show(owner_, box);
}

bool MessageBoxes::askYesNo(const std::string& text) {
    Box box{wide(text), Icon::None, true};
    return show(owner_, box) == IDYES;
}

}  // namespace wegnetz::win32
