// Form1: construction, the list generation, the menu dispatch and the exit commands.
#include "core/forms/form1.h"

#include "core/engine/dir_exists.h"
#include "core/engine/generation.h"
#include "core/forms/walk_progress.h"

namespace wegnetz {

Form1::Form1(System& os, Dialogs& dialogs, SettingsStore& settings)
    : Dir1(os),
      Dir_file(os),
      Drive1(os),
      Drive_file(os),
      File_file(os),
      os_(os),
      dialogs_(*this, dialogs),
      settings_(settings),
      lister_(os.directoryLister()) {
    Drive1.Change = [this] { Drive1_Change(); };
    Drive_file.Change = [this] { Drive_file_Change(); };
    Dir_file.Change = [this] { Dir_file_Change(); };
    File_file.setFileName(Dir_file.Path());
}

bool Form1::DirExists(const std::string& path) const { return wegnetz::DirExists(os_, path); }

void Form1::Command1_Click() {
    // Refused before any walk: a kernel's table of processes or devices lists millions of
    // folders through its links, none of them a place for models.
    if (os_.isPseudoFileSystem(Dir1.Path())) {
        lblStatus = "Pseudo-Dateisystem !";
        dialogs_.message("Die Liste wurde nicht erstellt: " + Dir1.Path() +
                             " liegt auf einem Pseudo-Dateisystem des Kernels (wie /proc oder "
                             "/sys); dort liegen keine Modelle.\n\nDie Liste ist unverändert.",
                         Dialogs::Icon::Error);
        return;
    }
    std::unique_ptr<ListWalk> walk = startGeneration();
    if (host_)
        host_->runWalk(*walk);
    else
        walk->run();
    endGeneration(*walk);
}

std::unique_ptr<ListWalk> Form1::startGeneration() {
    generationStart = Dir1.Path();
    // The walk reads the start directory afresh: folders made since it was shown are listed
    // too, and a start directory that has gone since lists nothing.
    return std::make_unique<ListWalk>(os_, lister_, List1.items(), Dir1.Path(), walkSettings);
}

void Form1::endGeneration(ListWalk& walk) {
    const GenerationOutcome outcome = walk.outcome();
    if (outcome.stopped) {
        // Nothing was appended: the list is as it was before the click, its count unchanged.
        lblStatus = "Abgebrochen";
        return;
    }
    if (outcome.failed) {
        // What the walk found before it broke off is not the tree: the list stays as it was
        // before the click. The status line says so in as few words as fit it (the reason and
        // the mark of a problem, as "existiert nicht !" has it), the message in full, since
        // the click seems otherwise to have done nothing.
        lblStatus = outcome.failure + " !";
        dialogs_.message("Die Liste konnte nicht erstellt werden: " + outcome.failure +
                             ".\n\nDie Listenerstellung wurde abgebrochen; die Liste ist "
                             "unverändert.",
                         Dialogs::Icon::Error);
        return;
    }
    walk.appendTo(List1);
    // The entries after the click are not those the shown index was taken from.
    clickedIndex.reset();
    // The folders the walk went through are not the user's: each drive keeps the folder the
    // user last showed on it.
    lblStatus = "Total: " + std::to_string(List1.ListCount());
    if (outcome.incomplete())
        // The message that follows names them; the narrow status line only marks the total.
        lblStatus += " !";
    Dir1.setPath(generationStart);
    if (outcome.full) {
        reportFullList(
            "Die Listenerstellung wurde abgebrochen; die Verzeichnisse, die noch Platz fanden, "
            "stehen in der Liste.");
    }
    if (outcome.incomplete()) reportMissing(outcome);
}

void Form1::reportMissing(const GenerationOutcome& outcome) {
    dialogs_.message(walk_progress::missingText(outcome), Dialogs::Icon::Warning);
}

void Form1::reportFullList(const std::string& consequence) {
    lblStatus = "Liste voll: " + std::to_string(List1.ListCount());
    dialogs_.message("Die Liste ist voll: sie kann höchstens " +
                         std::to_string(EntryList::kMaxEntries) + " Einträge aufnehmen. " +
                         consequence,
                     Dialogs::Icon::Warning);
}

void Form1::dateis_Click(std::int16_t index) {
    switch (index) {
        case DateisIndex::kOpen:
            showFilePanelOpenMode();
            break;
        case DateisIndex::kSave:
            Speichern();
            break;
        case DateisIndex::kSaveAs:
            showFilePanelSaveMode();
            break;
        case DateisIndex::kExit:
            exitProgram();
            break;
        default:
            break;
    }
}

void Form1::optionens_Click(std::int16_t index) {
    switch (index) {
        case OptionensIndex::kStartPosition:
            showStartPanel();
            break;
        case OptionensIndex::kSavePlace:
            showFilePanelSaveMode();
            break;
        case OptionensIndex::kRestorePaths:
            restoreStoredPaths();
            break;
        case OptionensIndex::kRemoveDuplicates:
            DoppelteLoeschen();
            break;
        default:
            break;
    }
}

void Form1::info_Click(std::int16_t /*index*/) {
    if (host_) host_->showInfoDialog();
}

void Form1::img_Exit_Click() { exitProgram(); }

void Form1::exitProgram() {
    if (!host_) return;
    host_->unloadInfoDialog();
    host_->unloadMainWindow();
}

}  // namespace wegnetz
