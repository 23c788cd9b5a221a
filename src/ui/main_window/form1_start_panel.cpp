// The start-position panel: where the list generation starts.
#include "ui/main_window/form1.h"

namespace wegnetz {

void Form1::cmd_startpos_Click() { showStartPanel(); }

void Form1::showStartPanel() { frame_start_visible = true; }

void Form1::Drive1_Change() { Dir1.setPath(Drive1.Drive()); }

void Form1::cmd_okstartpos_Click() {
    frame_start_visible = false;
    lbl_suchstartpos = Dir1.Path();
}

void Form1::lbl_exitstart_Click() { frame_start_visible = false; }

}  // namespace wegnetz
