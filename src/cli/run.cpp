#include "cli/run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

#include "cli/check_source.h"
#include "cli/environment.h"
#include "cli/excluding_lister.h"
#include "cli/glob.h"
#include "cli/list_check.h"
#include "cli/message_text.h"
#include "cli/models_check.h"
#include "cli/options.h"
#include "cli/path_rules.h"
#include "cli/possible_paths.h"
#include "cli/window_settings.h"
#include "core/controls/entry_list.h"
#include "core/engine/dir_exists.h"
#include "core/engine/duplicates.h"
#include "core/engine/generation.h"
#include "core/forms/walk_progress.h"
#include "core/os/file_names.h"
#include "core/os/paths.h"
#include "core/storage/list_file.h"
#include "core/storage/settings_keys.h"

namespace wegnetz::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kProgram = "wegnetz-lst: ";

std::string bound(std::size_t entries) { return germanCount(static_cast<long long>(entries)); }

// What a user can do about a list past its bound, said wherever the bound stops a run.
constexpr const char* kBoundHint =
    " (kürzer mit --only-with oder --exclude, länger mit --max-entries N)";

// With --only-with the walk goes on past the list's bound through the directories it will not
// write; this keeps its memory within a few hundred megabytes on a tree out of all proportion.
constexpr std::size_t kWalkBoundOnlyWith = 1'000'000;

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// How many of the folders a walk could not list are named one line each, of each kind; a
// nightly run over a share whose permissions went wrong names the first thousand and counts the
// rest in one line.
constexpr std::size_t kNamedMissing = 1'000;

// One thread tells another that something has ended.
class Wakeup {
  public:
    void set() {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
        changed_.notify_all();
    }
    // True once set; waits at most `limit` for it.
    bool waitFor(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return set_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

// A failure of the run: the exit code and the one line that says why.
struct Failure {
    int code;
    std::string line;
};

// A message stays one line even where it names a path that holds a line end or another
// control character: those are shown as C escapes ("\r", "\x1b").
// Bytes that are no UTF-8 (a Latin-1 name from an old share) are shown as "\xe4" too: they
// are what the name holds, and a terminal would show them as something else.
std::string oneLine(const std::string& message) {
    const std::string text = withNonUtf8Escaped(message);
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        }
    }
    return out;
}

class Talk {
  public:
    Talk(Console& console, Options::Talk talk) : console_(console) {
        const bool terminal = console.errIsTerminal();
        progress_ = terminal && talk != Options::Talk::Quiet;
        summary_ = talk == Options::Talk::Verbose || (terminal && talk == Options::Talk::Auto);
    }
    void progress(const std::string& text) {
        // A terminal is written to only when the text changes.
        if (!progress_ || text == shown_) return;
        console_.progress(text);
        shown_ = text;
    }
    bool showsProgress() const { return progress_; }
    bool showsSummary() const { return summary_; }
    // A line on the error output takes the place of the progress text.
    void summary(const std::string& line) {
        if (!summary_) return;
        console_.errLine(line);
        shown_.clear();
    }
    void message(const std::string& line) {
        console_.errLine(kProgram + oneLine(line));
        shown_.clear();
    }

  private:
    Console& console_;
    bool progress_ = false;
    bool summary_ = false;
    std::string shown_;
};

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

// Why a start path cannot be walked, or nothing when it can.
// A kernel's table of processes or devices, walked, gives millions of lines through its links.
std::string pseudoStartText(const std::string& start) {
    return "Startverzeichnis " + shownPath(start) +
           " liegt auf einem Pseudo-Dateisystem des Kernels (wie /proc oder /sys): dort liegen "
           "keine Modelle, es wird nicht durchsucht";
}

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
    const char last = target.back();
    if (last == os.separator() || (kNativeStyle.windows && last == '/'))
        return refused("der Pfad endet mit einem Trennzeichen und nennt keine Datei");
    if (DirExists(os, target)) return refused("der Pfad nennt ein Verzeichnis");
    const auto cut = target.find_last_of(kNativeStyle.windows ? "\\/" : "/");
    if (cut == std::string::npos || cut == 0) return std::nullopt;
    std::string folder = target.substr(0, cut);
    // "C:\wegnetz.lst" lies in the root "C:\".
    if (kNativeStyle.windows && folder.size() == 2 && folder[1] == ':') folder += '\\';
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

