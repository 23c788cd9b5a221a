// The start-position panel: where the list generation starts.
#include <string>

#include "core/forms/form1.h"

namespace wegnetz {

void Form1::cmd_startpos_Click() { showStartPanel(); }

void Form1::showStartPanel() { frame_start_visible = true; }

void Form1::Drive1_Change() {
    // A drive picked from the list after it had gone is not taken for another one.
    if (Drive1.offers(Drive1.Drive()) && Dir1.setPath(Drive1.Drive())) return;

    // The drive offers no directory to show (gone, no medium, not connected). Keep the panel
    // as it was: select the drive of the directory shown again, whose own change finds its
    // drive available and comes to rest, and leave the directory list where it was.
    const std::string previous = Dir1.Path();
    Drive1.setDrive(os_.driveOf(previous));
    if (Dir1.Path() != previous) Dir1.setPath(previous);
    lblStatus = "Laufwerk nicht verfügbar !";
}

void Form1::cmd_okstartpos_Click() {
    frame_start_visible = false;
    lbl_suchstartpos = Dir1.Path();
}

void Form1::lbl_exitstart_Click() { frame_start_visible = false; }

}  // namespace wegnetz
