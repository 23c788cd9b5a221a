#include "core/engine/generation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "core/engine/listing_queue.h"
#include "core/engine/walk_governor.h"
#include "core/os/descriptors.h"
#include "core/os/paths.h"
#include "core/os/processor.h"

namespace wegnetz {

namespace {

// The index under which the start directory's own listing is taken.
constexpr std::size_t kStart = SIZE_MAX;

constexpr const char* kVanished = "während des Laufs verschwunden";

// Descriptors the walk leaves to the rest of the program while it runs (the window's own
// files, the list file read and written, a lock): taken off what the process has left before
// the walk fits its listings in flight and its open directories to the rest.
constexpr int kDescriptorReserve = 16;

// A listing that found no descriptor free tries again after this, then after twice as long,
// up to the longest pause, until WalkSettings::descriptorWait has passed.
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{16};

// A place among the open directories (WalkSettings::openDirectories), counted in `held`. A
// listing that asks the lister to keep its directory open takes the place before it lists,
// since the lister opens the directory at once: counted only afterwards, every listing in flight
// would pass the bound at the same time. Given back when the listing keeps nothing open;
// otherwise the Held that holds the directory gives it back when it closes.
//
// `held` is a counter and nothing else: no other data is published through it, so relaxed
// order is enough; the compare-exchange alone keeps it at or below the bound.
class Place {
  public:
    Place(std::atomic<int>& held, int bound) : held_(held) {
        int h = held.load(std::memory_order_relaxed);
        while (h < bound && !held.compare_exchange_weak(h, h + 1, std::memory_order_relaxed)) {
        }
        taken_ = h < bound;
    }
    ~Place() { giveBack(); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    bool taken() const { return taken_; }
    void giveBack() {
        if (taken_) held_.fetch_sub(1, std::memory_order_relaxed);
        taken_ = false;
    }
    // The place now belongs to a Held.
    void handOver() { taken_ = false; }

  private:
    std::atomic<int>& held_;
    bool taken_ = false;
};

// A directory held open for the listings of its subdirectories, in a place it took (Place)
// and gives back when it closes.
struct Held {
    Held(std::shared_ptr<const OpenDirectory> o, std::atomic<int>& c)
        : open(std::move(o)), count(c) {}
    ~Held() {
        open.reset();
        count.fetch_sub(1, std::memory_order_relaxed);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    std::shared_ptr<const OpenDirectory> open;
    std::atomic<int>& count;
};

// One entry of the list the walk works on.
struct Item {
    // The path to list (an entry that was there before without its closing separators).
    std::string path;
    // The open parent, until this item has been listed; then let go, so that a parent is held
    // open only while some of its subdirectories still wait for their listing.
    std::shared_ptr<Held> parent;
    // Where the name in `path` begins (with a parent only).
    std::uint32_t nameAt = 0;
    // A walk below no folder: later folders of the list lie in this one, so it is held open
    // for them once listed (where a place is free).
    bool holdsListedChildren = false;
};

// A listing read ahead, with the subdirectories already sorted and made into full paths.
struct Result {
    ListingStatus status = ListingStatus::NotADirectory;
    std::vector<std::string> children;
    std::shared_ptr<Held> open;
    std::string reason;
    // The files the walk's filter wanted, each name followed by a NUL.
    std::string files;
    // A listing read ahead that threw (out of memory, say): thrown again on the walking thread
    // when the walk gets there, as the one-at-a-time walk would have thrown it there.
    std::exception_ptr error;
};

}  // namespace

struct ListWalk::State {
    // --- set at construction, read only afterwards --------------------------------------------
    char sep = '\\';
    std::shared_ptr<const DirectoryLister> lister;
    WalkSettings settings;
    std::string start;
    std::size_t before = 0;
    // Open directories the walk holds; before the items and results, which refer to it.
    std::atomic<int> held{0};

