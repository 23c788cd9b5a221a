// The stored settings: start-up, shut-down and the restore command.
#include <algorithm>

#include "core/forms/form1.h"
#include "core/os/paths.h"
#include "core/storage/list_file.h"
#include "core/storage/settings_keys.h"

namespace wegnetz {

void Form1::Form_Load() {
    const StoredPaths stored = readStoredPaths(settings_);
    // Each panel's directory comes before its drive, so a drive change raised by the drive has
    // the last word on the directory the panel shows. A value DirExists rejects (a directory
    // deleted since, a drive that is gone, a path of another system) is skipped silently.
    if (DirExists(stored.Dir1)) Dir1.setPath(stored.Dir1);
    if (DirExists(stored.Drive1)) Drive1.setDrive(stored.Drive1);
    if (DirExists(stored.Dir_file)) Dir_file.setPath(stored.Dir_file);
    if (DirExists(stored.Drive_file)) Drive_file.setDrive(stored.Drive_file);
    // Only now, after every Change the keys raised, do the captions agree with the lists.
    lbl_file = joinPath(os_, Dir_file.Path(), kListFileName);
    lbl_suchstartpos = Dir1.Path();
}

bool Form1::Form_Unload() {
    // The settings go first: they are kept whatever the answer and whether the save works.
    const std::vector<std::string> failed = writeStoredPaths(
        settings_, {lbl_file, Dir1.Path(), Drive1.Drive(), Dir_file.Path(), Drive_file.Drive()});
    if (failed.empty()) {
        settingsWarned_ = false;
    } else if (!settingsWarned_) {
        // Once: a window that a failed save kept open is closed again and again, and the
        // store has not changed in between.
        settingsWarned_ = true;
        dialogs_.message(
            "Die Einstellungen konnten nicht gespeichert werden. Beim nächsten Start werden die "
            "zuletzt benutzten Pfade nicht wiederhergestellt.",
            Dialogs::Icon::Warning);
    }
    if (!dialogs_.askYesNo("Wollen Sie die Datei " + lbl_file + " speichern ?")) return true;
    // A failed save reports itself and keeps the window open, so the list is not lost. Nein to
    // emptying the file lets the window close: the list is empty, closing loses nothing. Nein
    // to writing over a file changed since it was read keeps a list that has entries open, to
    // be saved elsewhere or looked at; the next close that is told Nein closes it.
    const SaveResult saved = Speichern();
    return saved == SaveResult::Saved || (saved == SaveResult::Declined && List1.ListCount() == 0);
}

void Form1::restoreStoredPaths() {
    const StoredPaths stored = readStoredPaths(settings_);
    // A directory or drive the lists can no longer show leaves that list as it was; the
    // status line names what was refused, since the user asked for exactly these values.
    std::vector<std::string> refused;
    auto refuse = [&refused](const std::string& value) {
        const std::string shown = value.empty() ? "(leer)" : value;
        if (std::find(refused.begin(), refused.end(), shown) == refused.end())
            refused.push_back(shown);
    };
    lbl_file = stored.lbl_file;
    if (!Dir1.setPath(stored.Dir1)) refuse(stored.Dir1);
    // A drive the list offers may still show nothing (a lost network connection, a reader
    // without a card): its Change puts the list back on the drive shown, and the drive is
    // refused as much as one the list does not offer.
    auto applyDrive = [&](DriveList& list, const std::string& drive) {
        if (!list.setDrive(drive) || list.Drive() != os_.driveOf(drive)) refuse(drive);
    };
    applyDrive(Drive1, stored.Drive1);
    if (!Dir_file.setPath(stored.Dir_file)) refuse(stored.Dir_file);
    applyDrive(Drive_file, stored.Drive_file);
    if (refused.empty()) return;
    std::string text = "Nicht verfügbar: ";
    for (std::size_t i = 0; i < refused.size(); ++i) {
        if (i > 0) text += ", ";
        text += refused[i];
    }
    lblStatus = text;
}

}  // namespace wegnetz
