#include "cli/models_check.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "cli/message_text.h"
#include "cli/possible_paths.h"
#include "cli/run.h"
#include "core/engine/generation.h"
#include "core/os/case_fold.h"
#include "core/os/numbers.h"
#include "core/os/paths.h"

namespace wegnetz::cli {

namespace {

// One model file of one folder, as the index holds it: a hash of the model's name with its
// letter case folded (the index is sorted by it first: a number is compared faster than a
// name), the folder (its place in the list), where the file's name begins in that folder's
// listing, and the lengths of the model's name ("NAME.TYPE") and of the whole file name.
// Sixteen bytes beside a name of some twenty.
struct IndexEntry {
    std::uint32_t hash;
    std::uint32_t folder;
    std::uint32_t at;
    std::uint16_t modelLength;
    std::uint16_t nameLength;
};

// FNV-1a over the characters with their case folded, so that names compareModels takes for
// one model hash alike: an ASCII character as its byte, any other as its folded number's
// four bytes (so that the bytes hashed stand for one sequence of characters only).
std::uint32_t foldedHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            h ^= c >= 'A' && c <= 'Z' ? c + 32u : c;
            h *= 16777619u;
            ++i;
            continue;
        }
        const char32_t folded = foldCase(nextCharacter(name, i));
        for (int k = 0; k < 4; ++k) {
            h ^= (folded >> (8 * k)) & 0xFFu;
            h *= 16777619u;
        }
    }
    return h;
}

std::string countOf(long long n, const char* one, const char* many) {
    return (n == 1 ? std::string("1") : germanCount(n)) + " " + (n == 1 ? one : many);
}

// A copy of a model in one folder, as a finding names it: the folder's line and path (as
// shown, made once per folder), and the version the CAD system loads from there.
void appendCopy(std::string& text, const ListedFolder& folder, const std::string& shown,
                std::string_view version, const std::string& findingFile) {
    text += "Zeile ";
    text += std::to_string(folder.line);
    if (folder.file != findingFile) {
        text += " in ";
        text += shownInFinding(folder.file);
    }
    text += ' ';
    text += shown;
    if (!version.empty()) {
        text += " (Version ";
        text += version;
        text += ')';
    }
}

}  // namespace

bool ModelFilter::wants(std::string_view name) const { return modelName(name, types_).has_value(); }