    // --- the list the walk works on -----------------------------------------------------------
    // Only the walking thread appends; the lock is for progress(), which reads it from another
    // thread. A deque: elements stay where they are while the walk appends, so a worker may
    // list an item it was handed without any lock.
    std::mutex itemsMutex;
    std::deque<Item> items;

    // --- the listings read ahead (listing_queue.h) and how many list at once (walk_governor.h)
    ListingQueue<Item, Result> queue;
    WalkGovernor governor;
    // The workers started (by the walking thread, in ListingQueue::wake), and how many it may
    // start: one fewer than the listings in flight, the walking thread being one of them.
    std::vector<std::thread> workers;
    std::size_t maxWorkers = 0;

    enum Phase { Running, Finished, Cancelled };
    // Running until the walk finishes or is cancelled, whichever comes first (compare-exchange):
    // a walk that has finished stays finished. Sequentially consistent, the default: the
    // walking thread writes the outcome, the items and the files found before its exchange to
    // Finished (a release), and done() loads the phase (an acquire), so a thread that sees the
    // walk done sees its whole result.
    std::atomic<int> phase{Running};
    bool cancelled() const { return phase.load() == Cancelled; }
    // Directories found so far and the item the walk reads or waits for (kStart: the start
    // directory), for progress(): figures to show and nothing else, relaxed.
    std::atomic<int> found{0};
    std::atomic<std::size_t> readingIndex{kStart};

    GenerationOutcome outcome;
    // The files of every item listed, in list order (WalkSettings::files only).
    FoundFiles foundFiles;
    std::function<void()> whenDone;

    // Out of descriptors: once one listing has found none free, no listing keeps its directory
    // open any more (those held close as their subdirectories are listed); once one has waited
    // in vain, the others wait no longer, since the walk fails at the first of them in order.
    // Flags only, read and written relaxed: what a listing gives travels through the ring.
    std::atomic<bool> shortOfDescriptors{false};
    std::atomic<bool> gaveUpOnDescriptors{false};

    // A walk that goes below no folder lists a folder of the list through its parent where the
    // parent is a folder of the same list, listed already and still held: on a network drive
    // one look-up instead of one for every folder of its path. Only the walking thread reads
    // and writes these; it gives an item its parent when it hands the item out (handOut
    // publishes it with the task). `parentOf[k]`: the index of item k's parent (kNoParent:
    // none in the list); `childrenLeft[p]`: p's children not handed out yet; `heldOf`: the
    // open folders of items taken whose children are still to be handed out.
    static constexpr std::size_t kNoParent = SIZE_MAX;
    std::vector<std::size_t> parentOf;
    std::vector<std::uint32_t> childrenLeft;
    std::unordered_map<std::size_t, std::shared_ptr<Held>> heldOf;

    void linkListedParents() {
        std::unordered_map<std::string_view, std::size_t> at;
        at.reserve(items.size());
        for (std::size_t k = 0; k < items.size(); ++k) at.emplace(items[k].path, k);
        parentOf.assign(items.size(), kNoParent);
        childrenLeft.assign(items.size(), 0);
        for (std::size_t k = 0; k < items.size(); ++k) {
            const std::string& path = items[k].path;
            const std::size_t cut = path.find_last_of(sep);
            if (cut == std::string::npos || cut + 1 >= path.size()) continue;
            // The parent as the list writes it; a root keeps its separator ("/", "C:\").
            auto parent = at.find(std::string_view(path).substr(0, cut));
            if (parent == at.end()) parent = at.find(std::string_view(path).substr(0, cut + 1));
            if (parent == at.end() || parent->second >= k) continue;
            parentOf[k] = parent->second;
            if (childrenLeft[parent->second]++ == 0)
                items[parent->second].holdsListedChildren = true;
        }
    }

    // Item k is handed out: it takes its parent's open folder where the walk holds it.
    void adoptListedParent(std::size_t k) {
        const std::size_t p = parentOf[k];
        if (p == kNoParent) return;
        const auto open = heldOf.find(p);
        if (open != heldOf.end()) {
            const std::string& parentPath = items[p].path;
            items[k].parent = open->second;
            items[k].nameAt =
                static_cast<std::uint32_t>(parentPath.size() + (parentPath.back() == sep ? 0 : 1));
        }
        if (--childrenLeft[p] == 0 && open != heldOf.end()) heldOf.erase(open);
    }

