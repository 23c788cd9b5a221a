/*
 * Keeps the calling thread taking messages while a directory walk runs, then gives the windows
 * back. The loop wakes on a message or after the poll interval, throws away input not meant for
 * the progress dialog, and past a delay creates that dialog and refreshes its two texts. The
 * dialog's procedure only asks the walk to cancel; the loop notices the end and destroys the
 * dialog.
 */
#include "win32/walk_progress.h"

#include <commctrl.h>

#include <vector>

#include "core/engine/generation.h"
#include "core/forms/walk_progress.h"
#include "win32/dialog_template.h"
#include "win32/list_views.h"

namespace wegnetz::win32 {

namespace {

constexpr int kProgressBarId = 102;

// MulDiv rounds to the nearest pixel: 75 at 144 dpi is 112.5 and becomes 113.
int scaled(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// Painting, timers and the WM_NULL that ends the wait fall outside these ranges and are
// dispatched. dropQueuedInput empties the same three ranges, so the two must change together.
bool isInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

void layOut(HWND dialog) {
    // GetDpiForWindow gives 0 on failure, which would scale every measure to nothing.
    const UINT dpi = ::GetDpiForWindow(dialog) ? ::GetDpiForWindow(dialog) : 96;
    const int margin = scaled(12, dpi), width = scaled(380, dpi);
    int textHeight = scaled(13, dpi);
    {
        HDC dc = ::GetDC(dialog);
        // A fresh device context holds the system font, so the dialog's own must be selected
        // before measuring.
        HGDIOBJ old =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)));
        TEXTMETRICW tm{};
        if (::GetTextMetricsW(dc, &tm)) textHeight = tm.tmHeight;
        ::SelectObject(dc, old);
        ::ReleaseDC(dialog, dc);
    }
    HWND found = dialogChild(dialog, L"STATIC", wideText(walk_progress::foundText(0)).c_str(),
                             SS_LEFT | SS_NOPREFIX, kWalkFoundId);
    // A long path loses its middle, not its last folder.
    HWND reading = dialogChild(dialog, L"STATIC", wideText(walk_progress::kReading).c_str(),
                               SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, kWalkReadingId);
    HWND bar = dialogChild(dialog, PROGRESS_CLASSW, nullptr, PBS_MARQUEE, kProgressBarId);
    // No end is known: the bar only shows that the walk goes on.
    ::SendMessageW(bar, PBM_SETMARQUEE, TRUE, 30);
    HWND cancel = dialogChild(dialog, L"BUTTON", wideText(walk_progress::kCancel).c_str(),
                              BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDCANCEL);
    // At 96 dpi with text 13 high, the rows start at 12, 29, 50 and 74, and the height handed to
    // centreDialog is 74 + 23 + 12 = 109.
    int y = margin;
    ::MoveWindow(found, margin, y, width - 2 * margin, textHeight, FALSE);
    y += textHeight + scaled(4, dpi);
    ::MoveWindow(reading, margin, y, width - 2 * margin, textHeight, FALSE);
    y += textHeight + scaled(8, dpi);
    ::MoveWindow(bar, margin, y, width - 2 * margin, scaled(14, dpi), FALSE);
    y += scaled(14, dpi) + scaled(10, dpi);
    const int buttonWidth = scaled(75, dpi), buttonHeight = scaled(23, dpi);
    ::MoveWindow(cancel, width - margin - buttonWidth, y, buttonWidth, buttonHeight, FALSE);
    ::SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    centreDialog(dialog, width, y + buttonHeight + margin);
    ::SetFocus(cancel);
}