// Where a step of the generation ends the run: its exit code; nothing where the run goes on.
using Ended = std::optional<int>;

// The targets, the target as it is now (`target`), the base list (into `list`) and whether the
// target and every start (made absolute into `starts`) can be used.
Ended checkRun(Options& o, const System& os, Talk& talk, FileStamp& target,
               std::vector<std::string>& list, std::vector<std::string>& starts) {
    if (auto f = resolveTargets(os, o)) {
        talk.message(f->line);
        return f->code;
    }
    // Before the base list is read: with --base naming the target itself, a hand edit saved
    // between this look and the write would be lost without a word.
    target = os.fileStamp(o.output);
    if (!o.base.empty()) {
        bool lfAlone = false;
        if (auto f = readBaseLines(os, o.base, o.maxEntries, list, lfAlone)) {
            talk.message(f->line);
            return f->code;
        }
        if (lfAlone)
            talk.summary("Basisdatei " + o.base +
                         ": Zeilen enden nur mit LF (kein CR in der Datei), so gelesen");
    }

    if (auto f = checkTarget(os, o.output)) {
        talk.message(f->line);
        return f->code;
    }
    // Every start is checked before the first walk, so a typing error costs no walk.
    for (const auto& s : o.starts) {
        starts.push_back(absoluteStartPath(s, os.currentDirectory(), kNativeStyle));
        if (isUncWithoutShare(starts.back(), kNativeStyle)) {
            talk.message("Startverzeichnis " + shownPath(starts.back()) +
                         " nicht lesbar: ein Netzwerkpfad nennt den Server und die Freigabe "
                         "(\\\\Server\\Freigabe)");
            return kExitFailed;
        }
        if (auto f = checkStart(os, starts.back())) {
            talk.message(f->line);
            return f->code;
        }
    }
    // An unmounted share costs no walk of the starts before it either.
    if (!o.allowEmpty)
        for (const auto& start : starts)
            if (!yieldsSubdirectories(os, start, o)) {
                talk.message(emptyStart(start, o));
                return kExitFailed;
            }
    return std::nullopt;
}

// What the walks found, for the summary and the exit code.
struct Walked {
    // Directories the walks appended (a base list's lines not counted).
    long long found = 0;
    // Directories whose contents are missing: unreadable, or gone during the run.
    long long missing = 0;
    // With --only-with: for each entry of the list, whether its last listing found a matching
    // file (a folder that could not be listed found none).
    std::vector<bool> holdsMatch;
};

// The files --only-with keeps a folder for: one whose name matches any of the patterns. The
// walk's own listing asks it, so a folder is read once for both its subdirectories and its
// files; one file found is enough.
class PatternFilter : public FileFilter {
  public:
    explicit PatternFilter(const std::vector<std::string>& patterns) : patterns_(patterns) {}
    bool wants(std::string_view name) const override {
        return std::any_of(patterns_.begin(), patterns_.end(), [&](const std::string& p) {
            return globMatch(p, name, kNamesIgnoreCase);
        });
    }
    bool firstIsEnough() const override { return true; }

  private:
    std::vector<std::string> patterns_;
};

// Names the folders a walk could not list, one line each, as many as it kept; one more line
// counts the rest.
void nameMissing(Talk& talk, const GenerationOutcome& outcome) {
    for (const auto& u : outcome.unreadableFirst)
        talk.message("Verzeichnis " + shownPath(u.path) +
                     " nicht lesbar, ausgelassen: " + u.reason);
    const int unread = outcome.unreadable - static_cast<int>(outcome.unreadableFirst.size());
    if (unread > 0)
        talk.message("und " + germanCount(unread) +
                     (unread == 1 ? " weiteres Verzeichnis" : " weitere Verzeichnisse") +
                     " nicht lesbar");
    for (const auto& v : outcome.vanishedFirst)
        talk.message("Verzeichnis " + shownPath(v.path) +
                     " während des Laufs verschwunden, ausgelassen");
    const int gone = outcome.vanished - static_cast<int>(outcome.vanishedFirst.size());
    if (gone > 0)
        talk.message("und " + germanCount(gone) +
                     (gone == 1 ? " weiteres Verzeichnis" : " weitere Verzeichnisse") +
                     " während des Laufs verschwunden");
}