    // Reads one listing into a result: the sorted full paths of the subdirectories.
    void listInto(Item& item, Result& r) {
        ListingRequest req;
        req.path = item.path;
        if (item.parent) {
            req.parent = item.parent->open.get();
            req.name = std::string_view(item.path).substr(item.nameAt);
        }
        req.files = settings.files.get();
        req.subdirectories = settings.descend;
        // A walk that goes below no folder keeps one open only for the folders of the list in it.
        const bool keep = settings.descend || item.holdsListedChildren;
        Place place(held, shortOfDescriptors.load(std::memory_order_relaxed) || !keep
                              ? 0
                              : settings.openDirectories);
        req.keepOpen = place.taken();
        Listing l;
        lister->list(req, l);
        if (l.status == ListingStatus::NoDescriptor) waitForDescriptor(item, req, l, place);
        governor.countListing();
        item.parent.reset();
        r.status = l.status;
        r.reason = std::move(l.reason);
        r.files = std::move(l.files);
        r.children.clear();
        r.open.reset();
        if (l.status != ListingStatus::Listed) return;
        std::sort(l.names.begin(), l.names.end(), directoryNameLess);
        r.children.reserve(l.names.size());
        for (const auto& n : l.names) r.children.push_back(joinPath(sep, item.path, n));
        if (l.open && place.taken() && (!r.children.empty() || item.holdsListedChildren)) {
            r.open = std::make_shared<Held>(std::move(l.open), held);
            place.handOver();
        }
    }

    // The listing found no descriptor free. They come back as the other listings in flight
    // end and as the directories held open are let go, so the listing lets go of its own
    // place and parent (it is tried again by its full path), makes the walk keep no more
    // directories open, and tries again a few milliseconds at a time; a listing still without
    // a descriptor after WalkSettings::descriptorWait fails the walk (take), which must not
    // pass over a directory it could not look at.
    void waitForDescriptor(Item& item, ListingRequest& req, Listing& l, Place& place) {
        shortOfDescriptors.store(true, std::memory_order_relaxed);
        place.giveBack();
        req.keepOpen = false;
        req.parent = nullptr;
        req.name = {};
        item.parent.reset();
        auto pause = kFirstPause;
        std::chrono::milliseconds waited{0};
        while (l.status == ListingStatus::NoDescriptor && waited < settings.descriptorWait &&
               !gaveUpOnDescriptors.load(std::memory_order_relaxed) && !cancelled()) {
            std::this_thread::sleep_for(pause);
            // A pause is no listing that waits on a device: not to be counted as one.
            governor.countOwnSleep();
            waited += pause;
            pause = std::min(2 * pause, kLongestPause);
            lister->list(req, l);
        }
        if (l.status == ListingStatus::NoDescriptor)
            gaveUpOnDescriptors.store(true, std::memory_order_relaxed);
    }

    // Lists a claimed item into its place in the ring.
    void listAndPublish(std::size_t index, Result& r) {
        try {
            listInto(queue.task(index), r);
        } catch (...) {
            // Not out of this thread: a worker's exception would end the whole program.
            r = Result{};
            r.error = std::current_exception();
        }
        queue.publish(index, std::move(r));
        r = Result{};
    }

    void workerLoop() {
        Result r;
        while (true) {
            std::size_t index = 0;
            // Awake within what the governor allows (this worker counted among the awake).
            if (queue.awake() <= governor.allowed() && queue.claim(index)) {
                listAndPublish(index, r);
                if (cancelled()) return;
                continue;
            }
            governor.countOwnSleep();
            if (!queue.sleep()) return;
        }
    }

