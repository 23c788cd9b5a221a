// Editing single entries: select one (its index is shown and its directory tested), delete the
// entry at the shown index, type in a new one.
#include <string>

#include "core/forms/form1.h"

namespace wegnetz {

void Form1::List1_Click() {
    // A click that selects nothing (on the empty space below the last entry) names no entry;
    // the index shown and the delete target stay as they were.
    const std::int16_t n = List1.ListIndex();
    if (n < 0) return;
    clickedIndex = n;
    if (n >= List1.ListCount()) return;
    if (DirExists(List1.List(n))) {
        lblStatus = "ok.";
        img_pathnotvalid_visible = false;
    } else {
        lblStatus = "existiert nicht !";
        img_pathnotvalid_visible = true;
    }
}

void Form1::cmd_del_Click() {
    if (!clickedIndex) return;
    const std::int16_t i = *clickedIndex;
    // The index shown may be stale: the entry it named was the last one and is gone, or the
    // list has been shortened since the click. Nothing is deleted then, and the status line
    // says so, since otherwise the press would seem to have been lost.
    if (i < 0 || i >= List1.ListCount()) {
        lblStatus = "kein Eintrag !";
        return;
    }
    List1.RemoveItem(i);
}

void Form1::cmd_einzel_Click() {
    txt_einzelpfad_visible = true;
    cmd_okeinzel_visible = true;
}

void Form1::cmd_okeinzel_Click() {
    if (List1.room() <= 0) {
        // The typed entry has no place. The input stays open with its text, so that nothing
        // the user typed is lost and "ok." can be pressed again once an entry has been deleted.
        reportFullList("Der Eintrag wurde nicht hinzugefügt; löschen Sie zuerst einen Eintrag.");
        return;
    }
    txt_einzelpfad_visible = false;
    cmd_okeinzel_visible = false;
    // Taken as typed: blanks kept, not tested, not compared, an empty text gives an empty entry.
    List1.AddItem(txt_einzelpfad);
}

}  // namespace wegnetz
