#include "cli/run_checks.h"

#include <algorithm>

#include "cli/excluding_lister.h"
#include "cli/message_text.h"
#include "cli/possible_paths.h"
#include "cli/run.h"
#include "cli/window_settings.h"
#include "core/engine/dir_exists.h"
#include "core/os/file_names.h"
#include "core/os/list_lines.h"
#include "core/os/paths.h"
#include "core/storage/list_file.h"
#include "core/storage/settings_keys.h"

namespace wegnetz::cli {

// The lines of a base list, by the window's reading rules; a file that does not fit in
// `maxEntries` is refused whole. A file without any CR, as Unix editors write it, would be one
// line of the whole file by those rules: its lines are taken as ending in LF (`lfAlone`).
std::optional<Failure> readBaseLines(const System& os, const std::string& path,
                                     std::size_t maxEntries, std::vector<std::string>& lines,
                                     bool& lfAlone) {
    ReadListFile read = readListFile(os, path, maxEntries, true);
    if (read.outcome == ReadListFile::Outcome::Unreadable)
        return Failure{kExitFailed,
                       "Basisdatei " + shownPath(path) + " nicht lesbar: " + read.error};
    if (read.outcome == ReadListFile::Outcome::TooLong)
        return Failure{kExitTooLong, "Basisdatei " + shownPath(path) + " hat " +
                                         germanCount(static_cast<long long>(read.lineCount)) +
                                         " Zeilen, die Liste fasst höchstens " + bound(maxEntries) +
                                         "; nichts geschrieben" + kBoundHint};
    lfAlone = read.lfAlone;
    lines = std::move(read.entries);
    return std::nullopt;
}

namespace {

// A kernel's table of processes or devices, walked, gives millions of lines through its links.
std::string pseudoStartText(const std::string& start) {
    return "Startverzeichnis " + shownPath(start) +
           " liegt auf einem Pseudo-Dateisystem des Kernels (wie /proc oder /sys): dort liegen "
           "keine Modelle, es wird nicht durchsucht";
}

}  // namespace

std::optional<Failure> checkStart(const System& os, const std::string& start) {
    std::vector<std::string> names;
    std::string error = whyNoDirectory(start, kNativeStyle);
    // A path no directory can have is none, whatever the system would say about reading it.
    if (!error.empty())
        return Failure{kExitFailed,
                       "Startverzeichnis " + shownPath(start) + " ist kein Verzeichnis: " + error};
    if (DirExists(os, start)) {
        if (os.isPseudoFileSystem(start)) return Failure{kExitFailed, pseudoStartText(start)};
        if (fileNamesIn(start, names, error)) return std::nullopt;
    } else if (os.attributes(start)) {
        error = "Der Pfad nennt kein Verzeichnis";
    } else if (fileNamesIn(start, names, error)) {
        // Gone between the two questions, or there again: nothing to walk either way.
        error = "Datei oder Verzeichnis nicht gefunden";
    }
    return Failure{kExitFailed, "Startverzeichnis " + shownPath(start) + " nicht lesbar: " + error};
}

// What is plainly wrong with the target before anything is walked: a walk of a network drive
// can take long, and a mistyped target would only show after it. Whether the file can really
// be written is only known when it is.
std::optional<Failure> checkTarget(const System& os, const std::string& target) {
    auto refused = [&](const std::string& why) {
        return Failure{kExitFailed,
                       "Zieldatei " + shownPath(target) + " nicht geschrieben: " + why};
    };
    const PathStyle style = os.pathStyle();
    if (style.isSeparator(target.back()))
        return refused("der Pfad endet mit einem Trennzeichen und nennt keine Datei");
    if (DirExists(os, target)) return refused("der Pfad nennt ein Verzeichnis");
    std::size_t cut = target.size();
    while (cut > 0 && !style.isSeparator(target[cut - 1])) --cut;
    if (cut <= 1) return std::nullopt;
    // The folder keeps its separator where it is a drive's root: "C:\wegnetz.lst" lies in "C:\".
    std::string folder = target.substr(0, cut);
    if (!style.isRoot(folder)) folder.pop_back();
    if (!DirExists(os, folder))
        return refused("der Ordner " + shownPath(folder) +
                       " existiert nicht oder ist kein Verzeichnis");
    return std::nullopt;
}

// The entries that cannot stand as one line of the list, each with its message: a line end inside
// (CR or LF: the CAD system would read two lines) and, with --quote, a double quote in a path,
// which no reader can tell from the quotes around it.
std::vector<std::pair<std::size_t, std::string>> linesRefused(
    const std::vector<std::string>& entries, const Options& o) {
    std::vector<std::pair<std::size_t, std::string>> refused;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& e = entries[i];
        const char* lineEnd = e.find('\r') != std::string::npos   ? "CR"
                              : e.find('\n') != std::string::npos ? "LF"
                                                                  : nullptr;
        if (lineEnd != nullptr) {
            refused.emplace_back(i, "der Eintrag " + shownPath(e) +
                                        " enthält einen Zeilenumbruch (" + lineEnd +
                                        ") und passt in keine Zeile");
            continue;
        }
        if (!o.quote || e.empty() || isCommentLine(e) || isMapkeyLine(e)) continue;
        std::string_view inside = e;
        if (inside.size() >= 2 && inside.front() == '"' && inside.back() == '"')
            inside = inside.substr(1, inside.size() - 2);
        // Named as the folder it is, without the quotes put around it.
        if (inside.find('"') != std::string_view::npos)
            refused.emplace_back(i, "der Eintrag " + shownPath(inside) +
                                        " enthält ein Anführungszeichen (\"), das mit --quote "
                                        "nicht vom Anführungszeichen um den Pfad zu "
                                        "unterscheiden ist");
    }
    return refused;
}