    // Wakes (or starts) workers while fewer are awake than the items waiting call for: in a
    // walk held up by the processor one more for every eight items, so that a narrow part (a
    // single deep chain) is listed by the walking thread alone at its own speed, and a worker
    // woken finds enough to do before it sleeps again; in a walk that waits, one for every item.
    void wakeWorkers() {
        const std::size_t perWorker = governor.waiting() ? 1 : 8;
        const int desired = static_cast<int>(std::min<std::size_t>(
            static_cast<std::size_t>(governor.allowed()), queue.backlog() / perWorker));
        queue.wake(desired, [this] {
            if (workers.size() >= maxWorkers) return false;
            try {
                // Each worker keeps this state alive: after a cancel it is left to end on its
                // own, maybe long after the walk has let go, when a hung listing returns.
                workers.emplace_back([self = self_.lock()] { self->workerLoop(); });
                return true;
            } catch (const std::system_error&) {
                maxWorkers = workers.size();  // no more threads: go on with those there are
                return false;
            }
        });
    }

    WalkGovernor::Reading reading(WalkGovernor::Clock::time_point now) const {
        WalkGovernor::Reading r;
        r.at = now;
        r.use = processUse();
        r.awake = queue.awake();
        r.backlog = queue.backlog();
        return r;
    }

    // Waits for the listing of item `index`, claimed by a worker. Where the processor is the
    // limit the walking thread lists items ahead meanwhile instead of going to sleep (a sleep
    // and its wake cost two system calls and more time than a listing of a warm directory).
    bool waitFor(std::size_t index) {
        if (!governor.waiting()) {
            Result r;
            for (int spins = 0; !queue.ready(index);) {
                std::size_t other = 0;
                if (queue.claim(other)) {
                    listAndPublish(other, r);
                    if (cancelled()) return false;
                } else if (++spins > 2000) {
                    break;
                }
            }
        }
        if (queue.ready(index)) return true;
        wakeWorkers();
        governor.countOwnSleep();
        return queue.sleepUntilReady(index);
    }

    // Records what one listing gave; false when the walk must end (the list is full, or a
    // directory could not be listed for want of a descriptor).
    bool take(std::size_t index, const Item& item, Result& r) {
        if (settings.files && index != kStart && r.status != ListingStatus::NoDescriptor) {
            foundFiles.names += r.files;
            foundFiles.ends.push_back(foundFiles.names.size());
            foundFiles.status.push_back(r.status);
        }
        switch (r.status) {
            case ListingStatus::Listed:
                break;
            case ListingStatus::Unreadable:
                ++outcome.unreadable;
                if (outcome.unreadableFirst.size() < settings.namedMissing)
                    outcome.unreadableFirst.push_back({item.path, r.reason});
                return true;
            case ListingStatus::NotADirectory:
                // Named by a listing of this walk and gone since: its subdirectories are missing.
                // The start and the entries there before may name nothing (typed, or from a list
                // file), as they always could.
                if (index != kStart && index >= before) {
                    ++outcome.vanished;
                    if (outcome.vanishedFirst.size() < settings.namedMissing)
                        outcome.vanishedFirst.push_back({item.path, kVanished});
                }
                return true;
            case ListingStatus::NoDescriptor:
                outcome.failed = true;
                outcome.failure = "Zu viele offene Dateien";
                return false;
        }
        if (index == kStart) outcome.startSubdirectories = static_cast<int>(r.children.size());
        if (r.children.empty()) return true;
        const std::size_t room =
            items.size() < settings.maxEntries ? settings.maxEntries - items.size() : 0;
        const std::size_t n = std::min(room, r.children.size());
        {
            std::lock_guard<std::mutex> lock(itemsMutex);
            for (std::size_t k = 0; k < n; ++k) {
                Item child;
                child.nameAt = static_cast<std::uint32_t>(item.path.size() +
                                                          (item.path.back() == sep ? 0 : 1));
                child.path = std::move(r.children[k]);
                child.parent = r.open;
                items.push_back(std::move(child));
            }
        }
        found.fetch_add(static_cast<int>(n), std::memory_order_relaxed);
        outcome.appended += static_cast<int>(n);
        if (n < r.children.size()) {
            outcome.full = true;
            return false;
        }
        return true;
    }

