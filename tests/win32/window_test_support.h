// Helpers for the tests of the real windows: texts and places of controls, the messages still
// queued, and answering a modal box from inside its own message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace wegnetz::testing {

std::wstring textOf(HWND window);
// The window's rectangle in its parent's client coordinates (the screen for a top-level one).
RECT placeOf(HWND window);
SIZE clientSize(HWND window);
// Handles every message already queued for this thread.
void pumpMessages();
// The visible message box of this thread ("wegnetz.lst"), if one is open.
HWND openMessageBox();
// Runs `act` with the message box once it is shown: the box's modal loop runs the timer.
// `act` may close the box or leave it open and call whenShown again.
void whenMessageBoxShown(std::function<void(HWND box)> act);
// Presses a key in a window as the keyboard does: posted, so a dialog's loop sees it.
void postKey(HWND window, UINT key);
// A click of the left mouse button at a point of the window's client area.
void click(HWND window, POINT at);
// The UTF-8 text as UTF-16.
std::wstring wide(const std::string& utf8);

}  // namespace wegnetz::testing
