#include "win32/message_boxes.h"

#include <algorithm>
#include <vector>

#include "core/os/utf16_win32.h"
#include "win32/dialog_template.h"

namespace wegnetz::win32 {

namespace {

struct Box {
    std::wstring text;
    Dialogs::Icon icon = Dialogs::Icon::None;
    bool question = false;
    // A question whose Ja destroys something: Nein is the default, and Escape and the close
    // box answer Nein.
    bool defaultNo = false;
};

int scaled(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

HWND child(HWND dialog, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    return dialogChild(dialog, cls, text, style, id);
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
        const DWORD yesLook = box.defaultNo ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON;
        const DWORD noLook = box.defaultNo ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        HWND yes = child(dialog, L"BUTTON", L"Ja", yesLook | WS_TABSTOP | WS_GROUP, IDYES);
        HWND no = child(dialog, L"BUTTON", L"Nein", noLook | WS_TABSTOP, IDNO);
        ::MoveWindow(yes, x, buttonsTop, buttonWidth, buttonHeight, FALSE);
        ::MoveWindow(no, x + buttonWidth + scaled(6, dpi), buttonsTop, buttonWidth, buttonHeight,
                     FALSE);
        if (box.defaultNo) {
            // Escape and the close box answer Nein (below), so both stay as they are.
            ::SendMessageW(dialog, DM_SETDEFID, IDNO, 0);
            ::SetFocus(no);
        } else {
            ::SendMessageW(dialog, DM_SETDEFID, IDYES, 0);
            // The question must be answered: the close box is greyed, Escape is ignored below.
            ::EnableMenuItem(::GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
            ::SetFocus(yes);
        }
    } else {
        HWND ok = child(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
        ::MoveWindow(ok, x, buttonsTop, buttonWidth, buttonHeight, FALSE);
        ::SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
        ::SetFocus(ok);
    }

    centreDialog(dialog, clientWidth, clientHeight);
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
            // Escape, Alt+F4 and the close box: they close a message and answer Nein where Nein
            // is the default, but never answer a question whose default is Ja.
            if (id == IDCANCEL) {
                if (box && !box->question) ::EndDialog(dialog, IDOK);
                if (box && box->question && box->defaultNo) ::EndDialog(dialog, IDNO);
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
    // The title is the application's; the box can be moved but not resized.
    static const std::vector<DWORD> dialogTemplate = emptyDialogTemplate(
        DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, MessageBoxes::kTitle);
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

bool MessageBoxes::askYesNoDefaultNo(const std::string& text) {
    Box box{wide(text), Icon::None, true, true};
    return show(owner_, box) == IDYES;
}

}  // namespace wegnetz::win32
