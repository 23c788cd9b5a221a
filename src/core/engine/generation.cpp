#include "core/engine/generation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "core/controls/directory_list.h"

namespace wegnetz {

namespace {

// The index under which the start directory's own listing is taken.
constexpr std::size_t kStart = SIZE_MAX;

// A directory held open for the listings of its subdirectories, counted so that the walk
// never holds more than it may (each one is a file descriptor or handle of the process).
struct Held {
    Held(std::shared_ptr<const OpenDirectory> o, std::atomic<int>& c)
        : open(std::move(o)), count(c) {
        ++count;
    }
    ~Held() { --count; }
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
    // Which entry of the start (0) or of the entries before (1 + k) this one descends from.
    std::uint32_t origin = 0;
};

// A listing read ahead, with the subdirectories already sorted and made into full paths.
struct Result {
    ListingStatus status = ListingStatus::NotADirectory;
    std::vector<std::string> children;
    std::shared_ptr<Held> open;
    std::string reason;
};

std::string joined(char sep, const std::string& dir, const std::string& name) {
    std::string p;
    p.reserve(dir.size() + 1 + name.size());
    p += dir;
    if (p.empty() || p.back() != sep) p += sep;
    p += name;
    return p;
}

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

    // --- the walk ---------------------------------------------------------------------------
    std::mutex mutex;
    std::condition_variable workAvailable;  // workers wait here
    std::condition_variable resultReady;    // the walking thread waits here
    // A deque: elements stay where they are while the walk appends, so a worker may read the
    // item it was given (found under the lock) without holding the lock.
    std::deque<Item> items;
    std::size_t dispatchLimit = 0;  // items below this index may be listed
    std::size_t nextTask = 0;       // the next item a worker takes
    std::vector<Result> slots;      // ring of results, index % ahead
    std::vector<char> ready;
    std::size_t waitingFor = SIZE_MAX;
    bool ending = false;  // no more tasks: workers leave
    std::vector<std::thread> workers;

    enum Phase { Running, Finished, Cancelled };
    std::atomic<int> phase{Running};
    bool cancelled() const { return phase.load() == Cancelled; }
    std::atomic<int> found{0};
    // The item whose listing the walk reads or waits for (kStart: the start directory).
    std::atomic<std::size_t> readingIndex{kStart};

    GenerationOutcome outcome;
    // Per origin: the index of the item listed last there; -1 the start directory, -2 none.
    std::vector<int> lastListed;
    std::vector<std::string> lastListedPaths;
    std::function<void()> whenDone;

    // Reads one listing into a result: the sorted full paths of the subdirectories.
    void listInto(Item& item, Result& r) {
        ListingRequest req;
        req.path = item.path;
        if (item.parent) {
            req.parent = item.parent->open.get();
            req.name = std::string_view(item.path).substr(item.nameAt);
        }
        req.keepOpen = held.load(std::memory_order_relaxed) < settings.openDirectories;
        Listing l;
        lister->list(req, l);
        item.parent.reset();
        r.status = l.status;
        r.reason = std::move(l.reason);
        r.children.clear();
        r.open.reset();
        if (l.status != ListingStatus::Listed) return;
        std::sort(l.names.begin(), l.names.end(), directoryNameLess);
        r.children.reserve(l.names.size());
        for (const auto& n : l.names) r.children.push_back(joined(sep, item.path, n));
        if (l.open && !r.children.empty()) r.open = std::make_shared<Held>(std::move(l.open), held);
    }

    void workerLoop() {
        Result r;
        while (true) {
            Item* item = nullptr;
            std::size_t index = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                workAvailable.wait(
                    lock, [&] { return ending || cancelled() || nextTask < dispatchLimit; });
                if (ending || cancelled()) return;
                index = nextTask++;
                item = &items[index];
            }
            listInto(*item, r);
            std::lock_guard<std::mutex> lock(mutex);
            if (cancelled()) return;
            const std::size_t s = index % slots.size();
            slots[s] = std::move(r);
            r = Result{};
            ready[s] = 1;
            if (waitingFor == index) resultReady.notify_one();
        }
    }