// Walks every start in turn and appends what it finds to `list`; a walk that breaks off or
// passes the bound ends the run, since the list would not be the tree, and so does a start
// without a single subdirectory (what an unmounted share looks like), whatever the base list
// holds.
Ended walkStarts(const Options& o, const System& os, Talk& talk,
                 const std::vector<std::string>& starts, std::vector<std::string>& list,
                 Walked& walked) {
    std::shared_ptr<const DirectoryLister> lister =
        std::make_shared<PossiblePathsLister>(os.directoryLister(), kNativeStyle);
    if (!o.excludes.empty())
        lister = std::make_shared<ExcludingLister>(lister, o.excludes, os.separator());
    WalkSettings walkSettings;
    if (!o.onlyWith.empty()) walkSettings.files = std::make_shared<PatternFilter>(o.onlyWith);
    walkSettings.maxEntries =
        o.onlyWith.empty() ? o.maxEntries : std::max(kWalkBoundOnlyWith, o.maxEntries);
    walkSettings.namedMissing = kNamedMissing;
    for (const auto& start : starts) {
        ListWalk walk(os, lister, list, start, walkSettings);
        if (talk.showsProgress()) {
            // The walk runs on a thread of its own while this one shows how far it is, ten
            // times a second, and wakes as soon as the walk has ended. The signal is shared:
            // the walk's thread may still hold it after done() turned true.
            const auto ended = std::make_shared<Wakeup>();
            walk.start([ended] { ended->set(); });
            while (!walk.done()) {
                talk.progress(germanCount(walk.progress().found) + " Verzeichnisse ...");
                ended->waitFor(kProgressInterval);
            }
        } else {
            walk.run();
        }
        const GenerationOutcome outcome = walk.outcome();
        talk.progress("");
        if (outcome.full) {
            if (o.onlyWith.empty())
                talk.message("die Liste hätte mehr als " + bound(o.maxEntries) +
                             " Einträge (unter " + shownPath(start) + "); nichts geschrieben" +
                             kBoundHint);
            else
                talk.message("mehr als " + bound(walkSettings.maxEntries) +
                             " Verzeichnisse zu durchsuchen (unter " + shownPath(start) +
                             "); nichts geschrieben" + kBoundHint);
            return kExitTooLong;
        }
        if (outcome.failed) {
            // What the walk found before it broke off is not the tree: no list at all rather
            // than one that silently misses folders.
            talk.message("die Suche unter " + shownPath(start) + " brach ab: " + outcome.failure +
                         "; nichts geschrieben");
            return kExitFailed;
        }
        // Looked at before the first walk; a share unmounted since shows here.
        if (outcome.startSubdirectories == 0 && !o.allowEmpty) {
            talk.message(emptyStart(start, o));
            return kExitFailed;
        }
        nameMissing(talk, outcome);
        walked.found += outcome.appended;
        walked.missing += outcome.unreadable + outcome.vanished;
        walk.appendTo(list);
        if (walkSettings.files) {
            // A later walk lists the entries there before again (a start whose walk went
            // below nothing lists none): its word on them is the newer one.
            const FoundFiles found = walk.takeFoundFiles();
            walked.holdsMatch.resize(list.size(), false);
            for (std::size_t i = 0; i < found.size(); ++i)
                walked.holdsMatch[i] = !found.of(i).empty();
        }
    }
    return std::nullopt;
}

// Narrows and rewrites what the walks found as the options ask: --only-with (from `fromBase`
// on; the base list's own lines stay), --map, --quote, --dedupe.
Ended filterEntries(const Options& o, Talk& talk, std::vector<std::string>& entries,
                    std::size_t fromBase, const Walked& walked) {
    if (!o.onlyWith.empty()) {
        // The walks named and counted every folder they could not list: whether it holds a
        // model is unknown, and it is left out like the folders below it.
        std::size_t out = fromBase;
        for (std::size_t i = fromBase; i < entries.size(); ++i) {
            if (i >= walked.holdsMatch.size() || !walked.holdsMatch[i]) continue;
            // Up to the first entry left out each one stays where it is: moved onto itself, a
            // string may come out empty.
            if (out != i) entries[out] = std::move(entries[i]);
            ++out;
        }
        entries.resize(out);
        // Not one folder with a model where the walk found folders: patterns gone wrong, or a
        // library whose models are gone; the base list alone is no list of the tree either.
        if (entries.size() == fromBase && !o.allowEmpty) {
            talk.message(
                "--only-with: kein durchsuchtes Verzeichnis enthält eine passende Datei; "
                "ohne --allow-empty wird nichts geschrieben");
            return kExitFailed;
        }
        // The walk went past the bound through what is not written; what is written keeps it.
        if (entries.size() > o.maxEntries) {
            talk.message("die Liste hätte mehr als " + bound(o.maxEntries) +
                         " Einträge (Verzeichnisse mit passenden Dateien); nichts geschrieben" +
                         kBoundHint);
            return kExitTooLong;
        }
    }
    if (!o.mappings.empty())
        for (auto& e : entries) e = mappedEntry(e, o.mappings, kNativeStyle);
    if (o.quote)
        for (auto& e : entries) e = quotedEntry(e);
    if (o.dedupe) entries = withoutDuplicates(std::move(entries));
    return std::nullopt;
}

