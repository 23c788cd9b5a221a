// Duplicate removal.
#include "ui/main_window/form1.h"

namespace wegnetz {

void Form1::Command2_Click() { removeDuplicates(); }

void Form1::removeDuplicates() {}

void Form1::DoppelteLoeschen(EntryList& /*list*/) {}

}  // namespace wegnetz