// An empty list replaces no list that has lines unless --allow-empty says so: an empty start
// folder (a share that is not mounted) or --only-with finding nothing would blank the list
// every designer's CAD system reads.
std::optional<Failure> checkEmptyList(const System& os, const std::vector<std::string>& entries,
                                      const Options& o) {
    if (!entries.empty() || o.allowEmpty) return std::nullopt;
    std::string bytes, error;
    if (!os.readFile(o.output, bytes, error)) {
        if (!os.attributes(o.output)) return std::nullopt;  // no file yet: written empty
        return Failure{kExitFailed, "die Liste ist leer, und die Zieldatei " + shownPath(o.output) +
                                        " ist nicht lesbar (" + error +
                                        "); ohne --allow-empty wird nichts geschrieben"};
    }
    const std::size_t lines = countListFileLines(bytes);
    if (lines == 0) return std::nullopt;
    return Failure{kExitFailed, "die Liste ist leer; die Zieldatei " + shownPath(o.output) +
                                    " hat " + germanCount(static_cast<long long>(lines)) +
                                    (lines == 1 ? " Zeile" : " Zeilen") +
                                    " und wird ohne --allow-empty nicht geleert: nichts "
                                    "geschrieben"};
}

// The start directories and the target, from the command line or the window's settings.
std::optional<Failure> resolveTargets(const System& os, Options& o) {
    if (!o.fromSettings) return std::nullopt;
    const WindowSettings settings(os);
    auto stored = [&](const SettingKey& key, std::string& into) -> std::optional<Failure> {
        const StoredText t = settings.read(key.name);
        if (t.status == StoredText::Status::Failed)
            return Failure{kExitFailed, "gespeicherte Einstellungen " +
                                            shownPath(settings.location()) +
                                            " nicht lesbar: " + t.error};
        if (t.status == StoredText::Status::Missing)
            return Failure{kExitFailed, "die Einstellung " + std::string(key.name) +
                                            " ist nicht gespeichert (" +
                                            shownPath(settings.location()) +
                                            "); das Fenster speichert sie beim Beenden"};
        into = t.value;
        return std::nullopt;
    };
    if (o.starts.empty()) {
        std::string start;
        if (auto f = stored(kKeyDir1, start)) return f;
        if (start.empty())
            return Failure{kExitFailed, "die Einstellung Dir1.Path in " +
                                            shownPath(settings.location()) + " ist leer"};
        o.starts.push_back(start);
    }
    if (o.output.empty()) {
        std::string target;
        if (auto f = stored(kKeyLblFile, target)) return f;
        // An empty caption saves beside the program, as the window's save does.
        o.output = target.empty() ? os.programFolder() + os.separator() + kListFileName : target;
    }
    return std::nullopt;
}

// Whether a start yields a subdirectory to the walk, one that --exclude does not leave out.
bool yieldsSubdirectories(const System& os, const std::string& start, const Options& o) {
    const std::string dir = withoutClosingSeparator(os, start);
    std::vector<std::string> names;
    if (!os.subdirectoryNames(dir, names)) return false;
    const ExcludingLister excluding(nullptr, o.excludes, os.separator());
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return !excluding.excluded(dir, name); });
}

// A start that yields no subdirectory, refused unless --allow-empty says so.
std::string emptyStart(const std::string& start, const Options& o) {
    return "Startverzeichnis " + shownPath(start) +
           (o.excludes.empty() ? " hat kein Unterverzeichnis"
                               : " hat kein Unterverzeichnis, das --exclude nicht auslässt") +
           " (eine Freigabe, die nicht eingehängt ist?); ohne --allow-empty wird nichts "
           "geschrieben";
}

}  // namespace wegnetz::cli
