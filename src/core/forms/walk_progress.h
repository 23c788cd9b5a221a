// How a window shows a generation's walk, the same in every front end: while it takes long, a
// small dialog appears after half a second with the number of directories found, the
// directory being read and "Abbrechen" (a walk that ends sooner shows no dialog at all); after
// it, what the list misses.
#pragma once

#include <string>

#include "core/engine/generation.h"
#include "core/os/numbers.h"

namespace wegnetz {

namespace walk_progress {

// How long a walk runs before the dialog shows: a short walk flashes no window.
inline constexpr int kDelayMs = 500;
// How often the window looks at the walk at least: often enough that its end is taken up at
// once and the count moves smoothly.
inline constexpr int kPollMs = 15;

inline constexpr const char* kTitle = "Liste erstellen";
inline constexpr const char* kCancel = "Abbrechen";
// Put before the directory being read; a window shortens the path to its room.
inline constexpr const char* kReading = "Lese: ";

// "Verzeichnisse gefunden: 12.345"
std::string foundText(int found);

// The message after a walk whose list misses folders: how many could not be read and how many
// vanished while it ran, each with the first few named (the unreadable ones with the reason).
std::string missingText(const GenerationOutcome& outcome);

}  // namespace walk_progress
}  // namespace wegnetz
