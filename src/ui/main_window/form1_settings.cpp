// The stored settings: start-up, shut-down and the restore command.
#include "ui/main_window/form1.h"

namespace wegnetz {

void Form1::Form_Load() {}

bool Form1::Form_Unload() { return true; }

void Form1::restoreStoredPaths() {}

}  // namespace wegnetz