// The bytes of the list, when every entry can stand in it and it may replace the target; else
// every entry in the way is named and the run ends.
Ended encodeList(const Options& o, const System& os, Talk& talk,
                 const std::vector<std::string>& entries, EncodedListFile& encoded) {
    if (auto f = checkEmptyList(os, entries, o)) {
        talk.message(f->line);
        return f->code;
    }
    encoded = encodeListFile(os, entries);
    // Every entry in the way, one line each and in the list's order, so they can all be mended
    // in one pass.
    std::vector<std::pair<std::size_t, std::string>> refused = linesRefused(entries, o);
    for (const auto& b : encoded.bad) {
        const auto at = static_cast<std::size_t>(b.index);
        const std::string entry = "der Eintrag " + shownPath(entries[at]);
        // A line end is named with the other line checks, above.
        if (b.problem != EncodedListFile::Problem::HoldsLineEnd)
            refused.emplace_back(at, entry + " " + entryProblemText(os, b.problem));
    }
    if (!refused.empty() || !encoded.ok()) {
        std::stable_sort(refused.begin(), refused.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& r : refused) talk.message(r.second);
        talk.message("nichts geschrieben: " + shownPath(o.output));
        return kExitFailed;
    }
    return std::nullopt;
}

// The lines a list gains and loses when `after` replaces `before`, compared as the CAD system
// reads them: byte for byte, one line at a time. The order is not compared: a folder moved up
// is still searched, and a report of every line after a moved one would hide the folders that
// come and go. A line twice where it was once is one line gained.
struct LineChanges {
    std::vector<std::string_view> added;    // in the order of `after`
    std::vector<std::string_view> removed;  // in the order of `before`
};

LineChanges changedLines(std::string_view before, std::string_view after) {
    const std::vector<std::string_view> old = splitListFileLines(before);
    std::unordered_map<std::string_view, std::size_t> left;
    for (const auto line : old) ++left[line];
    LineChanges changes;
    for (const auto line : splitListFileLines(after)) {
        const auto at = left.find(line);
        if (at != left.end() && at->second > 0)
            --at->second;
        else
            changes.added.push_back(line);
    }
    for (const auto line : old) {
        auto& n = left[line];
        if (n == 0) continue;
        --n;
        changes.removed.push_back(line);
    }
    return changes;
}

std::string changeCounts(const LineChanges& c) {
    return germanCount(static_cast<long long>(c.added.size())) + " neu, " +
           germanCount(static_cast<long long>(c.removed.size())) + " entfernt";
}

// The target's bytes as they are now; a target that does not exist holds none. False when it
// exists and cannot be read (`error` says why).
bool readTarget(const System& os, const std::string& target, std::string& bytes,
                std::string& error) {
    bytes.clear();
    if (os.readFile(target, bytes, error)) return true;
    bytes.clear();
    return !os.attributes(target);
}

