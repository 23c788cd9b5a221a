// The list generation's walk in the Qt window: it runs on a thread of its own while the window
// keeps painting; a small progress dialog with "Abbrechen" appears when it takes long.
#pragma once

class QEvent;
class QWidget;

namespace wegnetz {

class ListWalk;

// Runs the walk until it is done or cancelled. Meanwhile no handler of the program runs: the
// input made to any of its windows is dropped (not kept for afterwards), except in the
// progress dialog, which shows after walk_progress::kDelayMs above `window` with the number of
// directories found, the directory being read, and "Abbrechen". "Abbrechen", Escape, closing
// the dialog or closing `window` cancel the walk; a listing that hangs is left behind.
void runWalkInWindow(ListWalk& walk, QWidget* window);

// Whether the event is the user's input: mouse, keys, shortcuts, touch, pen, a drop.
bool isUserInput(const QEvent& event);
// Drops the user's input still queued for the program's windows: input made while the program
// could not answer, which must not be done afterwards. Other events are delivered.
void dropQueuedInput();

}  // namespace wegnetz
