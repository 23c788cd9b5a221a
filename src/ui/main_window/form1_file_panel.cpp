// The file panel: open a list file, or choose the folder to save it in.
#include "ui/main_window/form1.h"

namespace wegnetz {

void Form1::cmd_saveplace_Click() { showFilePanelSaveMode(); }

void Form1::showFilePanelOpenMode() {
    Dateiauswahl_visible = true;
    File_file.Enabled = true;
    File_file.Visible = true;
    cmd_hier_visible = false;
}

void Form1::showFilePanelSaveMode() {
    Dateiauswahl_visible = true;
    File_file.Visible = false;
    cmd_hier_visible = true;
}

void Form1::Drive_file_Change() {}
void Form1::Dir_file_Change() {}
void Form1::File_file_Click() {}
void Form1::cmd_hier_Click() {}
void Form1::lbl_X_Click() { Dateiauswahl_visible = false; }

}  // namespace wegnetz
