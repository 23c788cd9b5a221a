// Editing single entries: select one (its index is shown and its directory tested), delete the
// entry at the shown index, type in a new one.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "core/forms/form1.h"

namespace wegnetz {

namespace {

// The caption of lblnumber read back as the list's signed 16-bit index. Only the entry click
// writes it, as plain decimal digits; anything else (the empty caption before the first click)
// names no index.
std::optional<std::int16_t> indexOfCaption(const std::string& caption) {
    std::int16_t value = 0;
    const char* first = caption.data();
    const char* last = first + caption.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (caption.empty() || ec != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

void Form1::List1_Click() {
    // A click that selects nothing (on the empty space below the last entry) names no entry;
    // the index shown and the delete target stay as they were.
    if (List1.ListIndex() < 0) return;
    lblnumber = std::to_string(List1.ListIndex());
    const auto n = indexOfCaption(lblnumber);
    if (!n || *n >= List1.ListCount()) return;
    if (DirExists(List1.List(*n))) {
        lblStatus = "ok.";
        img_pathnotvalid_visible = false;
    } else {
        lblStatus = "existiert nicht !";
        img_pathnotvalid_visible = true;
    }
}

void Form1::cmd_del_Click() {
    if (lblnumber.empty()) return;
    const auto i = indexOfCaption(lblnumber);
    // The index shown may be stale: the entry it named was the last one and is gone, or the
    // list has been shortened since the click. Nothing is deleted then, and the status line
    // says so, since otherwise the press would seem to have been lost.
    if (!i || *i < 0 || *i >= List1.ListCount()) {
        lblStatus = "kein Eintrag !";
        return;
    }
    List1.RemoveItem(*i);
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
