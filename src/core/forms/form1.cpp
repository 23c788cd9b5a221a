// Form1: construction, the list generation, the menu dispatch and the exit commands.
#include "core/forms/form1.h"

#include "core/engine/dir_exists.h"
#include "core/engine/generation.h"

namespace wegnetz {

Form1::Form1(System& os, Dialogs& dialogs, SettingsStore& settings)
    : Dir1(os),
      Dir_file(os),
      Drive1(os),
      Drive_file(os),
      File_file(os),
      os_(os),
      dialogs_(dialogs),
      settings_(settings) {
    Drive1.Change = [this] { Drive1_Change(); };
    Drive_file.Change = [this] { Drive_file_Change(); };
    Dir_file.Change = [this] { Dir_file_Change(); };
    File_file.setFileName(Dir_file.Path());
}

bool Form1::DirExists(const std::string& path) const { return wegnetz::DirExists(os_, path); }

void Form1::Command1_Click() {
    Label4 = Dir1.Path();
    // Read the start directory afresh: folders made since it was shown are listed too. A start
    // directory that has gone since lists nothing.
    const bool startShown = Dir1.setPath(Dir1.Path());
    GenerationOutcome outcome;
    if (startShown) {
        outcome = generateList(
            List1, Dir1, [this](const std::string& e) { return DirExists(e); },
            [this](int entries) {
                lblStatus = "Liste erstellen... " + std::to_string(entries);
                if (host_) host_->showProgress();
                return true;
            });
    }
    lblStatus = "Total: " + std::to_string(List1.ListCount());
    Dir1.setPath(Label4);
    if (outcome.full) {
        reportFullList(
            "Die Listenerstellung wurde abgebrochen; die Verzeichnisse, die noch Platz fanden, "
            "stehen in der Liste.");
    }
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
            removeDuplicates();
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
