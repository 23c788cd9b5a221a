// Duplicate removal: the button "doppelte löschen" and the menu item "doppelte Einträge löschen".
#include "core/engine/duplicates.h"
#include "core/forms/form1.h"

namespace wegnetz {

void Form1::Command2_Click() { removeDuplicates(); }

void Form1::removeDuplicates() {
    if (List1.ListCount() > 0) {
        lblStatus = "delete double";
        DoppelteLoeschen(List1);
        // The entries moved up: an index clicked before would delete another entry now.
        lblnumber.clear();
    } else {
        lblStatus = "kein Inhalt";
    }
}

void Form1::DoppelteLoeschen(EntryList& list) {
    if (list.ListCount() <= 0) return;
    std::vector<std::string> retained = withoutDuplicates(list.items());
    // Clear also drops the selection: nothing is selected in the refilled list.
    list.Clear();
    // The survivors are never more than the entries that were there, so every one fits.
    for (auto& e : retained) list.AddItem(std::move(e));
}

}  // namespace wegnetz
