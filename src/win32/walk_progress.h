// The list generation's walk in the Windows window: it runs on a thread of its own while this
// thread keeps taking its messages, so the windows paint and Windows never marks them as not
// responding; a small progress dialog with "Abbrechen" appears when the walk takes long.
#pragma once

#include <windows.h>

#include <string>

namespace wegnetz {
class ListWalk;
}

namespace wegnetz::win32 {

// Runs the walk until it is done or cancelled. Meanwhile no handler of the program runs: the
// program's windows are disabled and the input made to them is dropped (not kept for
// afterwards), except in the progress dialog, which shows after half a second above `window`
// (walk_progress::kDelayMs) with the number of directories found, the directory being read, and
// "Abbrechen". "Abbrechen", Escape and the dialog's close box cancel the walk (the window's own
// close box does too, through its WM_CLOSE); a listing that hangs is left behind.
void runWalkInWindow(ListWalk& walk, HWND window);

// The ids of the progress dialog's texts; "Abbrechen" is IDCANCEL. Its title and texts are
// walk_progress's (core/forms/walk_progress.h).
inline constexpr int kWalkFoundId = 100;
inline constexpr int kWalkReadingId = 101;

// Removes the keys and mouse clicks still queued for this thread's windows: input made while
// the program could not answer, which must not be done afterwards.
void dropQueuedInput();

}  // namespace wegnetz::win32