INT_PTR CALLBACK progressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            layOut(dialog);
            return FALSE;  // the focus is on "Abbrechen"
        case WM_COMMAND:
            // "Abbrechen", Escape and the close box.
            if (LOWORD(wParam) == IDCANCEL) {
                // The pointer is null until WM_INITDIALOG has stored it.
                if (auto* walk =
                        reinterpret_cast<ListWalk*>(::GetWindowLongPtrW(dialog, DWLP_USER)))
                    walk->cancel();
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// The caller keeps the text last set, so an unchanged text is not set again at every poll and does
// not flicker.
void setText(HWND control, const std::wstring& text, std::wstring& shown) {
    if (text == shown) return;
    shown = text;
    ::SetWindowTextW(control, text.c_str());
}

// Windows that were already disabled stay off the list; otherwise they would come out of the walk
// enabled.
BOOL CALLBACK collectEnabled(HWND window, LPARAM list) {
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    if (::IsWindowVisible(window) && ::IsWindowEnabled(window) &&
        ::lstrcmpiW(cls, TOOLTIPS_CLASSW) != 0)
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

}  // namespace

void dropQueuedInput() {
    MSG m;
    // A null window takes the messages of all this thread's windows.
    while (::PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&m, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
}

void runWalkInWindow(ListWalk& walk, HWND window) {
    const DWORD thread = ::GetCurrentThreadId();
    // Taken before the windows are disabled, since a disabled window loses the focus.
    HWND focus = ::GetFocus();
    // The program's windows take no input while the walk runs, as under a modal dialog.
    std::vector<HWND> disabled;
    ::EnumThreadWindows(thread, collectEnabled, reinterpret_cast<LPARAM>(&disabled));
    for (HWND w : disabled) ::EnableWindow(w, FALSE);

    // The walk's end wakes the loop at once instead of at its next look.
    walk.start([thread] { ::PostThreadMessageW(thread, WM_NULL, 0, 0); });
    const ULONGLONG begun = ::GetTickCount64();
    // DWORD elements give the template the alignment Windows demands. Style and title are fixed,
    // so it is built once.
    static const std::vector<DWORD> dialogTemplate =
        emptyDialogTemplate(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                            wideText(walk_progress::kTitle).c_str());
    HWND dialog = nullptr;
    std::wstring shownFound, shownReading;
    bool quit = false;
    WPARAM quitCode = 0;
    while (!walk.done() && !quit) {
        ::MsgWaitForMultipleObjectsEx(0, nullptr, walk_progress::kPollMs, QS_ALLINPUT,
                                      MWMO_INPUTAVAILABLE);
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // The program is told to end: the walk goes, and the loop outside ends too.
                quit = true;
                quitCode = m.wParam;
                break;
            }
            // IsChild does not count the dialog as its own child, hence both tests.
            const bool toDialog = dialog && (m.hwnd == dialog || ::IsChild(dialog, m.hwnd));
            // Input to any other window belongs to the wait and is dropped.
            if (isInput(m.message) && !toDialog) continue;
            // Handles Tab, Enter and Escape and dispatches the message itself, so it must not be
            // dispatched again below.
            if (dialog && ::IsDialogMessageW(dialog, &m)) continue;
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        if (walk.done() || quit) break;
        // If the creation fails, the handle stays null and the next pass tries again.
        if (!dialog && ::GetTickCount64() - begun >= walk_progress::kDelayMs) {
            dialog = ::CreateDialogIndirectParamW(
                ::GetModuleHandleW(nullptr),
                reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), window, progressProc,
                reinterpret_cast<LPARAM>(&walk));
            if (dialog) ::ShowWindow(dialog, SW_SHOW);
        }
        if (dialog) {
            const WalkProgress p = walk.progress();
            setText(::GetDlgItem(dialog, kWalkFoundId), wideText(walk_progress::foundText(p.found)),
                    shownFound);
            setText(::GetDlgItem(dialog, kWalkReadingId),
                    wideText(walk_progress::kReading + p.reading), shownReading);
        }
    }
    // Reached with the walk unfinished when WM_QUIT ended the loop.
    if (!walk.done()) walk.cancel();
    // The windows take input again before the dialog goes, so that the activation returns to
    // the window and not to another program.
    for (HWND w : disabled)
        if (::IsWindow(w)) ::EnableWindow(w, TRUE);
    if (dialog) ::DestroyWindow(dialog);
    dropQueuedInput();
    if (focus && ::IsWindow(focus) && ::IsWindowVisible(focus)) ::SetFocus(focus);
    // Posted after dropQueuedInput, because PeekMessageW hands out WM_QUIT whatever the filter and
    // would swallow it there.
    if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace wegnetz::win32
