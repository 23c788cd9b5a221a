// Editing single entries: select, delete, type in.
#include "ui/main_window/form1.h"

namespace wegnetz {

void Form1::List1_Click() {}
void Form1::cmd_del_Click() {}
void Form1::cmd_einzel_Click() {}
void Form1::cmd_okeinzel_Click() {}

}  // namespace wegnetz
