// The list generation: appends every directory below a start directory to the entry list,
// breadth first, then walks every entry of the list (those there before included) and appends
// the subdirectories of each one that is a directory.
//
// A walk can run on a thread of its own while a window stays responsive: it works on a copy
// of the entries, so the list itself changes only when the caller takes the result, and a
// cancelled walk leaves it exactly as it was. The listings of the directories ahead are read by
// several threads at once (a network drive makes each one wait on a round trip) and appended
// strictly in the order of the one-at-a-time walk, so the result is the same byte for byte.
// How many run at once follows what they wait on: few where the processor is the limit (on
// two processors the walking thread and one more; on many, one more at a time while each one
// more pays), many where the listings wait on a device or the network (walk_governor.h).
//
// A walk never yields a shorter list in silence: a directory that cannot be read, or that a
// listing named and that is gone at its turn, is counted and named in the outcome; a listing
// that finds no descriptor free waits for one and tries again, and fails the whole walk when
// none comes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "core/controls/entry_list.h"
#include "core/os/directory_lister.h"
#include "core/os/system.h"

namespace wegnetz {

struct GenerationOutcome {
    int appended = 0;
    // The list reached its bound (WalkSettings::maxEntries) and the walk stopped there.
    bool full = false;
    // The walk was cancelled: nothing was appended.
    bool stopped = false;
    // The walk broke off on its way (out of memory, no descriptor to be had): what it found is
    // not the whole tree and must not pass for it, so nothing is appended. `failure` says why in
    // a few German words ("Speicher voll"), short enough for the window's narrow status line.
    bool failed = false;
    std::string failure;
    // Directories that exist but could not be read; their subdirectories are missing.
    int unreadable = 0;
    // The first few of them (WalkSettings::namedMissing at most), in list order, each with the
    // reason.
    struct Unreadable {
        std::string path;
        std::string reason;
    };
    std::vector<Unreadable> unreadableFirst;
    // How many of each kind a walk names unless told otherwise (the window's message names five).
    static constexpr std::size_t kUnreadableKept = 5;
    // Directories a listing of this walk named that were gone, or no directory any more, when
    // their own turn came (renamed or deleted on the share during the walk): nothing below them
    // is in the list. Entries that were in the list before the walk are not counted: a typed
    // entry that names nothing is no fault. The first few (WalkSettings::namedMissing at most),
    // in list order; `reason` is "während des Laufs verschwunden".
    int vanished = 0;
    std::vector<Unreadable> vanishedFirst;
    // Subdirectories of the start directory itself: 0 is what a share that is not mounted
    // (an empty mount point) looks like, whatever the entries before hold.
    int startSubdirectories = 0;
    // The list misses folders that are there (unreadable) or were there (vanished).
    bool incomplete() const { return unreadable > 0 || vanished > 0; }
};

struct WalkSettings {
    // At most how many listings are read at once, the walking thread's own included. The walk
    // keeps to a few while the processors are the limit and lets more run while the listings
    // wait on a device or the network. 1 reads them one after another on the walking thread.
    // Each listing in flight holds a descriptor or handle while it reads: the walk lowers this
    // at its start to what the descriptors the process has left allow.
    int threads = 128;
    // How many listings may be read ahead of the one the walk appends next; bounds the memory
    // of the listings read but not yet appended.
    int ahead = 512;
    // At most how many directories the walk holds open at once for the listings of their
    // subdirectories (each is a descriptor of the process; the rest are opened by their full
    // path). A listing that is to keep its directory takes its place before it opens it, so
    // such listings in flight count too; the others hold a descriptor only while they read,
    // within `threads`. The walk lowers both at its start to what the descriptors the process
    // has left allow.
    int openDirectories = 256;
    // How many entries the list may hold in all, those before the walk included; the walk
    // stops where it would pass them (outcome.full). The window's list holds 32,767; a caller
    // that keeps only some of what it walks may walk further into a list of its own.
    std::size_t maxEntries = EntryList::kMaxEntries;
    // How many unreadable and how many vanished directories the outcome names (the counts
    // count them all).
    std::size_t namedMissing = GenerationOutcome::kUnreadableKept;
    // How long a listing that found no descriptor free waits for one (a few milliseconds at a
    // time, while the other listings end) before the walk fails.
    std::chrono::milliseconds descriptorWait{3000};
    // The files to report of every directory the walk lists (ListWalk::foundFiles), or none.
    std::shared_ptr<const FileFilter> files;
    // False: the walk lists the entries there before, in list order, and nothing below them
    // (the files of the folders of a list); the start is not listed (it may be empty) and no
    // directory is held open.
    bool descend = true;
};

// The files WalkSettings::files wanted, per entry of the list the walk worked on: the entries
// there before first, then those the walk found, in list order, one entry for each listing
// taken (a walk that stopped at the bound has listed fewer than it found).
struct FoundFiles {
    // The names, each followed by a NUL.
    std::string names;
    // ends[i]: where the names of entry i end in `names` (those of entry i-1 end where they
    // begin).
    std::vector<std::size_t> ends;
    // How each entry's listing went: a folder that could not be read, or is none, holds no file.
    std::vector<ListingStatus> status;

