// An empty dialog made in memory, in the shell's dialog font: the program's own boxes (message
// boxes, the progress of a walk) fill it with their controls when it opens.
#pragma once

#include <windows.h>

#include <vector>

namespace wegnetz::win32 {

// A template of a dialog with the given style and title and no controls; pass data() to the
// *Indirect* dialog functions.
std::vector<DWORD> emptyDialogTemplate(DWORD style, const wchar_t* title);

// A child control of a dialog in the dialog's font.
HWND dialogChild(HWND dialog, const wchar_t* cls, const wchar_t* text, DWORD style, int id);

// Centres the dialog, at the outer size for that client size, over its owner (or the screen's
// work area when the owner is hidden or there is none).
void centreDialog(HWND dialog, int clientWidth, int clientHeight);

}  // namespace wegnetz::win32