    // Records what one listing gave; false when the walk must end (the list is full).
    bool take(std::size_t index, const Item& item, Result& r) {
        if (r.status == ListingStatus::Unreadable) {
            ++outcome.unreadable;
            if (outcome.unreadableFirst.size() < GenerationOutcome::kUnreadableKept)
                outcome.unreadableFirst.push_back({item.path, r.reason});
        }
        if (r.status == ListingStatus::NotADirectory) return true;
        lastListed[item.origin] = index == kStart ? -1 : static_cast<int>(index);
        if (r.children.empty()) return true;
        const std::size_t room =
            items.size() < settings.maxEntries ? settings.maxEntries - items.size() : 0;
        const std::size_t n = std::min(room, r.children.size());
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (std::size_t k = 0; k < n; ++k) {
                Item child;
                child.nameAt = static_cast<std::uint32_t>(item.path.size() +
                                                          (item.path.back() == sep ? 0 : 1));
                child.path = std::move(r.children[k]);
                child.parent = r.open;
                child.origin = item.origin;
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

    void walk(const std::shared_ptr<State>& self) {
        // The start directory first: without subdirectories of its own nothing is walked,
        // not even the entries that were there before.
        {
            Item startItem;
            startItem.path = start;
            Result r;
            listInto(startItem, r);
            if (cancelled()) return;
            // The start's subdirectories are appended behind the entries there before.
            if (!take(kStart, startItem, r)) return;
            if (r.status != ListingStatus::Listed || r.children.empty()) return;
        }

        bool parallel = settings.threads > 1;
        const std::size_t ahead = static_cast<std::size_t>(std::max(1, settings.ahead));
        if (parallel) {
            slots.resize(ahead);
            ready.assign(ahead, 0);
            std::lock_guard<std::mutex> lock(mutex);
            dispatchLimit = std::min(items.size(), ahead);
        }
        if (parallel) {
            // Each worker keeps this state alive: after a cancel it is left to end on its own,
            // maybe long after the walk has let go, when a hung listing returns at last.
            for (int t = 0; t < settings.threads; ++t) {
                try {
                    workers.emplace_back([self] { self->workerLoop(); });
                } catch (const std::system_error&) {
                    break;  // no more threads: the walk goes on with those it has
                }
            }
            // Not one: the walking thread lists on its own, as with one thread.
            if (workers.empty()) parallel = false;
        }

        Result r;
        for (std::size_t j = 0;; ++j) {
            if (cancelled()) return;
            Item* item = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (j >= items.size()) break;
                item = &items[j];
                if (parallel) {
                    const std::size_t limit = std::min(items.size(), j + ahead);
                    if (limit > dispatchLimit) {
                        dispatchLimit = limit;
                        workAvailable.notify_all();
                    }
                }
            }
            if (parallel) {
                std::unique_lock<std::mutex> lock(mutex);
                const std::size_t s = j % ahead;
                readingIndex.store(j, std::memory_order_relaxed);
                if (!ready[s]) {
                    waitingFor = j;
                    resultReady.wait(lock, [&] { return ready[s] || cancelled(); });
                    waitingFor = SIZE_MAX;
                    if (cancelled()) return;
                }
                r = std::move(slots[s]);
                slots[s] = Result{};
                ready[s] = 0;
            } else {
                readingIndex.store(j, std::memory_order_relaxed);
                listInto(*item, r);
                if (cancelled()) return;
            }
            if (!take(j, *item, r)) break;
        }
    }

    // Lets the workers go: joined after a walk that ended, left alone after a cancel (one of
    // them may hang in a listing).
    void endWorkers() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending = true;
        }
        workAvailable.notify_all();
        for (auto& w : workers) {
            if (cancelled())
                w.detach();
            else
                w.join();
        }
        workers.clear();
    }

    void finish() {
        // Per origin, the directory listed last, in the order the walk listed them.
        std::vector<std::pair<int, std::string>> last;
        for (const int at : lastListed) {
            if (at == -1) last.emplace_back(-1, start);
            if (at >= 0) last.emplace_back(at, items[static_cast<std::size_t>(at)].path);
        }
        std::sort(last.begin(), last.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& l : last) lastListedPaths.push_back(std::move(l.second));
    }

    // `self` keeps this state alive while the walk runs, even past a cancel.
    void runToEnd(const std::shared_ptr<State>& self) {
        try {
            walk(self);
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
        finish();
        int running = Running;
        if (phase.compare_exchange_strong(running, Finished) && whenDone) whenDone();
    }
};

ListWalk::ListWalk(const System& os, std::shared_ptr<const DirectoryLister> lister,
                   const std::vector<std::string>& before, const std::string& start,
                   WalkSettings settings)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.sep = os.separator();
    s.lister = std::move(lister);
    s.settings = settings;
    s.start = withoutClosingSeparator(os, start);
    s.before = before.size();
    for (std::size_t k = 0; k < before.size(); ++k) {
        Item item;
        item.path = withoutClosingSeparator(os, before[k]);
        item.origin = static_cast<std::uint32_t>(1 + k);
        s.items.push_back(std::move(item));
    }
    s.lastListed.assign(before.size() + 1, -2);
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
    { std::lock_guard<std::mutex> lock(s.mutex); }
    s.workAvailable.notify_all();
    s.resultReady.notify_all();
}

bool ListWalk::done() const { return state_->phase.load() != State::Running; }

WalkProgress ListWalk::progress() const {
    WalkProgress p;
    p.found = state_->found.load(std::memory_order_relaxed);
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mutex);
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
    if (s.phase.load() != State::Finished) return;
    for (std::size_t k = s.before; k < s.items.size(); ++k) {
        if (!list.AddItem(std::move(s.items[k].path))) break;
    }
    s.items.clear();
}

void ListWalk::appendTo(std::vector<std::string>& list) {
    State& s = *state_;
    if (s.phase.load() != State::Finished) return;
    for (std::size_t k = s.before; k < s.items.size(); ++k)
        list.push_back(std::move(s.items[k].path));
    s.items.clear();
}

const std::vector<std::string>& ListWalk::lastListedPerOrigin() const {
    return state_->lastListedPaths;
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
