// Saving the entry list to the list file, and reading a list file into it.
#include <string>

#include "core/storage/list_file.h"
#include "core/forms/form1.h"

namespace wegnetz {

namespace {

constexpr const char* kDefaultFileName = "wegnetz.lst";

}  // namespace

void Form1::img_save_Click() { Speichern(); }

bool Form1::Speichern() {
    // An empty caption means no file was chosen: the list goes beside the program. The name is
    // put after the folder with one plain separator, even where the folder is a root.
    if (lbl_file.empty()) lbl_file = os_.programFolder() + os_.separator() + kDefaultFileName;
    const std::string target = lbl_file;

    // Every entry is converted before anything is written, so a list that cannot be saved as a
    // whole leaves the file as it was.
    const EncodedListFile encoded = encodeListFile(os_, List1.items());
    if (!encoded.ok()) {
        const auto index = static_cast<std::size_t>(encoded.badEntry);
        const std::string& entry = List1.items()[index];
        const std::string number = std::to_string(encoded.badEntry);
        std::string why;
        if (encoded.problem == EncodedListFile::Problem::HoldsLineEnd) {
            lblStatus = "nicht gespeichert: Zeilenumbruch in Eintrag " + number;
            why =
                "enthält einen Zeilenumbruch (CR) und kann nicht als eine Zeile gespeichert "
                "werden";
        } else {
            lblStatus = "nicht gespeichert: unzulässiges Zeichen in Eintrag " + number;
            why = "enthält Zeichen, die die Codepage " + std::to_string(os_.ansiCodePage()) +
                  " nicht darstellen kann";
        }
        dialogs_.message("Der Eintrag " + number + " " + why + ":\n\n" + entry + "\n\nDie Datei " +
                             target +
                             " wurde nicht geschrieben. Bitte ändern oder löschen Sie den "
                             "Eintrag und speichern Sie erneut.",
                         Dialogs::Icon::Error);
        return false;
    }

    std::string error;
    if (!os_.writeFileReplacing(target, encoded.bytes, error)) {
        lblStatus = "Fehler beim Speichern";
        dialogs_.message("Die Datei " + target + " konnte nicht gespeichert werden:\n\n" + error +
                             "\n\nDie Liste ist unverändert; eine vorhandene Datei blieb, wie "
                             "sie war.",
                         Dialogs::Icon::Error);
        return false;
    }

    lblStatus = "file saved";
    dialogs_.message("Datei wegnetz.lst wurde unter " + Dir_file.Path() + " gespeichert");
    return true;
}

bool Form1::readListFile() {
    lblStatus = "Datei lesen...";
    const std::string source = lbl_file;

    std::string bytes;
    std::string error;
    if (!os_.readFile(source, bytes, error)) {
        lblStatus = "Fehler beim Lesen der Datei";
        dialogs_.message("Die Datei " + source + " konnte nicht gelesen werden:\n\n" + error,
                         Dialogs::Icon::Error);
        return false;
    }

    // Counted before anything is converted: a file that does not fit costs no more than that.
    const auto lines = splitListFileLines(bytes);
    // A list file is read whole or not at all: part of it, saved back later, would shorten the
    // user's file without a word.
    const int room = List1.room();
    if (lines.size() > static_cast<std::size_t>(room)) {
        lblStatus = "Datei nicht gelesen: Liste zu lang";
        dialogs_.message("Die Datei " + source + " hat " + std::to_string(lines.size()) +
                             " Zeilen, die Liste hat aber nur noch Platz für " +
                             std::to_string(room) + " Einträge (höchstens " +
                             std::to_string(EntryList::kMaxEntries) +
                             "). Die Datei wurde nicht eingelesen.",
                         Dialogs::Icon::Warning);
        return false;
    }
    for (auto& entry : decodeListFileLines(os_, lines)) List1.AddItem(std::move(entry));
    return true;
}

}  // namespace wegnetz
