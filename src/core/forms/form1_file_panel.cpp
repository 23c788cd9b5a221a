// The file panel: open a list file, or choose the folder to save it in.
#include <string>

#include "core/forms/form1.h"
#include "core/os/paths.h"
#include "core/storage/list_file.h"

namespace wegnetz {

void Form1::cmd_saveplace_Click() { showFilePanelSaveMode(); }

void Form1::showFilePanelOpenMode() {
    Dateiauswahl_visible = true;
    File_file.Enabled = true;
    File_file.Visible = true;
    cmd_hier_visible = false;
    // List the folder afresh: a list file saved or removed since it was last listed shows as
    // it is now, not as it was.
    File_file.setFileName(Dir_file.Path());
}

void Form1::showFilePanelSaveMode() {
    Dateiauswahl_visible = true;
    File_file.Visible = false;
    cmd_hier_visible = true;
}

void Form1::Drive_file_Change() {
    const std::string root = os_.driveRoot(Drive_file.Drive());
    // A mount that has gone leaves its folder behind, which DirExists still accepts.
    if (Drive_file.offers(Drive_file.Drive()) && DirExists(root) &&
        Dir_file.setPath(Drive_file.Drive()))
        return;
    // Back to the drive of the folder shown; that selection raises this handler once more,
    // which finds its drive available and comes to rest.
    Drive_file.setDrive(Dir_file.Path());
    lblStatus = "Laufwerk nicht verfügbar !";
}

void Form1::Dir_file_Change() {
    File_file.setFileName(Dir_file.Path());
    // The drive list follows the folder; the drive already selected raises nothing.
    Drive_file.setDrive(os_.drivePartOfPath(Dir_file.Path()));
}

void Form1::File_file_Click() {
    // A click beside the names selects no file: there is nothing to read.
    if (File_file.FileName().empty()) return;
    const std::string previous = lbl_file;
    const std::string file = joinPath(os_, Dir_file.Path(), File_file.FileName());
    lbl_file = file;
    // A file that was not read does not become the save target, and is not overwritten
    // either while it is the target already (the start-up rule names it) or becomes it
    // later: the next save, or "Ja" at shut-down, must not replace the very file refused
    // (readListFile keeps it in unreadFiles_).
    if (!readListFile()) lbl_file = previous;
    Dateiauswahl_visible = false;
}

void Form1::cmd_hier_Click() {
    lbl_file = joinPath(os_, Dir_file.Path(), kListFileName);
    // The user picked this folder to save in: a file there that a read refused is replaced
    // now on purpose.
    forgetUnread(lbl_file, os_.fileStamp(lbl_file));
    // Closed before the save, so its message box comes up over the list, not over the panel.
    Dateiauswahl_visible = false;
    Speichern();
}

void Form1::lbl_X_Click() { Dateiauswahl_visible = false; }

}  // namespace wegnetz