    std::size_t size() const { return ends.size(); }
    // The names of entry i, each followed by a NUL.
    std::string_view of(std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : ends[i - 1];
        return std::string_view(names).substr(from, ends[i] - from);
    }
};

struct WalkProgress {
    // Directories found so far (entries the walk has appended).
    int found = 0;
    // The directory whose listing the walk reads or waits for now.
    std::string reading;
};

// One generation. Make it on the thread that owns the list, run it there (run) or on a thread
// of its own (start), then take its result into the list on the owner's thread (appendTo).
class ListWalk {
  public:
    // `before`: the entries of the list at the click; `start`: the start directory, as the
    // directory list shows it. The lister is kept alive as long as any listing runs.
    ListWalk(const System& os, std::shared_ptr<const DirectoryLister> lister,
             const std::vector<std::string>& before, const std::string& start,
             WalkSettings settings = {});
    // Cancels a walk still running. Never waits for a listing that hangs: its thread is left
    // to end on its own, with nothing of this object.
    ~ListWalk();
    ListWalk(const ListWalk&) = delete;
    ListWalk& operator=(const ListWalk&) = delete;

    // Walks on the calling thread until done or cancelled (cancel from another thread).
    void run();
    // Walks on a thread of its own. `whenDone` is called on that thread when the walk has
    // ended (not after a cancel): a front end posts itself a message from it, or polls done().
    void start(std::function<void()> whenDone = {});
    // Ends the walk at once, from any thread: done() is true on return, the outcome says
    // stopped, and nothing is appended.
    void cancel();

    // True once the walk has finished or was cancelled. Safe from any thread.
    bool done() const;
    // A snapshot, safe from any thread at any time.
    WalkProgress progress() const;

    // After done(): what the walk found. Appends nothing when it was cancelled.
    const GenerationOutcome& outcome() const;
    // After done(): appends what the walk found to the list, on the list's thread. The list
    // must hold what it held at construction. A walk that failed or was cancelled appends
    // nothing.
    void appendTo(EntryList& list);
    // The same into a list of the caller's, which holds what it held at construction; takes
    // every entry found, up to WalkSettings::maxEntries.
    void appendTo(std::vector<std::string>& list);
    // After done(), with WalkSettings::files: the files found, moved out (once). Empty after a
    // cancel or a failure.
    FoundFiles takeFoundFiles();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

// The whole generation on the calling thread: walks from `start` and appends to `list`.
GenerationOutcome generateList(EntryList& list, const std::string& start, const System& os,
                               std::shared_ptr<const DirectoryLister> lister,
                               WalkSettings settings = {});

}  // namespace wegnetz
