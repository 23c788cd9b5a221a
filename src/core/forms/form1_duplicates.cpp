// Duplicate removal: the button "doppelte löschen" and the menu item "doppelte Einträge löschen".
#include "core/engine/duplicates.h"
#include "core/forms/form1.h"

namespace wegnetz {

void Form1::Command2_Click() { DoppelteLoeschen(); }

void Form1::DoppelteLoeschen() {
    if (List1.ListCount() <= 0) {
        lblStatus = "kein Inhalt";
        return;
    }
    lblStatus = "delete double";
    std::vector<std::string> retained = withoutDuplicates(List1.items());
    // Clear also drops the selection: nothing is selected in the refilled list.
    List1.Clear();
    // The survivors are never more than the entries that were there, so every one fits.
    for (auto& e : retained) List1.AddItem(std::move(e));
    // The entries moved up: an index clicked before would delete another entry now.
    clickedIndex.reset();
}

}  // namespace wegnetz