// --dry-run: everything a run does up to the write, then what the write would change in the
// target, on the standard output; the exit code is the one the run would end with. Nothing is
// written and the target is not locked: a run of the CAD system or another save goes on as if
// this one were not there.
int showChanges(const Options& o, const System& os, Console& console, Talk& talk,
                const std::vector<std::string>& entries, const Walked& walked) {
    EncodedListFile encoded;
    if (auto end = encodeList(o, os, talk, entries, encoded)) return *end;
    std::string before, error;
    if (!readTarget(os, o.output, before, error)) {
        talk.message("Zieldatei " + shownPath(o.output) + " nicht lesbar: " + error +
                     "; Probelauf, nichts geschrieben");
        return kExitFailed;
    }
    const LineChanges changes = changedLines(before, encoded.bytes);
    // Each line as the target's reader gives it, and shown on one line whatever it holds.
    std::string text;
    auto show = [&](const char* mark, std::string_view line) {
        text += mark + oneLine(decodeListFileLines(os, {line}).front()) + "\n";
        if (text.size() >= (std::size_t{1} << 16)) {
            console.out(text);
            text.clear();
        }
    };
    for (const auto line : changes.added) show("+ ", line);
    for (const auto line : changes.removed) show("- ", line);
    text +=
        changeCounts(changes) + "; Probelauf, nichts geschrieben: " + shownPath(o.output) + "\n";
    console.out(text);
    if (walked.missing == 0) return kExitWritten;
    talk.message("Probelauf: die Liste wäre unvollständig (" + germanCount(walked.missing) +
                 (walked.missing == 1 ? " Verzeichnis" : " Verzeichnisse") +
                 " ausgelassen); nichts geschrieben: " + shownPath(o.output));
    return kExitIncomplete;
}

// Writes the list when every entry can stand in it and the target is still what it was at the
// run's first look (`target`), and says what was written.
int writeList(const Options& o, const System& os, Talk& talk,
              const std::vector<std::string>& entries, const FileStamp& target,
              const Walked& walked, Clock::time_point began) {
    EncodedListFile encoded;
    if (auto end = encodeList(o, os, talk, entries, encoded)) return *end;
    // What the target holds before it is replaced, for the summary's count of lines gained and
    // lost; a target that cannot be read now is counted by nobody (the save says what it finds).
    std::optional<std::string> before;
    if (talk.showsSummary()) {
        std::string bytes, error;
        if (readTarget(os, o.output, bytes, error)) before = std::move(bytes);
    }
    std::string error;
    SaveCheck check;
    check.expected = target;
    bool saved = false;
    try {
        saved = os.writeFileReplacing(o.output, encoded.bytes, error, &check);
    } catch (const std::bad_alloc&) {
        // A save may run short of memory after its new bytes are in place: the target tells
        // which, when it can still be read.
        std::optional<FileStamp> now;
        try {
            now = os.fileStamp(o.output);
        } catch (const std::bad_alloc&) {
        }
        const bool ours = now && now->exists && now->size == encoded.bytes.size() && now->hash &&
                          *now->hash == contentHash(encoded.bytes);
        if (!ours) {
            talk.message(now && now->unchangedSince(target)
                             ? std::string("zu wenig Speicher; nichts geschrieben")
                             : "zu wenig Speicher beim Schreiben der Zieldatei " +
                                   shownPath(o.output) + "; ob sie ersetzt wurde, ist ungewiss");
            return kExitFailed;
        }
        saved = true;
    }
    if (!saved) {
        if (check.changed)
            talk.message("Zieldatei " + shownPath(o.output) +
                         " wurde während des Laufs geändert; nichts geschrieben");
        else
            talk.message("Zieldatei " + shownPath(o.output) + " nicht geschrieben: " + error);
        return kExitFailed;
    }
    // Written: nothing after this may end in "zu wenig Speicher; nichts geschrieben", not even
    // short of memory. The summary and the closing line are words; the exit code tells anyway.
    const int code = walked.missing == 0 ? kExitWritten : kExitIncomplete;
    try {
        const double secs = std::chrono::duration<double>(Clock::now() - began).count();
        const auto lines = static_cast<long long>(entries.size());
        talk.summary(
            germanCount(walked.found) +
            (walked.found == 1 ? " Verzeichnis durchsucht, " : " Verzeichnisse durchsucht, ") +
            germanCount(lines) + (lines == 1 ? " Zeile" : " Zeilen") + " geschrieben in " +
            germanSeconds(secs) + " s: " + shownPath(o.output));
        if (before) talk.summary(changeCounts(changedLines(*before, encoded.bytes)));
        if (code == kExitIncomplete)
            talk.message("geschrieben, aber unvollständig (" + germanCount(walked.missing) +
                         (walked.missing == 1 ? " Verzeichnis" : " Verzeichnisse") +
                         " ausgelassen): " + shownPath(o.output));
    } catch (const std::bad_alloc&) {
    }
    return code;
}