    // Listings in flight and open directories, each a descriptor, within what the process has
    // left after a reserve for the rest of the program: a listing that finds none free waits,
    // and every one that waits slows the walk. Where both bounds fit, they stay as set.
    // Otherwise a third of what is left goes to listings in flight (at least one, at most as
    // many as set) and the rest to directories held open (none where nothing is left): one in
    // flight for every two held, as the defaults have it. Every listing in flight, held place
    // or not, is a descriptor while it reads; those that keep theirs count among the held
    // (Place), so the two together stay within what is left.
    void fitToDescriptors() {
        const int budget = descriptorsLeft() - kDescriptorReserve;
        const int threads = std::max(1, settings.threads);
        const int open = std::max(0, settings.openDirectories);
        if (budget >= threads + open) return;
        settings.threads = std::clamp(budget / 3, 1, threads);
        settings.openDirectories = std::clamp(budget - settings.threads, 0, open);
    }

    void walk() {
        fitToDescriptors();
        // The start directory first: without subdirectories of its own nothing is walked,
        // not even the entries that were there before.
        // One thread in flight is the walking thread itself; the others are workers.
        maxWorkers = static_cast<std::size_t>(std::max(0, settings.threads - 1));
        const bool parallel = maxWorkers > 0;
        governor.begin(static_cast<int>(maxWorkers), usableProcessors(),
                       reading(WalkGovernor::Clock::now()));
        if (settings.descend) {
            Item startItem;
            startItem.path = start;
            Result r;
            listInto(startItem, r);
            if (cancelled()) return;
            // The start's subdirectories are appended behind the entries there before.
            if (!take(kStart, startItem, r)) return;
            if (r.status != ListingStatus::Listed || r.children.empty()) return;
        }

        queue.open(parallel ? static_cast<std::size_t>(std::max(1, settings.ahead)) : 1);
        if (!settings.descend) linkListedParents();

        Result r;
        for (std::size_t j = 0;; ++j) {
            if (cancelled()) return;
            if (j >= items.size()) break;
            Item& item = items[j];
            // Hand out what the window now holds.
            queue.handOut(std::min(items.size(), j + queue.window()),
                          [this](std::size_t k) -> Item& {
                              if (!settings.descend) adoptListedParent(k);
                              return items[k];
                          });
            readingIndex.store(j, std::memory_order_relaxed);
            if (parallel) {
                const auto now = WalkGovernor::Clock::now();
                if (governor.due(now)) governor.measure(reading(now));
                wakeWorkers();
            }
            if (queue.claimOwn(j)) {
                // Nobody has claimed it: the walking thread lists it itself.
                listInto(item, r);
                if (cancelled()) return;
            } else {
                if (!waitFor(j)) return;
                r = queue.take(j);
                if (r.error) std::rethrow_exception(r.error);
            }
            if (!take(j, item, r)) break;
            if (!settings.descend && r.open) {
                if (childrenLeft[j] > 0) heldOf.emplace(j, std::move(r.open));
                r.open.reset();
            }
        }
    }

    // Lets the workers go: joined after a walk that ended, left alone after a cancel (one of
    // them may hang in a listing).
    void endWorkers() {
        // Nothing more is claimed, not even what the window still holds (a walk that stopped
        // at the bound needs none of it).
        queue.end();
        for (auto& w : workers) {
            if (cancelled())
                w.detach();
            else
                w.join();
        }
        workers.clear();
    }

