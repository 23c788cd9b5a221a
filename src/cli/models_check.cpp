#include "cli/models_check.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_map>

#include "cli/message_text.h"
#include "cli/possible_paths.h"
#include "cli/run.h"
#include "core/engine/generation.h"
#include "core/forms/walk_progress.h"

namespace wegnetz::cli {

namespace {

// One model file of one folder, as the index holds it: where its name begins in the folder
// listings' names, the folder (its place in the list) and the lengths of the model's name
// ("NAME.TYPE") and of the whole file name. Twelve bytes beside a name of some twenty.
struct IndexEntry {
    std::uint32_t folder;
    std::uint32_t at;
    std::uint16_t modelLength;
    std::uint16_t nameLength;
};

std::string countOf(long long n, const char* one, const char* many) {
    return (n == 1 ? std::string("1") : germanCount(n)) + " " + (n == 1 ? one : many);
}

// A copy of a model in one folder, as a finding names it: the folder's line and path, and the
// version the CAD system loads from there.
std::string copyText(const ListedFolder& folder, std::string_view version,
                     const std::string& findingFile) {
    std::string text = "Zeile " + std::to_string(folder.line);
    if (folder.file != findingFile) text += " in " + shownInFinding(folder.file);
    text += " " + shownInFinding(folder.written);
    if (!version.empty()) text += " (Version " + std::string(version) + ")";
    return text;
}

}  // namespace

bool ModelFilter::wants(std::string_view name) const { return modelName(name, types_).has_value(); }

ModelReport reportModels(const std::vector<ListedFolder>& folders,
                         const std::vector<FolderListing>& listings, const ModelTypes& types) {
    ModelReport report;
    // The findings with the place of the folder they stand at, sorted by it at the end.
    std::vector<std::pair<std::size_t, Finding>> findings;
    const auto at = [&](std::size_t folder, std::string text) {
        findings.push_back(
            {folder, Finding{folders[folder].line, std::move(text), folders[folder].file}});
    };

    // Each listing's names lie in a string of its own; the index points into them through
    // the folder's place, so only one small entry is kept per model file.
    std::vector<IndexEntry> index;
    std::size_t entries = 0;
    for (const auto& l : listings)
        entries += static_cast<std::size_t>(std::count(l.files.begin(), l.files.end(), '\0'));
    index.reserve(entries);
    for (std::size_t f = 0; f < folders.size(); ++f) {
        const FolderListing& l = listings[f];
        switch (l.status) {
            case ListingStatus::Listed:
                ++report.foldersRead;
                break;
            case ListingStatus::Unreadable:
            case ListingStatus::NoDescriptor:
                ++report.foldersUnreadable;
                at(f, "das Verzeichnis ist nicht lesbar" +
                          (l.reason.empty() ? std::string() : " (" + l.reason + ")") +
                          ": welche Modelle es enthält, ist unbekannt");
                continue;
            case ListingStatus::NotADirectory:
                ++report.foldersUnreadable;
                at(f,
                   "das Verzeichnis ist während der Prüfung verschwunden: welche Modelle es "
                   "enthielt, ist unbekannt");
                continue;
        }
        bool any = false;
        for (std::size_t from = 0; from < l.files.size();) {
            const std::size_t end = l.files.find('\0', from);
            const std::string_view name = l.files.substr(from, end - from);
            const auto model = modelName(name, types);
            if (model && name.size() <= std::numeric_limits<std::uint16_t>::max() &&
                from <= std::numeric_limits<std::uint32_t>::max()) {
                index.push_back({static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(from),
                                 static_cast<std::uint16_t>(model->model.size()),
                                 static_cast<std::uint16_t>(name.size())});
                any = true;
            }
            from = end + 1;
        }
        if (!any) ++report.foldersWithoutModel;
    }
    report.indexBytes = index.capacity() * sizeof(IndexEntry);

    const auto nameOf = [&](const IndexEntry& e) {
        return listings[e.folder].files.substr(e.at, e.nameLength);
    };
    const auto modelOf = [&](const IndexEntry& e) { return nameOf(e).substr(0, e.modelLength); };
    const auto versionOf = [&](const IndexEntry& e) {
        return e.nameLength > e.modelLength ? nameOf(e).substr(e.modelLength + 1)
                                            : std::string_view();
    };
    // The same model side by side, its folders in list order.
    std::sort(index.begin(), index.end(), [&](const IndexEntry& a, const IndexEntry& b) {
        const int c = compareModels(modelOf(a), modelOf(b));
        return c != 0 ? c < 0 : a.folder < b.folder;
    });

    for (std::size_t g = 0; g < index.size();) {
        std::size_t end = g + 1;
        while (end < index.size() && compareModels(modelOf(index[g]), modelOf(index[end])) == 0)
            ++end;
        ++report.models;
        // In each folder the highest version is the one loaded from there.
        std::vector<const IndexEntry*> copies;
        for (std::size_t k = g; k < end; ++k) {
            if (!copies.empty() && copies.back()->folder == index[k].folder) {
                if (compareVersions(versionOf(index[k]), versionOf(*copies.back())) > 0)
                    copies.back() = &index[k];
            } else {
                copies.push_back(&index[k]);
            }
        }
        if (copies.size() > 1) {
            ++report.hidden;
            const IndexEntry& loaded = *copies.front();
            const ListedFolder& from = folders[loaded.folder];
            std::string text = shownInFinding(modelOf(loaded)) + " wird aus " +
                               shownInFinding(from.written) + " geladen";
            if (!versionOf(loaded).empty())
                text += " (Version " + std::string(versionOf(loaded)) + ")";
            text += "; verdeckt: ";
            for (std::size_t k = 1; k < copies.size(); ++k) {
                if (k > 1) text += ", ";
                text += copyText(folders[copies[k]->folder], versionOf(*copies[k]), from.file);
            }
            at(loaded.folder, std::move(text));
        }
        g = end;
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    report.findings.reserve(findings.size());
    for (auto& f : findings) report.findings.push_back(std::move(f.second));
    return report;
}

std::vector<std::string> summaryLines(const ModelReport& r) {
    std::vector<std::string> lines;
    lines.push_back(countOf(r.foldersRead, "Verzeichnis", "Verzeichnisse") + " durchsucht, " +
                    countOf(r.models, "Modell", "Modelle") + " gefunden, " +
                    (r.hidden == 0 ? std::string("keines") : germanCount(r.hidden)) +
                    " davon mit verdeckten Kopien in späteren Verzeichnissen");
    if (r.foldersWithoutModel > 0)
        lines.push_back(
            countOf(r.foldersWithoutModel, "Verzeichnis enthält", "Verzeichnisse enthalten") +
            " kein Modell und " + (r.foldersWithoutModel == 1 ? "kostet" : "kosten") +
            " Pro/ENGINEER einen Blick für jedes Modell, das es nicht früher findet; nur "
            "Verzeichnisse mit Modellen schreibt wegnetz-lst --only-with \"*.prt*\" "
            "--only-with \"*.asm*\" ...");
    if (r.foldersUnreadable > 0)
        lines.push_back(countOf(r.foldersUnreadable, "Verzeichnis", "Verzeichnisse") +
                        " nicht gelesen (oben genannt): deren Modelle fehlen im Bericht");
    return lines;
}

namespace {

// Everything the check asks goes to the system below, except where a folder exists.
class ForwardingSystem : public System {
  public:
    explicit ForwardingSystem(const System& inner) : inner_(inner) {}
    char separator() const override { return inner_.separator(); }
    bool isRoot(const std::string& p) const override { return inner_.isRoot(p); }
    std::string programFolder() const override { return inner_.programFolder(); }
    std::string currentDirectory() const override { return inner_.currentDirectory(); }
    std::optional<std::uint32_t> attributes(const std::string& p) const override {
        return inner_.attributes(p);
    }
    bool isPseudoFileSystem(const std::string& p) const override {
        return inner_.isPseudoFileSystem(p);
    }
    bool subdirectoryNames(const std::string& dir, std::vector<std::string>& names) const override {
        return inner_.subdirectoryNames(dir, names);
    }
    std::shared_ptr<const DirectoryLister> directoryLister() const override {
        return inner_.directoryLister();
    }
    std::vector<std::string> filesNamed(const std::string& dir,
                                        const std::string& name) const override {
        return inner_.filesNamed(dir, name);
    }
    std::vector<std::string> drives() const override { return inner_.drives(); }
    std::string driveOf(const std::string& t) const override { return inner_.driveOf(t); }
    bool isDriveText(const std::string& t) const override { return inner_.isDriveText(t); }
    std::string driveRoot(const std::string& t) const override { return inner_.driveRoot(t); }
    std::string drivePartOfPath(const std::string& p) const override {
        return inner_.drivePartOfPath(p);
    }
    bool readFile(const std::string& path, std::string& bytes, std::string& error,
                  FileStamp* stamp) const override {
        return inner_.readFile(path, bytes, error, stamp);
    }
    FileStamp fileStamp(const std::string& path) const override { return inner_.fileStamp(path); }
    bool writeFileReplacing(const std::string& path, const std::string& bytes, std::string& error,
                            SaveCheck* check) const override {
        return inner_.writeFileReplacing(path, bytes, error, check);
    }
    unsigned ansiCodePage() const override { return inner_.ansiCodePage(); }
    bool toAnsi(const std::string& utf8, std::string& ansi) const override {
        return inner_.toAnsi(utf8, ansi);
    }
    std::string fromAnsi(const std::string& ansi) const override { return inner_.fromAnsi(ansi); }

  protected:
    const System& inner_;
};

// The first reading: every path is taken for a folder, so no line waits on the share.
class PresumingSystem : public ForwardingSystem {
  public:
    using ForwardingSystem::ForwardingSystem;
    std::optional<std::uint32_t> attributes(const std::string&) const override {
        return kAttributeDirectory;
    }
};

// The second reading: a folder listed is one (an unreadable one too: it exists); the system
// is asked about the rest.
class ListedSystem : public ForwardingSystem {
  public:
    ListedSystem(const System& inner,
                 const std::unordered_map<std::string_view, ListingStatus>& listed)
        : ForwardingSystem(inner), listed_(listed) {}
    std::optional<std::uint32_t> attributes(const std::string& p) const override {
        const auto it = listed_.find(p);
        if (it != listed_.end() && it->second != ListingStatus::NotADirectory &&
            it->second != ListingStatus::NoDescriptor)
            return kAttributeDirectory;
        return inner_.attributes(p);
    }

  private:
    const std::unordered_map<std::string_view, ListingStatus>& listed_;
};

// The files of the folders, in list order, through one walk that goes below none of them.
struct Listed {
    bool failed = false;
    std::string failure;
    FoundFiles files;
    // The reason of each unreadable folder, in list order.
    std::vector<std::string> reasons;
};

Listed listFolders(const System& os, std::shared_ptr<const DirectoryLister> lister,
                   const std::vector<std::string>& paths, const ModelTypes& types,
                   const std::function<void(const std::string&)>& progress) {
    Listed out;
    if (paths.empty()) return out;
    WalkSettings settings;
    settings.descend = false;
    settings.files = std::make_shared<ModelFilter>(types);
    settings.maxEntries = paths.size();
    settings.namedMissing = std::numeric_limits<std::size_t>::max();
    ListWalk walk(os, std::move(lister), paths, std::string(), settings);
    if (progress) {
        // The walk runs on a thread of its own while this one tells how far it is; the signal
        // is shared, since the walk's thread may still hold it after done() turned true.
        struct Ended {
            std::mutex mutex;
            std::condition_variable changed;
            bool set = false;
        };
        const auto ended = std::make_shared<Ended>();
        walk.start([ended] {
            std::lock_guard<std::mutex> lock(ended->mutex);
            ended->set = true;
            ended->changed.notify_all();
        });
        while (!walk.done()) {
            progress(germanCount(walk.progress().found) + " von " +
                     germanCount(static_cast<long long>(paths.size())) +
                     " Verzeichnissen gelesen ...");
            std::unique_lock<std::mutex> lock(ended->mutex);
            ended->changed.wait_for(lock, std::chrono::milliseconds(100),
                                    [&] { return ended->set; });
        }
        progress("");
    } else {
        walk.run();
    }
    const GenerationOutcome& outcome = walk.outcome();
    if (outcome.failed) {
        out.failed = true;
        out.failure = outcome.failure;
        return out;
    }
    for (const auto& u : outcome.unreadableFirst) out.reasons.push_back(u.reason);
    out.files = walk.takeFoundFiles();
    return out;
}

}  // namespace

ModelsCheck checkModels(const System& os, std::shared_ptr<const DirectoryLister> lister,
                        const std::string& path, const CheckSettings& settings,
                        const ModelTypes& types,
                        const std::function<void(const Finding&)>& onFinding,
                        const std::function<void(const std::string&)>& progress) {
    ModelsCheck result;
    // The first reading: the folders the lines name, each once, as found without a look.
    std::vector<std::string> guessed;
    {
        std::unordered_map<std::string_view, bool> seen;
        std::vector<std::string> order;
        CheckSettings first = settings;
        first.onFolder = [&](const ListedFolder& f) { order.push_back(f.local); };
        const PresumingSystem presuming(os);
        long long lines = 0;
        std::string error;
        if (!checkListFile(
                presuming, path, first, [](const Finding&) {}, lines, error)) {
            result.error = error;
            return result;
        }
        for (const auto& p : order)
            if (seen.emplace(p, true).second) guessed.push_back(p);
    }
    Listed first = listFolders(os, lister, guessed, types, progress);
    // A listing that broke off still leaves the findings of the list to be said.
    if (first.failed) {
        result.failed = true;
        result.failure = first.failure;
    }
    std::unordered_map<std::string_view, ListingStatus> status;
    std::unordered_map<std::string_view, std::size_t> place;
    if (!first.failed)
        for (std::size_t i = 0; i < guessed.size() && i < first.files.size(); ++i) {
            status.emplace(guessed[i], first.files.status[i]);
            place.emplace(guessed[i], i);
        }

    // The second reading: the findings, and the folders as the CAD system finds them.
    std::vector<ListedFolder> folders;
    {
        CheckSettings second = settings;
        second.onFolder = [&](const ListedFolder& f) { folders.push_back(f); };
        const ListedSystem listed(os, status);
        result.read = checkListFile(listed, path, second, onFinding, result.lines, result.error);
    }
    if (!result.read || result.failed) return result;

    // A folder found elsewhere than the first reading guessed (a Windows list whose case
    // differs from the disk's) is listed now, and one that was none at the first look; a folder two
    // lines reach by different paths (through a link) is one folder for the report, at its first
    // line.
    std::vector<ListedFolder> kept;
    std::vector<std::string> late;
    {
        std::unordered_map<std::string, bool> once;
        for (auto& f : folders) {
            if (!once.emplace(f.local, true).second) continue;
            // Not listed, or no folder at the first look and found since.
            const auto it = status.find(f.local);
            if (it == status.end() || it->second == ListingStatus::NotADirectory)
                late.push_back(f.local);
            kept.push_back(std::move(f));
        }
    }
    Listed second = listFolders(os, lister, late, types, {});
    if (second.failed) {
        result.failed = true;
        result.failure = second.failure;
        return result;
    }
    std::unordered_map<std::string_view, std::size_t> latePlace;
    for (std::size_t i = 0; i < late.size(); ++i) latePlace.emplace(late[i], i);

    // The k-th unreadable folder of a walk has its k-th reason.
    const auto listingsOf = [](const Listed& l) {
        std::vector<FolderListing> out(l.files.size());
        std::size_t k = 0;
        for (std::size_t i = 0; i < l.files.size(); ++i) {
            out[i].status = l.files.status[i];
            out[i].files = l.files.of(i);
            if (out[i].status == ListingStatus::Unreadable && k < l.reasons.size())
                out[i].reason = l.reasons[k++];
        }
        return out;
    };
    const std::vector<FolderListing> firstListings = listingsOf(first);
    const std::vector<FolderListing> secondListings = listingsOf(second);
    std::vector<FolderListing> listings;
    listings.reserve(kept.size());
    for (const auto& f : kept) {
        if (const auto it = latePlace.find(f.local); it != latePlace.end())
            listings.push_back(secondListings[it->second]);
        else
            listings.push_back(firstListings[place.at(f.local)]);
    }
    result.report = reportModels(kept, listings, types);
    return result;
}

int runModelsCheck(const System& os, const Options& o, const CheckSettings& settings,
                   const ModelsTalk& talk) {
    ModelTypes types;
    std::string error;
    if (!o.modelTypes.empty()) {
        auto parsed = ModelTypes::parse(o.modelTypes, error);
        if (!parsed) {
            talk.message(error);
            return kExitUsage;
        }
        types = std::move(*parsed);
    }
    // The report goes out in pieces as it grows; a long list's findings need not all be held.
    std::string report;
    long long findings = 0;
    const auto line = [&](const Finding& f) {
        ++findings;
        report += (f.file.empty() ? o.checkFile : f.file) + ":" + std::to_string(f.line) + ": " +
                  f.text + "\n";
        if (report.size() >= (std::size_t{1} << 16)) {
            talk.out(report);
            report.clear();
        }
    };
    ModelsCheck checked;
    try {
        const auto lister =
            std::make_shared<PossiblePathsLister>(os.directoryLister(), kNativeStyle);
        checked = checkModels(os, lister, o.checkFile, settings, types, line, talk.progress);
        if (checked.read && !checked.failed)
            for (const auto& f : checked.report.findings) line(f);
    } catch (const std::bad_alloc&) {
        report.clear();
        report.shrink_to_fit();
        if (talk.progress) talk.progress("");
        talk.message("zu wenig Speicher; die Prüfung von " + shownPath(o.checkFile) + " brach ab");
        return kExitFailed;
    }
    if (!report.empty()) talk.out(report);
    if (!checked.read) {
        talk.message("Prüfdatei " + shownPath(o.checkFile) + " nicht lesbar: " + checked.error);
        return kExitFailed;
    }
    if (checked.failed) {
        talk.message("das Lesen der Verzeichnisse von " + shownPath(o.checkFile) +
                     " brach ab: " + checked.failure + "; kein Bericht über die Modelle");
        return kExitFailed;
    }
    const std::string count = findings == 0   ? "keine Befunde"
                              : findings == 1 ? "1 Befund"
                                              : germanCount(findings) + " Befunde";
    talk.summary(count + " in " + germanCount(checked.lines) +
                 (checked.lines == 1 ? " Zeile: " : " Zeilen: ") + shownPath(o.checkFile));
    for (const auto& s : summaryLines(checked.report)) talk.summary(s);
    return findings == 0 ? kExitWritten : kExitFindings;
}

}  // namespace wegnetz::cli