int generate(Options o, const System& os, Console& console, Talk& talk) {
    const auto began = Clock::now();
    // The list as the window would hold it; the bound is checked on what is written.
    std::vector<std::string> list;
    std::vector<std::string> starts;
    FileStamp target;
    if (auto end = checkRun(o, os, talk, target, list, starts)) return *end;
    const std::size_t fromBase = list.size();
    Walked walked;
    if (auto end = walkStarts(o, os, talk, starts, list, walked)) return *end;
    std::vector<std::string> entries = std::move(list);
    if (auto end = filterEntries(o, talk, entries, fromBase, walked)) return *end;
    if (o.dryRun) return showChanges(o, os, console, talk, entries, walked);
    return writeList(o, os, talk, entries, target, walked, began);
}

int check(const Options& o, const System& os, Console& console, Talk& talk) {
    CheckSettings settings;
    settings.mappings = o.mappings;
    settings.environment = environmentVariable;
    settings.environmentAnyCase = environmentVariableAnyCase;
    settings.relativeTo =
        o.relativeTo.empty() ? os.currentDirectory()
                             : absoluteStartPath(o.relativeTo, os.currentDirectory(), kNativeStyle);
    if (!o.relativeTo.empty() && !DirExists(os, settings.relativeTo)) {
        talk.message("Startordner " + shownPath(settings.relativeTo) +
                     " (--relative-to) existiert nicht");
        return kExitFailed;
    }
    if (o.models) {
        ModelsTalk t;
        t.out = [&](const std::string& text) { console.out(text); };
        t.message = [&](const std::string& line) { talk.message(line); };
        t.summary = [&](const std::string& line) { talk.summary(line); };
        if (talk.showsProgress()) t.progress = [&](const std::string& text) { talk.progress(text); };
        return runModelsCheck(os, o, settings, t);
    }
    // The report goes out in pieces as it grows, so a long file's findings need not be held.
    std::string report;
    long long findings = 0;
    long long lines = 0;
    std::string error;
    bool read = false;
    try {
        read = checkListFile(
            os, o.checkFile, std::move(settings),
            [&](const Finding& f) {
                ++findings;
                report += (f.file.empty() ? o.checkFile : f.file) + ":" + std::to_string(f.line) +
                          ": " + f.text + "\n";
                if (report.size() >= (std::size_t{1} << 16)) {
                    console.out(report);
                    report.clear();
                }
            },
            lines, error);
    } catch (const std::bad_alloc&) {
        // The findings so far are out already; what is held back goes too, if it can.
        report.clear();
        report.shrink_to_fit();
        talk.progress("");
        talk.message("zu wenig Speicher; die Prüfung von " + shownPath(o.checkFile) + " brach ab");
        return kExitFailed;
    }
    if (!report.empty()) console.out(report);
    if (!read) {
        talk.message("Prüfdatei " + shownPath(o.checkFile) + " nicht lesbar: " + error);
        return kExitFailed;
    }
    const std::string count = findings == 0   ? "keine Befunde"
                              : findings == 1 ? "1 Befund"
                                              : germanCount(findings) + " Befunde";
    talk.summary(count + " in " + germanCount(lines) + (lines == 1 ? " Zeile: " : " Zeilen: ") +
                 shownPath(o.checkFile));
    return findings == 0 ? kExitWritten : kExitFindings;
}

}  // namespace

std::string germanSeconds(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", seconds < 0 ? 0.0 : seconds);
    std::string s = buf;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

int run(const std::vector<std::string>& args, const System& os, Console& console) {
    const ParsedArguments parsed = parseArguments(args);
    if (parsed.options.utf8) console.redirectAsUtf8();
    Talk talk(console, parsed.options.talk);
    if (!parsed.ok()) {
        talk.message(parsed.error);
        console.errLine("Hilfe: wegnetz-lst --help");
        return kExitUsage;
    }
    switch (parsed.options.mode) {
        case Options::Mode::Help:
            console.out(helpText());
            return kExitWritten;
        case Options::Mode::Version:
            console.out(std::string(kVersionText) + "\n");
            return kExitWritten;
        case Options::Mode::Check:
            return check(parsed.options, os, console, talk);
        case Options::Mode::Generate:
            break;
    }
    // Out of memory (a list file of a gigabyte read whole, say): nothing has been written yet,
    // since the file is replaced last; say so in German rather than end with an abort.
    try {
        return generate(parsed.options, os, console, talk);
    } catch (const std::bad_alloc&) {
        talk.progress("");
        talk.message("zu wenig Speicher; nichts geschrieben");
        return kExitFailed;
    }
}

}  // namespace wegnetz::cli