    // `self` keeps this state alive while the walk runs, even past a cancel.
    void runToEnd(const std::shared_ptr<State>& self) {
        self_ = self;
        try {
            walk();
        } catch (const std::bad_alloc&) {
            // What was found so far is not the tree: the caller must not take it for one.
            outcome.failed = true;
            outcome.failure = "Speicher voll";
        } catch (...) {
            outcome.failed = true;
            outcome.failure = "interner Fehler";
        }
        endWorkers();
        if (cancelled()) return;
        // Nothing of a walk that broke off is appended (appendTo), whoever takes its result.
        if (outcome.failed) outcome.appended = 0;
        int running = Running;
        if (phase.compare_exchange_strong(running, Finished) && whenDone) whenDone();
    }

    // For the workers, which each hold the state while they run.
    std::weak_ptr<State> self_;
};

ListWalk::ListWalk(const System& os, std::shared_ptr<const DirectoryLister> lister,
                   const std::vector<std::string>& before, const std::string& start,
                   WalkSettings settings)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.sep = os.separator();
    s.lister = std::move(lister);
    s.settings = std::move(settings);
    s.start = withoutClosingSeparator(os, start);
    s.before = before.size();
    if (s.settings.files) {
        s.foundFiles.ends.reserve(before.size());
        s.foundFiles.status.reserve(before.size());
    }
    for (std::size_t k = 0; k < before.size(); ++k) {
        Item item;
        item.path = withoutClosingSeparator(os, before[k]);
        s.items.push_back(std::move(item));
    }
}

ListWalk::~ListWalk() {
    if (!done()) cancel();
}

void ListWalk::run() { state_->runToEnd(state_); }

void ListWalk::start(std::function<void()> whenDone) {
    state_->whenDone = std::move(whenDone);
    std::shared_ptr<State> s = state_;
    std::thread([s] { s->runToEnd(s); }).detach();
}

void ListWalk::cancel() {
    State& s = *state_;
    // A walk that has finished stays finished: its result is taken as it is.
    int running = State::Running;
    if (!s.phase.compare_exchange_strong(running, State::Cancelled)) return;
    s.queue.cancel();
}

bool ListWalk::done() const { return state_->phase.load() != State::Running; }

WalkProgress ListWalk::progress() const {
    WalkProgress p;
    p.found = state_->found.load(std::memory_order_relaxed);
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.itemsMutex);
    const std::size_t at = s.readingIndex.load(std::memory_order_relaxed);
    if (at == kStart)
        p.reading = s.start;
    else if (at < s.items.size())
        p.reading = s.items[at].path;
    return p;
}

const GenerationOutcome& ListWalk::outcome() const {
    if (state_->cancelled()) {
        static const GenerationOutcome stopped = [] {
            GenerationOutcome o;
            o.stopped = true;
            return o;
        }();
        return stopped;
    }
    return state_->outcome;
}

void ListWalk::appendTo(EntryList& list) {
    State& s = *state_;
    if (s.phase.load() != State::Finished || s.outcome.failed) return;
    for (std::size_t k = s.before; k < s.items.size(); ++k) {
        if (!list.AddItem(std::move(s.items[k].path))) break;
    }
    s.items.clear();
}

void ListWalk::appendTo(std::vector<std::string>& list) {
    State& s = *state_;
    if (s.phase.load() != State::Finished || s.outcome.failed) return;
    // Sized once: a list grown step by step holds half as much again unused at its peak.
    list.reserve(list.size() + (s.items.size() - s.before));
    for (std::size_t k = s.before; k < s.items.size(); ++k)
        list.push_back(std::move(s.items[k].path));
    // Let go of the walk's own items at once, not when the walk is destroyed.
    std::deque<Item>().swap(s.items);
}

FoundFiles ListWalk::takeFoundFiles() {
    State& s = *state_;
    if (s.phase.load() != State::Finished || s.outcome.failed) return {};
    return std::move(s.foundFiles);
}

GenerationOutcome generateList(EntryList& list, const std::string& start, const System& os,
                               std::shared_ptr<const DirectoryLister> lister,
                               WalkSettings settings) {
    ListWalk walk(os, std::move(lister), list.items(), start, settings);
    walk.run();
    walk.appendTo(list);
    return walk.outcome();
}

}  // namespace wegnetz
