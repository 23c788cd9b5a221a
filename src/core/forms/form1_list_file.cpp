// Saving the entry list to the list file, and reading a list file into it.
#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/form1.h"
#include "core/os/numbers.h"
#include "core/os/paths.h"
#include "core/storage/list_file.h"

namespace wegnetz {

void Form1::img_save_Click() { Speichern(); }

namespace {

// Why the list cannot be saved under this path as it stands, or "" when it can: a path that
// is not absolute would land in whatever folder the program happens to run in, and one that
// ends with a separator names a folder.
std::string unusableTarget(const System& os, const std::string& target) {
    const PathStyle style = os.pathStyle();
    if (!target.empty() && style.isSeparator(target.back()))
        return "er endet mit einem Trennzeichen und nennt damit einen Ordner, keine Datei";
    if (style.isAbsolute(target)) return {};
    if (style.windows)
        return "er ist kein vollständiger Pfad; er muss mit einem Laufwerk (C:\\) oder einer "
               "Freigabe (\\\\Server\\Freigabe\\) beginnen";
    return "er ist kein vollständiger Pfad dieses Systems; er muss mit / beginnen";
}

// The folder a file of that path lies in, as a directory list shows it.
std::string folderOf(const System& os, const std::string& path) {
    std::size_t cut = path.size();
    while (cut > 0 && !os.pathStyle().isSeparator(path[cut - 1])) --cut;
    if (cut == 0) return os.currentDirectory();
    return withoutClosingSeparator(os, path.substr(0, cut));
}

// How many entries an error names before it only counts the rest.
constexpr std::size_t kEntriesNamed = 5;

// Whether two paths are one spelling as this system reads names: Windows ignores letter case
// and takes "/" for "\", so "WEGNETZ.LST" clicked in the file panel is the "wegnetz.lst" the
// start-up rule names. Counted beside the files' identity (see Form1::isFile).
bool sameFile(const System& os, const std::string& a, const std::string& b) {
    if (!os.pathStyle().windows) return a == b;
    return windowsNameKey(a) == windowsNameKey(b);
}

}  // namespace

bool Form1::isFile(const KnownFile& known, const std::string& path, const FileStamp& now) const {
    // By identity first: "cad/wegnetz.lst" through a link is "share/wegnetz.lst". The spelling
    // counts as well: a save that renames its new file over the old one leaves another
    // identity under the same name, and a file that is gone has none.
    return known.stamp.sameFileAs(now) || sameFile(os_, known.path, path);
}

bool Form1::isUnread(const std::string& path, const FileStamp& now) const {
    return std::any_of(unreadFiles_.begin(), unreadFiles_.end(),
                       [&](const KnownFile& f) { return isFile(f, path, now); });
}

void Form1::forgetUnread(const std::string& path, const FileStamp& now) {
    std::erase_if(unreadFiles_, [&](const KnownFile& f) { return isFile(f, path, now); });
}

const FileStamp* Form1::lastSeen(const std::string& path, const FileStamp& now) const {
    // The latest first; rememberSeen keeps one per file, so this is a guard only.
    for (auto it = seenFiles_.rbegin(); it != seenFiles_.rend(); ++it)
        if (isFile(*it, path, now)) return &it->stamp;
    return nullptr;
}

void Form1::rememberSeen(const std::string& path, const FileStamp& stamp) {
    std::erase_if(seenFiles_, [&](const KnownFile& f) { return isFile(f, path, stamp); });
    seenFiles_.push_back({path, stamp});
}

bool Form1::confirmOverwritingChange(const std::string& target, const FileStamp& now) {
    const std::string what =
        now.exists ? " (von einem anderen Fenster oder Programm). Soll sie trotzdem mit dieser "
                     "Liste überschrieben werden? Was seitdem in der Datei steht, geht dann "
                     "verloren."
                   : ": sie ist nicht mehr vorhanden (gelöscht oder umbenannt). Soll sie mit "
                     "dieser Liste neu angelegt werden?";
    if (dialogs_.askYesNoDefaultNo("Die Datei " + target + " wurde seit dem Einlesen geändert" +
                                   what))
        return true;
    lblStatus = "nicht gespeichert";
    return false;
}

bool Form1::confirmEmptying(const std::string& target) {
    const auto attributes = os_.attributes(target);
    // Nothing there yet replaces nothing; a folder of that name the write itself refuses,
    // with the system's reason.
    if (!attributes || (*attributes & kAttributeDirectory)) return true;
    // Counted from one reading, let go before the write (which may read the old file once
    // more, to put it back should the write fail). A file that cannot be read, or not held in
    // memory, may have any number of lines: it is asked about without a count.
    std::string lines;
    try {
        std::string bytes;
        std::string error;
        if (os_.readFile(target, bytes, error)) {
            const std::size_t count = countListFileLines(bytes);
            if (count == 0) return true;
            lines = " (" + germanCount(static_cast<long long>(count)) +
                    (count == 1 ? " Zeile)" : " Zeilen)");
        }
    } catch (const std::bad_alloc&) {
    }
    if (dialogs_.askYesNoDefaultNo("Die Liste ist leer. Soll die Datei " + target + lines +
                                   " wirklich geleert werden?"))
        return true;
    lblStatus = "nicht gespeichert";
    return false;
}

namespace {

// A save that writes nothing: what the message tells the user. The status line shows the same
// short text for every one; the message says why.
struct Refusal {
    std::string text;
    Dialogs::Icon icon;
};
constexpr const char* kRefusedStatus = "nicht gespeichert";
// The way out where the target itself is refused.
constexpr const char* kPickAFolder =
    "\n\nEs wurde nichts geschrieben. Wählen Sie mit \"wegnetz.lst Speicherort\" einen Ordner "
    "und speichern Sie dort.";

// The target names no file of this system: nothing when it does.
std::optional<Refusal> unusableTargetRefusal(const System& os, const std::string& target) {
    // The stored default "C:\temp\" of a first run, say, names no file here: nothing is
    // written, rather than a file of that odd name in some folder.
    if (const std::string why = unusableTarget(os, target); !why.empty())
        return Refusal{"Die Liste kann nicht unter " + target + " gespeichert werden: " + why +
                           "." + kPickAFolder,
                       Dialogs::Icon::Error};
    return std::nullopt;
}

// The target must not be written over: nothing when it may.
std::optional<Refusal> unreadTargetRefusal(const std::string& target, bool unread) {
    // The file a read refused still holds lines the list does not: saved over, they would be
    // gone without the user ever having seen them in the list.
    if (unread)
        return Refusal{"Die Datei " + target +
                           " wurde nicht eingelesen; die Liste enthält ihre Zeilen nicht. "
                           "Damit sie nicht verloren gehen, wird die Datei nicht "
                           "überschrieben." +
                           kPickAFolder,
                       Dialogs::Icon::Warning};
    return std::nullopt;
}

// The entries that cannot be written: one is named with its problem; of several, all are
// counted and the first few named, so that they can be mended in one pass instead of one save
// at a time.
Refusal entriesRefusal(const System& os, const std::vector<std::string>& items,
                       const EncodedListFile& encoded, const std::string& target) {
    auto entry = [&](int index) {
        return withNonUtf8Escaped(items[static_cast<std::size_t>(index)]);
    };
    if (encoded.bad.size() == 1)
        return Refusal{"Der Eintrag " + std::to_string(encoded.badEntry) + " " +
                           entryProblemText(os, encoded.problem, entry(encoded.badEntry)) +
                           ":\n\n" + entry(encoded.badEntry) + "\n\nDie Datei " + target +
                           " wurde nicht geschrieben. Bitte ändern oder löschen Sie den "
                           "Eintrag und speichern Sie erneut.",
                       Dialogs::Icon::Error};
    std::string text =
        std::to_string(encoded.bad.size()) + " Einträge können nicht gespeichert werden:\n";
    for (std::size_t i = 0; i < encoded.bad.size() && i < kEntriesNamed; ++i) {
        const auto& bad = encoded.bad[i];
        text += "\nDer Eintrag " + std::to_string(bad.index) + " " +
                entryProblemText(os, bad.problem, entry(bad.index)) + ":\n" + entry(bad.index) +
                "\n";
    }
    if (encoded.bad.size() > kEntriesNamed)
        text += "\n... und " + std::to_string(encoded.bad.size() - kEntriesNamed) + " weitere.\n";
    text += "\nDie Datei " + target +
            " wurde nicht geschrieben. Bitte ändern oder löschen Sie diese Einträge und "
            "speichern Sie erneut.";
    return Refusal{text, Dialogs::Icon::Error};
}

}  // namespace

Form1::SaveResult Form1::Speichern() {
    // An empty caption means no file was chosen: the list goes beside the program. The name is
    // put after the folder with one plain separator, even where the folder is a root.
    if (lbl_file.empty()) lbl_file = os_.programFolder() + os_.separator() + kListFileName;
    const std::string target = lbl_file;

    std::optional<Refusal> refusal = unusableTargetRefusal(os_, target);
    // The target as it is now: which file it is, and whether it is still what this window read
    // or wrote. The write is made to refuse any change after this look.
    FileStamp now;
    if (!refusal) {
        now = os_.fileStamp(target);
        refusal = unreadTargetRefusal(target, isUnread(target, now));
    }
    // Every entry is converted before anything is written, so a list that cannot be saved as a
    // whole leaves the file as it was.
    EncodedListFile encoded;
    if (!refusal) {
        encoded = encodeListFile(os_, List1.items());
        if (!encoded.ok()) refusal = entriesRefusal(os_, List1.items(), encoded, target);
    }
    if (refusal) {
        lblStatus = kRefusedStatus;
        dialogs_.message(refusal->text, refusal->icon);
        return SaveResult::Failed;
    }

    // Another window, the nightly run or a hand edit wrote the file since this window read or
    // saved it: saved over, their lines would be gone without a word. A target this window
    // never read nor wrote has nothing to compare with (a file that did not exist and still
    // does not is no change either).
    if (const FileStamp* seen = lastSeen(target, now);
        seen && !now.unchangedSince(*seen) && !confirmOverwritingChange(target, now))
        return SaveResult::Declined;

    // An empty list over a file that has lines is far more often a slip (a save before anything
    // was loaded, "Ja" at shut-down) than the wish to empty the file.
    if (List1.ListCount() == 0 && !confirmEmptying(target)) return SaveResult::Declined;

    std::string error;
    SaveCheck check;
    // What the user saw, or was asked about: a change made after that (while a question stood,
    // or between the look and the write) makes the write refuse with the system's reason.
    check.expected = now;
    if (!os_.writeFileReplacing(target, encoded.bytes, error, &check)) {
        lblStatus = "Speicherfehler";
        dialogs_.message("Die Datei " + target + " konnte nicht gespeichert werden:\n\n" + error +
                             "\n\nDie Liste ist unverändert; eine vorhandene Datei blieb, wie "
                             "sie war.",
                         Dialogs::Icon::Error);
        return SaveResult::Failed;
    }
    // The file as this save left it is what the next save compares with. A system that does
    // not say so is asked once more.
    const FileStamp written = check.written.exists ? check.written : os_.fileStamp(target);
    // The stamp under the old identity goes too: a rename over the file gave it a new one.
    std::erase_if(seenFiles_, [&](const KnownFile& f) { return isFile(f, target, now); });
    rememberSeen(target, written);

    lblStatus = "file saved";
    // The folder the file went to: a loaded file or the default beside the program need not
    // lie in the file panel's folder.
    dialogs_.message("Datei wegnetz.lst wurde unter " + folderOf(os_, target) + " gespeichert");
    return SaveResult::Saved;
}

bool Form1::readListFile() {
    lblStatus = "Datei lesen...";
    const std::string source = lbl_file;

    // A file that was not read is kept from being overwritten, however it becomes the target.
    auto keepUnread = [&](const FileStamp& stamp) {
        if (!isUnread(source, stamp)) unreadFiles_.push_back({source, stamp});
    };
    const int room = List1.room();
    ReadListFile read = wegnetz::readListFile(os_, source, static_cast<std::size_t>(room), false);
    if (read.outcome == ReadListFile::Outcome::Unreadable) {
        lblStatus = "Lesefehler";
        dialogs_.message("Die Datei " + source + " konnte nicht gelesen werden:\n\n" + read.error,
                         Dialogs::Icon::Error);
        keepUnread(read.stamp);
        return false;
    }
    if (read.outcome == ReadListFile::Outcome::TooLong) {
        lblStatus = "Datei zu lang";
        dialogs_.message("Die Datei " + source + " hat " + std::to_string(read.lineCount) +
                             " Zeilen, die Liste hat aber nur noch Platz für " +
                             std::to_string(room) + " Einträge (höchstens " +
                             std::to_string(EntryList::kMaxEntries) +
                             "). Die Datei wurde nicht eingelesen.",
                         Dialogs::Icon::Warning);
        keepUnread(read.stamp);
        return false;
    }
    for (auto& entry : read.entries) List1.AddItem(std::move(entry));
    // Read whole: its lines are in the list now, and it may be saved over.
    forgetUnread(source, read.stamp);
    rememberSeen(source, read.stamp);
    // The entries moved: an index clicked before names another entry now.
    clickedIndex.reset();
    return true;
}

}  // namespace wegnetz
