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

#include "cli/check_source.h"
#include "cli/environment.h"
#include "cli/excluding_lister.h"
#include "cli/glob.h"
#include "cli/line_changes.h"
#include "cli/list_check.h"
#include "cli/message_text.h"
#include "cli/models_check.h"
#include "cli/options.h"
#include "cli/path_rules.h"
#include "cli/possible_paths.h"
#include "cli/run_checks.h"
#include "cli/talk.h"
#include "core/controls/entry_list.h"
#include "core/engine/dir_exists.h"
#include "core/engine/duplicates.h"
#include "core/engine/generation.h"
#include "core/os/numbers.h"
#include "core/os/paths.h"
#include "core/storage/list_file.h"

namespace wegnetz::cli {

namespace {

using Clock = std::chrono::steady_clock;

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

// Where a step of the generation ends the run: its exit code; nothing where the run goes on.
using Ended = std::optional<int>;

// The targets, the target as it is now (`target`), the base list (into `list`) and whether the
// target and every start (made absolute into `starts`) can be used.
Ended checkRun(Options& o, const System& os, Talk& talk, FileStamp& target,
               std::vector<std::string>& list, std::vector<std::string>& starts) {
    if (auto f = resolveTargets(os, o)) return told(talk, *f);
    // Before the base list is read: with --base naming the target itself, a hand edit saved
    // between this look and the write would be lost without a word.
    target = os.fileStamp(o.output);
    if (!o.base.empty()) {
        bool lfAlone = false;
        if (auto f = readBaseLines(os, o.base, o.maxEntries, list, lfAlone)) return told(talk, *f);
        if (lfAlone)
            talk.summary("Basisdatei " + o.base +
                         ": Zeilen enden nur mit LF (kein CR in der Datei), so gelesen");
    }

    if (auto f = checkTarget(os, o.output)) return told(talk, *f);
    // Every start is checked before the first walk, so a typing error costs no walk.
    for (const auto& s : o.starts) {
        starts.push_back(absoluteStartPath(s, os.currentDirectory(), kNativeStyle));
        if (isUncWithoutShare(starts.back(), kNativeStyle)) {
            talk.message("Startverzeichnis " + shownPath(starts.back()) +
                         " nicht lesbar: ein Netzwerkpfad nennt den Server und die Freigabe "
                         "(\\\\Server\\Freigabe)");
            return kExitFailed;
        }
        if (auto f = checkStart(os, starts.back())) return told(talk, *f);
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
    if (auto f = checkEmptyList(os, entries, o)) return told(talk, *f);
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
    if (auto f = checkEmptyList(os, entries, o)) return told(talk, *f);
    // A list that cannot be written as it is: every entry in the way is named.
    EncodedListFile encoded;
    if (!linesRefused(entries, o).empty())
        return encodeList(o, os, talk, entries, encoded).value_or(kExitFailed);
    // The bytes are made while they are written, never held whole beside the entries.
    ListFileSource listBytes(os, entries);
    LineHashingSource hashing(listBytes);
    ByteSource& source = talk.showsSummary() ? static_cast<ByteSource&>(hashing) : listBytes;
    // The target's lines before it is replaced, as hashes, for the summary's count of lines
    // gained and lost; a target that cannot be read now is counted by nobody (the save says
    // what it finds).
    std::optional<std::vector<std::uint64_t>> before;
    if (talk.showsSummary()) {
        std::string bytes, error;
        if (readTarget(os, o.output, bytes, error)) {
            before.emplace();
            for (const auto line : splitListFileLines(bytes)) before->push_back(contentHash(line));
        }
    }
    std::string error;
    SaveCheck check;
    check.expected = target;
    bool saved = false;
    try {
        saved = os.writeFileReplacing(o.output, source, error, &check);
    } catch (const std::bad_alloc&) {
        // A save may run short of memory after its new bytes are in place: the target tells
        // which, when it can still be read.
        std::optional<FileStamp> now;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> meant;
        try {
            now = os.fileStamp(o.output);
            meant = digestOf(listBytes);
        } catch (const std::bad_alloc&) {
        }
        const bool ours = now && now->exists && meant && now->size == meant->first && now->hash &&
                          *now->hash == meant->second;
        if (!ours) {
            talk.message(now && now->unchangedSince(target)
                             ? std::string("zu wenig Speicher; nichts geschrieben")
                             : "zu wenig Speicher beim Schreiben der Zieldatei " +
                                   shownPath(o.output) + "; ob sie ersetzt wurde, ist ungewiss");
            return kExitFailed;
        }
        saved = true;
    }
    // An entry the code page has no place for: every such entry is named, nothing written.
    if (!saved && !check.changed && listBytes.failed())
        return encodeList(o, os, talk, entries, encoded).value_or(kExitFailed);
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
        if (before) {
            const auto [added, removed] = changedCounts(std::move(*before), hashing.hashes);
            talk.summary(changeCounts(added, removed));
        }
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
