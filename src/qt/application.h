// What the program tells Qt about itself before any window opens: its name, version, menu
// entry and font.
#pragma once

namespace wegnetz {

// Call once, after the QApplication is made. The name is the title of every message box; no
// display name is set, since Qt would append one to every window caption on X11
// ("wegnetz.lst-Generator 3.01 — wegnetz.lst").
void setUpApplication();

}  // namespace wegnetz