ModelReport reportModels(const std::vector<ListedFolder>& folders,
                         const std::vector<FolderListing>& listings, const ModelTypes& types) {
    ModelReport report;
    // The findings with the place of the folder they stand at and the model they name, sorted
    // by both at the end.
    struct Placed {
        std::size_t folder;
        std::string_view model;
        Finding finding;
    };
    std::vector<Placed> findings;
    const auto at = [&](std::size_t folder, std::string_view model, std::string text) {
        findings.push_back(
            {folder, model, Finding{folders[folder].line, std::move(text), folders[folder].file}});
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
                at(f, {},
                   "das Verzeichnis ist nicht lesbar" +
                       (l.reason.empty() ? std::string() : " (" + l.reason + ")") +
                       ": welche Modelle es enthält, ist unbekannt");
                continue;
            case ListingStatus::NotADirectory:
                ++report.foldersUnreadable;
                at(f, {},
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
                index.push_back({foldedHash(model->model), static_cast<std::uint32_t>(f),
                                 static_cast<std::uint32_t>(from),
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
    // The same model side by side, its folders in list order: sorted by the hash and the
    // folder, then, where two models share a hash, by the model in that run (kept stable, so
    // that the folders stay in order).
    std::sort(index.begin(), index.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.folder < b.folder;
    });
    for (std::size_t g = 0; g < index.size();) {
        std::size_t end = g + 1;
        bool oneModel = true;
        for (; end < index.size() && index[end].hash == index[g].hash; ++end)
            oneModel = oneModel && compareModels(modelOf(index[g]), modelOf(index[end])) == 0;
        if (!oneModel)
            std::stable_sort(index.begin() + static_cast<std::ptrdiff_t>(g),
                             index.begin() + static_cast<std::ptrdiff_t>(end),
                             [&](const IndexEntry& a, const IndexEntry& b) {
                                 return compareModels(modelOf(a), modelOf(b)) < 0;
                             });
        g = end;
    }

    std::vector<const IndexEntry*> copies;
    // The folders' paths as findings show them, made when first needed.
    std::vector<std::optional<std::string>> shown(folders.size());
    const auto shownFolder = [&](std::size_t f) -> const std::string& {
        if (!shown[f]) shown[f] = shownInFinding(folders[f].written);
        return *shown[f];
    };
    for (std::size_t g = 0; g < index.size();) {
        std::size_t end = g + 1;
        while (end < index.size() && index[end].hash == index[g].hash &&
               compareModels(modelOf(index[g]), modelOf(index[end])) == 0)
            ++end;
        ++report.models;
        // In each folder the highest version is the one loaded from there.
        copies.clear();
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
                               shownFolder(loaded.folder) + " geladen";
            if (!versionOf(loaded).empty())
                text += " (Version " + std::string(versionOf(loaded)) + ")";
            text += "; verdeckt: ";
            for (std::size_t k = 1; k < copies.size(); ++k) {
                if (k > 1) text += ", ";
                appendCopy(text, folders[copies[k]->folder], shownFolder(copies[k]->folder),
                           versionOf(*copies[k]), from.file);
            }
            at(loaded.folder, modelOf(loaded), std::move(text));
        }
        g = end;
    }
    // In list order, and the models of one folder by their names; a folder's own finding (it
    // could not be read) holds no model and stands alone.
    std::sort(findings.begin(), findings.end(), [](const Placed& a, const Placed& b) {
        if (a.folder != b.folder) return a.folder < b.folder;
        return compareModels(a.model, b.model) < 0;
    });
    report.findings.reserve(findings.size());
    for (auto& f : findings) report.findings.push_back(std::move(f.finding));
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
    PathStyle pathStyle() const override { return inner_.pathStyle(); }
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
    using System::writeFileReplacing;
    bool writeFileReplacing(const std::string& path, ByteSource& bytes, std::string& error,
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

// How the listing of each folder of the first reading went, told by the walks from their
// threads and read once they have all ended (after the join, which orders every tell before
// every read; the mutex keeps the tells of one walk's threads apart).
class ListingBoard {
  public:
    // Folders 0 to n-1 may be told from now on.
    void grow(std::size_t n) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (n > status_.size()) status_.resize(n, kUnknown);
    }
    void tell(std::size_t i, ListingStatus status) {
        std::lock_guard<std::mutex> lock(mutex_);
        status_[i] = static_cast<int>(status);
    }
    // Nothing while folder i's listing was not told (the walk broke off before it).
    std::optional<ListingStatus> status(std::size_t i) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (i >= status_.size() || status_[i] == kUnknown) return std::nullopt;
        return static_cast<ListingStatus>(status_[i]);
    }

  private:
    static constexpr int kUnknown = -1;
    std::mutex mutex_;
    std::vector<int> status_;
};

// The walk's listing, telling the board how each folder's listing went. A listing that found
// no descriptor is not told: the walk waits and lists it again, or breaks off. It holds the
// paths it knows (a walk that is cancelled may still list after its caller is gone).
class TellingLister : public DirectoryLister {
  public:
    // paths[i] is folder `first` + i of the board.
    TellingLister(std::shared_ptr<const DirectoryLister> inner, const System& os,
                  std::shared_ptr<const std::vector<std::string>> paths, std::size_t first,
                  std::shared_ptr<ListingBoard> board)
        : inner_(std::move(inner)), paths_(std::move(paths)), board_(std::move(board)) {
        // The walk lists a folder by its path without a closing separator.
        for (std::size_t i = 0; i < paths_->size(); ++i) {
            const std::string& p = (*paths_)[i];
            std::string bare = withoutClosingSeparator(os, p);
            if (bare == p) {
                places_.emplace(p, first + i);
            } else {
                bare_.push_back(std::make_unique<std::string>(std::move(bare)));
                places_.emplace(*bare_.back(), first + i);
            }
        }
    }
    void list(const ListingRequest& request, Listing& out) const override {
        inner_->list(request, out);
        if (out.status == ListingStatus::NoDescriptor) return;
        const auto it = places_.find(request.path);
        if (it != places_.end()) board_->tell(it->second, out.status);
    }

  private:
    std::shared_ptr<const DirectoryLister> inner_;
    std::shared_ptr<const std::vector<std::string>> paths_;
    std::vector<std::unique_ptr<std::string>> bare_;
    std::unordered_map<std::string_view, std::size_t> places_;
    std::shared_ptr<ListingBoard> board_;
};

// The second reading: a folder listed is one (an unreadable one too: it exists); the system
// is asked about the rest.
class ListedSystem : public ForwardingSystem {
  public:
    ListedSystem(const System& inner,
                 const std::unordered_map<std::string_view, std::size_t>& places,
                 ListingBoard& board)
        : ForwardingSystem(inner), places_(places), board_(board) {}
    std::optional<std::uint32_t> attributes(const std::string& p) const override {
        if (const auto it = places_.find(p); it != places_.end()) {
            const auto status = board_.status(it->second);
            if (status == ListingStatus::Listed || status == ListingStatus::Unreadable)
                return kAttributeDirectory;
        }
        return inner_.attributes(p);
    }

  private:
    const std::unordered_map<std::string_view, std::size_t>& places_;
    ListingBoard& board_;
};

// The files of the folders, in list order, through one walk that goes below none of them.
struct Listed {
    bool failed = false;
    std::string failure;
    FoundFiles files;
    // The reason of each unreadable folder, in list order.
    std::vector<std::string> reasons;
};

WalkSettings folderWalk(const ModelTypes& types, std::size_t folders) {
    WalkSettings settings;
    settings.descend = false;
    settings.files = std::make_shared<ModelFilter>(types);
    settings.maxEntries = folders;
    settings.namedMissing = std::numeric_limits<std::size_t>::max();
    return settings;
}

Listed takeListed(ListWalk& walk) {
    Listed out;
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

// The k-th unreadable folder of a walk has its k-th reason.
std::vector<FolderListing> listingsOf(const Listed& l) {
    std::vector<FolderListing> out(l.files.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < l.files.size(); ++i) {
        out[i].status = l.files.status[i];
        out[i].files = l.files.of(i);
        if (out[i].status == ListingStatus::Unreadable && k < l.reasons.size())
            out[i].reason = l.reasons[k++];
    }
    return out;
}

}  // namespace

namespace {

// The folders of the first reading as it finds them, each once, for the walks that list them
// while it goes on. Written under the mutex by the reading, read under it by the walks' thread.
struct FolderFeed {
    std::mutex mutex;
    std::condition_variable grown;
    std::vector<std::string> paths;
    // The reading has ended (or the check gives up: `stop`, and `current` is cancelled).
    bool done = false;
    bool stop = false;
    ListWalk* current = nullptr;
};

// One walk over folders first to first + its listing's size - 1 of the feed.
struct Part {
    std::size_t first = 0;
    Listed listed;
};

// Lists the feed's folders while the first reading adds to them: each walk takes all that
// have come since the last one (at least kFirstPart, so that the first walk starts early),
// so that on a slow share, where the reading is done long before the first walk, the rest is
// one walk. Tells the board how each listing went; stops when all are listed or a walk broke
// off (the walk's outcome says why).
constexpr std::size_t kFirstPart = 1024;
// A list of up to this many folders is read in milliseconds: its first walk waits for the
// reading to end (at most kReadingWait), so that one walk keeps the share busy from the first
// listing to the last (each walk starts with few listings in flight and ends with few). A
// longer list starts its first walk with these, beside the rest of the reading.
constexpr std::size_t kShortListFolders = 4096;
constexpr auto kReadingWait = std::chrono::milliseconds(250);

// How much of the first reading's findings is kept for the case that they are the check's; a
// list with more is read a second time, its findings told as they come.
constexpr std::size_t kKeptFindingBytes = std::size_t{4} << 20;

void listFeed(const System& os, const std::shared_ptr<const DirectoryLister>& lister,
              const ModelTypes& types, FolderFeed& feed, const std::shared_ptr<ListingBoard>& board,
              std::vector<Part>& parts) {
    std::size_t from = 0;
    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        auto paths = std::make_shared<std::vector<std::string>>();
        {
            std::unique_lock<std::mutex> lock(feed.mutex);
            if (from == 0)
                feed.grown.wait_until(lock, began + kReadingWait, [&] {
                    return feed.done || feed.stop || feed.paths.size() >= kShortListFolders;
                });
            feed.grown.wait(lock, [&] {
                return feed.done || feed.stop || feed.paths.size() - from >= kFirstPart;
            });
            if (feed.stop || feed.paths.size() == from) break;
            paths->assign(feed.paths.begin() + static_cast<std::ptrdiff_t>(from), feed.paths.end());
        }
        board->grow(from + paths->size());
        ListWalk walk(os, std::make_shared<TellingLister>(lister, os, paths, from, board), *paths,
                      std::string(), folderWalk(types, paths->size()));
        {
            std::lock_guard<std::mutex> lock(feed.mutex);
            if (feed.stop) break;
            feed.current = &walk;
        }
        walk.run();
        {
            std::lock_guard<std::mutex> lock(feed.mutex);
            feed.current = nullptr;
        }
        parts.push_back({from, takeListed(walk)});
        from += paths->size();
        if (parts.back().listed.failed) break;
    }
}

}  // namespace

ModelsCheck checkModels(const System& os, std::shared_ptr<const DirectoryLister> lister,
                        const std::string& path, const CheckSettings& settings,
                        const ModelTypes& types,
                        const std::function<void(const Finding&)>& onFinding,
                        const std::function<void(const std::string&)>& progress) {
    ModelsCheck result;
    const auto board = std::make_shared<ListingBoard>();
    FolderFeed feed;
    std::vector<Part> parts;
    std::string listFailure;
    // The walks run on a thread of their own from the first reading on; it is ended and
    // joined on every way out of here, a thrown one included.
    std::thread walks([&] {
        try {
            listFeed(os, lister, types, feed, board, parts);
        } catch (...) {
            listFailure = "Speicher voll";
        }
    });
    struct Joined {
        FolderFeed& feed;
        std::thread& thread;
        ~Joined() {
            {
                std::lock_guard<std::mutex> lock(feed.mutex);
                if (!feed.done) {
                    feed.stop = true;
                    if (feed.current != nullptr) feed.current->cancel();
                }
                feed.done = true;
            }
            feed.grown.notify_all();
            if (thread.joinable()) thread.join();
        }
    } joined{feed, walks};

    // The first reading: the folders the lines name, each once (two lines may reach one
    // folder by different spellings), as found without a look, handed to the walks as they
    // come. Its findings are kept (up to a bound): where every folder it took to exist does,
    // they are the check's, and the list is not read again.
    const auto facts = std::make_shared<std::unordered_map<std::string, ListFacts>>();
    std::vector<ListedFolder> firstFolders;
    std::vector<Finding> kept;
    std::size_t keptBytes = 0;
    bool keptAll = true;
    long long firstLines = 0;
    {
        std::unordered_set<std::string> seen;
        CheckSettings first = settings;
        first.knownFacts = facts;
        first.onFolder = [&](const ListedFolder& f) {
            if (!seen.insert(f.local).second) return;
            firstFolders.push_back({f.line, f.file, f.written, {}});
            std::lock_guard<std::mutex> lock(feed.mutex);
            feed.paths.push_back(f.local);
            if (feed.paths.size() % 256 == 0) feed.grown.notify_all();
        };
        const auto keep = [&](const Finding& f) {
            if (!keptAll) return;
            keptBytes += sizeof(Finding) + f.text.size() + f.file.size();
            if (keptBytes > kKeptFindingBytes) {
                keptAll = false;
                kept = {};
                return;
            }
            kept.push_back(f);
        };
        const PresumingSystem presuming(os);
        std::string error;
        const bool read = checkListFile(presuming, path, first, keep, firstLines, error);
        {
            std::lock_guard<std::mutex> lock(feed.mutex);
            feed.done = true;
        }
        feed.grown.notify_all();
        if (!read) {
            result.error = error;
            return result;
        }
    }
    if (progress)
        progress(germanCount(static_cast<long long>(firstFolders.size())) +
                 " Verzeichnisse werden gelesen ...");
    walks.join();
    if (progress) progress("");
    // Every walk has ended: the paths stay as they are, the board is read alone.
    const std::vector<std::string>& guessed = feed.paths;
    bool allFound = keptAll && listFailure.empty();
    for (const auto& part : parts)
        if (part.listed.failed) {
            allFound = false;
            result.failed = true;
            result.failure = part.listed.failure;
        }
    if (!listFailure.empty()) {
        result.failed = true;
        result.failure = listFailure;
    }
    for (std::size_t i = 0; allFound && i < guessed.size(); ++i) {
        const auto status = board->status(i);
        allFound = status == ListingStatus::Listed || status == ListingStatus::Unreadable;
    }

    std::vector<ListedFolder> folders;
    std::vector<std::optional<std::size_t>> from;  // its place among the guessed ones
    std::vector<std::string> late;
    if (allFound) {
        // What the first reading took for folders are: its findings are the check's.
        result.read = true;
        result.lines = firstLines;
        for (const auto& f : kept) onFinding(f);
        kept = {};
        folders = std::move(firstFolders);
        from.reserve(folders.size());
        for (std::size_t i = 0; i < folders.size(); ++i) from.emplace_back(i);
    } else {
        // The second reading: the findings, and the folders as the CAD system finds them,
        // each once, the system asked only about what the listings did not find. A folder
        // found elsewhere than the first reading guessed (a Windows list whose case differs
        // from the disk's), or one that was none at the first look, is listed after it.
        kept = {};
        firstFolders = {};
        std::unordered_map<std::string_view, std::size_t> places;
        places.reserve(guessed.size());
        for (std::size_t i = 0; i < guessed.size(); ++i) places.emplace(guessed[i], i);
        std::vector<bool> told(guessed.size(), false);
        std::unordered_set<std::string> toldLate;
        CheckSettings second = settings;
        second.knownFacts = facts;
        second.onFolder = [&](const ListedFolder& f) {
            const auto it = places.find(f.local);
            // Found where the first reading guessed, and listed there: its listing stands.
            const auto status = it == places.end() ? std::nullopt : board->status(it->second);
            if (status && status != ListingStatus::NotADirectory) {
                if (told[it->second]) return;
                told[it->second] = true;
                from.push_back(it->second);
            } else {
                if (!toldLate.insert(f.local).second) return;
                late.push_back(f.local);
                from.push_back(std::nullopt);
            }
            folders.push_back({f.line, f.file, f.written, {}});
        };
        const ListedSystem listed(os, places, *board);
        result.read = checkListFile(listed, path, second, onFinding, result.lines, result.error);
    }
    if (!result.read || result.failed) return result;

    Listed second;
    if (!late.empty()) {
        ListWalk lateWalk(os, lister, late, std::string(), folderWalk(types, late.size()));
        lateWalk.run();
        second = takeListed(lateWalk);
        if (second.failed) {
            result.failed = true;
            result.failure = second.failure;
            return result;
        }
    }
    std::vector<FolderListing> firstListings;
    firstListings.reserve(guessed.size());
    for (const auto& part : parts)
        for (auto& l : listingsOf(part.listed)) firstListings.push_back(std::move(l));
    const std::vector<FolderListing> secondListings = listingsOf(second);
    std::vector<FolderListing> listings;
    listings.reserve(folders.size());
    std::size_t nextLate = 0;
    for (const auto& place : from)
        listings.push_back(place ? firstListings[*place] : secondListings[nextLate++]);
    result.report = reportModels(folders, listings, types);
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
