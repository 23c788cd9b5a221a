// Saving the entry list to the list file, and reading a list file into it.
#include "ui/main_window/form1.h"

namespace wegnetz {

void Form1::img_save_Click() { Speichern(); }

bool Form1::Speichern() { return false; }

bool Form1::readListFile() { return false; }

}  // namespace wegnetz
