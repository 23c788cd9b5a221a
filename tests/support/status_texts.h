// The status line's own texts of this program (beyond the window's original ones), each in its
// longest form: the status field of both windows is narrow, and these must fit it whole.
#pragma once

namespace wegnetz::testing {

inline constexpr const char* kOwnStatusTexts[] = {
    "Abgebrochen", "Total: 32767 !", "Liste voll: 32767", "nicht gespeichert", "Speicherfehler",
    "Lesefehler",  "Datei zu lang",  "Speicher voll !",   "interner Fehler !",
};

}  // namespace wegnetz::testing
