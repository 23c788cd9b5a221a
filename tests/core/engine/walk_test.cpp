// The walk behind the list generation: listings read ahead by several threads give the same
// list, byte for byte, as one listing after another; a cancel ends it at once, even while a
// listing hangs, and appends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "core/controls/directory_list.h"
#include "core/engine/generation.h"
#include "core/os/descriptors.h"
#include "core/os/native_system.h"
#include "core/os/paths.h"
#include "support/holding_lister.h"
#include "support/memory_system.h"
#include "support/row_names.h"
#include "support/short_of_descriptors_lister.h"
#include "support/slow_lister.h"
#include "support/temp_tree.h"
#include "support/throwing_lister.h"
#include "support/tree_lister.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wegnetz {
namespace {

using testing::MemorySystem;
using testing::SlowLister;
using testing::TempTree;
using testing::TreeLister;
using Entries = std::vector<std::string>;

// The generation as its rules state it, one listing after another, for comparison; counts in
// `vanished` the walked directories (not the entries before) whose own listing found nothing.
Entries referenceWalk(const System& os, const DirectoryLister& lister, Entries list,
                      const std::string& start, int* vanished = nullptr) {
    const std::size_t before = list.size();
    int gone = 0;
    ListingStatus status = ListingStatus::Listed;
    auto children = [&](const std::string& entry, bool& listed) {
        const std::string path = withoutClosingSeparator(os, entry);
        ListingRequest request;
        request.path = path;
        Listing l;
        lister.list(request, l);
        listed = l.status == ListingStatus::Listed;
        status = l.status;
        std::sort(l.names.begin(), l.names.end(), directoryNameLess);
        Entries c;
        for (const auto& n : l.names) c.push_back(joinPath(os, path, n));
        return c;
    };
    auto append = [&](const Entries& c) {
        for (const auto& e : c) {
            if (list.size() == static_cast<std::size_t>(EntryList::kMaxEntries)) return false;
            list.push_back(e);
        }
        return true;
    };
    bool listed = false;
    const Entries first = children(start, listed);
    if (!listed || first.empty() || !append(first)) return list;
    for (std::size_t j = 0; j < list.size(); ++j) {
        const Entries c = children(list[j], listed);
        if (j >= before && status == ListingStatus::NotADirectory) ++gone;
        if (!append(c)) break;
    }
    if (vanished) *vanished = gone;
    return list;
}

struct Walked {
    Entries entries;
    GenerationOutcome outcome;
};

// The earlier entries go in before the generation, so Walked::entries holds them at its front,
// while outcome.appended counts the new ones alone.
Walked walkWith(const System& os, std::shared_ptr<const DirectoryLister> lister,
                const Entries& before, const std::string& start, WalkSettings settings) {
    EntryList list;
    for (const auto& e : before) list.AddItem(e);
    Walked w;
    w.outcome = generateList(list, start, os, std::move(lister), settings);
    w.entries = list.items();
    return w;
}

// --- random trees in memory ---------------------------------------------------------------------

struct Shape {
    const char* name;
    unsigned seed;
    int nodes;  // directories in the tree at most
    // Tries per directory, both ends included. A repeated name or the limit on nodes can leave a
    // directory with fewer.
    int minFan, maxFan;
    int ghostPercent;       // listed by the parent, gone when listed themselves
    int unreadablePercent;  // there, but cannot be read
    int before;             // entries in the list before the walk
    WalkSettings settings;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// Names that sort differently with and without folding the case of every letter.
const char* const kNames[] = {
    "a",        "B",        "\xC3\x84rmel", "\xC3\xA4rmel", "_x",  "Zubeh\xC3\xB6r",
    "\xCF\x83", "\xCE\xA3", "\xD0\xB6",     "\xD0\x96",     "b 2", "A"};

// Fills dirs with the directories that have a listing of their own, in breadth-first order, and
// uses it as the queue while building. A ghost is a name in its parent's listing without an entry
// in tree->dirs, so it is missing from dirs and does not count towards s.nodes.
std::shared_ptr<TreeLister> randomTree(const Shape& s, std::mt19937& rng, Entries& dirs) {
    auto tree = std::make_shared<TreeLister>();
    const std::string root = "C:\\s";
    // The bare subscript inserts a default listing, so the root exists even if it gets no
    // children.
    tree->dirs[root];
    dirs.push_back(root);
    std::uniform_int_distribution<int> fan(s.minFan, s.maxFan), pct(0, 99);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kNames) - 1);
    for (std::size_t at = 0; at < dirs.size() && static_cast<int>(dirs.size()) < s.nodes; ++at) {
        // This has to be a copy: the push_back on dirs below may reallocate and would leave a
        // reference dangling.
        const std::string parent = dirs[at];
        const int n = fan(rng);
        for (int k = 0; k < n && static_cast<int>(dirs.size()) < s.nodes; ++k) {
            // Twelve names with seven suffixes give at most 84 different children for one
            // directory, however large the fan is.
            const std::string name = std::string(kNames[pick(rng)]) + std::to_string(k % 7);
            auto& names = tree->dirs[parent].names;
            // A directory cannot hold the same name twice. The skipped try is not repeated.
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
            const std::string path = parent + "\\" + name;
            // pct draws from 0 to 99, so 20 makes about one child in five a ghost and 0 makes
            // none.
            if (pct(rng) < s.ghostPercent) continue;  // gone by the time it is listed
            tree->dirs[path].status =
                pct(rng) < s.unreadablePercent ? ListingStatus::Unreadable : ListingStatus::Listed;
            // Unreadable directories go in too, so they can also be picked as entries that were in
            // the list before the walk.
            dirs.push_back(path);
        }
        // Listings come in no particular order.
        std::shuffle(tree->dirs[parent].names.begin(), tree->dirs[parent].names.end(), rng);
    }
    return tree;
}

class ParallelWalk : public ::testing::TestWithParam<Shape> {};

TEST_P(ParallelWalk, GivesTheListOfTheSequentialWalk) {
    const Shape& s = GetParam();
    std::mt19937 rng(s.seed);
    Entries dirs;
    auto tree = randomTree(s, rng, dirs);
    Entries before;
    std::uniform_int_distribution<std::size_t> pick(0, dirs.size() - 1);
    const Entries odd = {"", "mapkey x", "C:\\fehlt", "C:\\s\\datei.txt", "C:\\s\\"};
    for (int k = 0; k < s.before; ++k)
        before.push_back(k % 3 == 0 ? odd[static_cast<std::size_t>(k / 3) % odd.size()]
                                    : dirs[pick(rng)]);

    MemorySystem os;
    int vanished = 0;
    const Entries expected = referenceWalk(os, *tree, before, "C:\\s", &vanished);
    WalkSettings one = s.settings;
    one.threads = 1;
    const Walked sequential = walkWith(os, tree, before, "C:\\s", one);
    const Walked parallel = walkWith(os, tree, before, "C:\\s", s.settings);

    EXPECT_TRUE(sequential.entries == expected);
    ASSERT_EQ(parallel.entries.size(), expected.size());
    EXPECT_TRUE(parallel.entries == expected);
    EXPECT_EQ(parallel.outcome.full, expected.size() == EntryList::kMaxEntries);
    EXPECT_EQ(parallel.outcome.full, sequential.outcome.full);
    EXPECT_EQ(parallel.outcome.appended, static_cast<int>(expected.size() - before.size()));
    EXPECT_EQ(parallel.outcome.unreadable, sequential.outcome.unreadable);
    ASSERT_EQ(parallel.outcome.unreadableFirst.size(), sequential.outcome.unreadableFirst.size());
    for (std::size_t k = 0; k < parallel.outcome.unreadableFirst.size(); ++k)
        EXPECT_EQ(parallel.outcome.unreadableFirst[k].path,
                  sequential.outcome.unreadableFirst[k].path);
    EXPECT_EQ(parallel.outcome.vanished, vanished);
    EXPECT_EQ(parallel.outcome.vanished, sequential.outcome.vanished);
    ASSERT_EQ(parallel.outcome.vanishedFirst.size(), sequential.outcome.vanishedFirst.size());
    for (std::size_t k = 0; k < parallel.outcome.vanishedFirst.size(); ++k)
        EXPECT_EQ(parallel.outcome.vanishedFirst[k].path, sequential.outcome.vanishedFirst[k].path);
    EXPECT_FALSE(parallel.outcome.stopped);
}

WalkSettings threadsAhead(int threads, int ahead) {
    WalkSettings w;
    w.threads = threads;
    w.ahead = ahead;
    return w;
}

// Deep has a fan of exactly 1 and so forms a single chain of 400 directories. WindowOfOne sets
// ahead to 1, and MoreThreadsThanDirectories gives 64 threads a tree of at most five directories.
// The last shape allows 40000 directories, more than the list's bound of 32767, so the walk has to
// stop partway.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ParallelWalk,
    ::testing::Values(
        Shape{"Wide", 1, 6000, 40, 120, 0, 0, 0, threadsAhead(16, 512)},
        Shape{"Deep", 2, 400, 1, 1, 0, 0, 2, threadsAhead(16, 8)},
        Shape{"EntriesBefore", 3, 2000, 0, 6, 0, 0, 40, threadsAhead(16, 64)},
        Shape{"ChangedDuringWalk", 4, 4000, 0, 8, 20, 5, 10, threadsAhead(8, 100)},
        Shape{"WindowOfOne", 5, 1500, 0, 5, 5, 5, 5, threadsAhead(4, 1)},
        Shape{"MoreThreadsThanDirectories", 6, 5, 1, 3, 0, 0, 2, threadsAhead(64, 512)},
        Shape{"BoundInTheMiddleOfTheWindow", 7, 40000, 150, 250, 2, 1, 3, threadsAhead(16, 512)}),
    testing::RowName());

TEST(ParallelWalk, StartWithoutSubdirectoriesWalksNothingAndAStartThatCannotBeReadIsReported) {
    auto tree = std::make_shared<TreeLister>();
    tree->dirs["C:\\leer"];
    tree->dirs["C:\\p"].names = {"a"};
    tree->dirs["C:\\p\\a"];
    tree->dirs["C:\\zu"].status = ListingStatus::Unreadable;
    MemorySystem os;
    const Walked empty = walkWith(os, tree, {"C:\\p"}, "C:\\leer", {});
    EXPECT_EQ(empty.entries, Entries{"C:\\p"});
    EXPECT_EQ(empty.outcome.unreadable, 0);
    EXPECT_EQ(empty.outcome.startSubdirectories, 0);

    const Walked closed = walkWith(os, tree, {"C:\\p"}, "C:\\zu", {});
    EXPECT_EQ(closed.entries, Entries{"C:\\p"});
    EXPECT_EQ(closed.outcome.unreadable, 1);
    ASSERT_EQ(closed.outcome.unreadableFirst.size(), 1u);
    EXPECT_EQ(closed.outcome.unreadableFirst[0].path, "C:\\zu");
}

TEST(ParallelWalk, AStartWithMoreSubdirectoriesThanTheListHoldsFillsItAndSaysSo) {
    auto tree = std::make_shared<TreeLister>();
    auto& names = tree->dirs["C:\\s"].names;
    for (int k = 0; k < 40000; ++k) names.push_back(std::to_string(100000 + k));
    MemorySystem os;
    const Walked w = walkWith(os, tree, {"x"}, "C:\\s", {});
    ASSERT_EQ(w.entries.size(), static_cast<std::size_t>(EntryList::kMaxEntries));
    EXPECT_EQ(w.entries[1], "C:\\s\\100000");
    EXPECT_EQ(w.entries.back(), "C:\\s\\" + std::to_string(100000 + EntryList::kMaxEntries - 2));
    EXPECT_TRUE(w.outcome.full);
    // What the start's listing gave, not what fitted.
    EXPECT_EQ(w.outcome.startSubdirectories, 40000);
}

// A folder a listing of the walk named that is gone when its own turn comes (renamed on the
// share meanwhile) is named, as an unreadable one is; an entry of the list before the walk that
// names nothing is no fault. The outcome names as many of each as it is told.
TEST(WalkMissing, FoldersGoneAtTheirTurnAreNamedAndEntriesBeforeStaySilent) {
    auto tree = std::make_shared<TreeLister>();
    tree->dirs["C:\\s"].names = {"weg1", "a", "zu1"};
    tree->dirs["C:\\s\\a"].names = {"zu2", "b", "weg2"};
    tree->dirs["C:\\s\\a\\b"].names = {"weg3"};
    tree->dirs["C:\\s\\zu1"].status = ListingStatus::Unreadable;
    tree->dirs["C:\\s\\a\\zu2"].status = ListingStatus::Unreadable;
    tree->dirs["C:\\p"].names = {"weg4"};
    const Entries before = {"C:\\fehlt", "C:\\p"};
    const Entries vanished = {"C:\\s\\weg1", "C:\\p\\weg4", "C:\\s\\a\\weg2", "C:\\s\\a\\b\\weg3"};
    const Entries unreadable = {"C:\\s\\zu1", "C:\\s\\a\\zu2"};
    MemorySystem os;
    const Entries expected = referenceWalk(os, *tree, before, "C:\\s");
    for (const std::size_t named : {std::size_t{5}, std::size_t{1}}) {
        for (const int threads : {1, 16}) {
            WalkSettings settings;
            settings.threads = threads;
            settings.namedMissing = named;
            const Walked w = walkWith(os, tree, before, "C:\\s", settings);
            const std::string row =
                std::to_string(named) + " named, " + std::to_string(threads) + " threads";
            EXPECT_EQ(w.entries, expected) << row;
            EXPECT_TRUE(w.outcome.incomplete()) << row;
            EXPECT_FALSE(w.outcome.failed) << row;
            EXPECT_EQ(w.outcome.startSubdirectories, 3) << row;
            EXPECT_EQ(w.outcome.vanished, 4) << row;
            EXPECT_EQ(w.outcome.unreadable, 2) << row;
            ASSERT_EQ(w.outcome.vanishedFirst.size(), std::min(named, vanished.size())) << row;
            ASSERT_EQ(w.outcome.unreadableFirst.size(), std::min(named, unreadable.size())) << row;
            for (std::size_t k = 0; k < w.outcome.vanishedFirst.size(); ++k) {
                EXPECT_EQ(w.outcome.vanishedFirst[k].path, vanished[k]) << row;
                EXPECT_EQ(w.outcome.vanishedFirst[k].reason, "während des Laufs verschwunden");
            }
            for (std::size_t k = 0; k < w.outcome.unreadableFirst.size(); ++k)
                EXPECT_EQ(w.outcome.unreadableFirst[k].path, unreadable[k]) << row;
        }
    }
}

// --- listings that wait ----------------------------------------------------------------------

// The tree of 40 x 40 folders below C:\s.
std::shared_ptr<TreeLister> squareTree() {
    auto tree = std::make_shared<TreeLister>();
    for (int a = 0; a < 40; ++a) {
        const std::string pa = "C:\\s\\" + std::to_string(a);
        tree->dirs["C:\\s"].names.push_back(std::to_string(a));
        for (int b = 0; b < 40; ++b) {
            tree->dirs[pa].names.push_back(std::to_string(b));
            tree->dirs[pa + "\\" + std::to_string(b)];
        }
    }
    return tree;
}

// Listings that sleep (a share far away) leave the processor idle: the walk lets more of them
// run at once, up to its bound, and still gives the list of the sequential walk.
TEST(ParallelWalk, PutsMoreListingsInFlightWhileTheyWait) {
    auto tree = squareTree();
    MemorySystem os;
    const Entries expected = referenceWalk(os, *tree, {}, "C:\\s");
    struct Case {
        int threads;
        int atLeast;
    };
    // 16 at once was the most before the walk followed what its listings wait on.
    for (const Case c : {Case{24, 17}, Case{WalkSettings{}.threads, 48}}) {
        auto slow = std::make_shared<SlowLister>(tree, std::chrono::milliseconds(2));
        WalkSettings settings;
        settings.threads = c.threads;
        EXPECT_EQ(walkWith(os, slow, {}, "C:\\s", settings).entries, expected);
        EXPECT_GE(slow->mostAtOnce(), c.atLeast) << c.threads << " threads";
        EXPECT_LE(slow->mostAtOnce(), c.threads) << c.threads << " threads";
    }
}

// Every directory held open is a descriptor of the process: however many listings are in
// flight (many, where each waits on the network), the walk never holds more than its bound,
// counting those that a listing opens while it reads.
TEST(ParallelWalk, HoldsNoMoreDirectoriesOpenThanItsBound) {
    auto tree = squareTree();
    MemorySystem os;
    const Entries expected = referenceWalk(os, *tree, {}, "C:\\s");
    for (const int bound : {1, 8, 32}) {
        auto holding = std::make_shared<testing::HoldingLister>(tree, std::chrono::milliseconds(2));
        WalkSettings settings;
        settings.openDirectories = bound;
        EXPECT_EQ(walkWith(os, holding, {}, "C:\\s", settings).entries, expected) << bound;
        EXPECT_LE(holding->mostHeld(), bound) << bound << " allowed";
        EXPECT_GE(holding->mostHeld(), 1) << bound << " allowed";
        EXPECT_EQ(holding->held(), 0) << "every directory let go after the walk";
    }
}

#ifndef _WIN32
// With few descriptors left to the process (a low limit of its own), the listings in flight
// and the directories held open together stay within them, so that no listing runs out.
TEST(ParallelWalk, FitsWhatItHoldsToTheDescriptorsLeft) {
    (void)descriptorsLeft();  // the soft limit raised, as every walk raises it, once
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    const rlim_t open = old.rlim_cur - static_cast<rlim_t>(descriptorsLeft());
    const int left = 24;
    rlimit low = old;
    low.rlim_cur = open + left;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    auto tree = squareTree();
    auto holding = std::make_shared<testing::HoldingLister>(tree);
    auto slow = std::make_shared<SlowLister>(holding, std::chrono::microseconds(500));
    MemorySystem os;
    const Walked w = walkWith(os, slow, {}, "C:\\s", {});
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(w.entries, referenceWalk(os, *tree, {}, "C:\\s"));
    EXPECT_LE(slow->mostAtOnce() + holding->mostHeld(), left)
        << slow->mostAtOnce() << " in flight, " << holding->mostHeld() << " held";
}
#endif

// Out of descriptors is no unreadable folder: the walk waits for one and tries again, and gives
// the whole list; where a folder still finds none, the walk fails and appends nothing, rather
// than give a list that misses what lies below it.
struct DescriptorCase {
    const char* name;
    std::map<std::string, int> times;  // per folder, listings without a descriptor
    int threads;
    bool fails;
    Entries before = {};
};

void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.name; }

class WalkShortOfDescriptors : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(WalkShortOfDescriptors, WaitsAndGivesTheWholeListOrFails) {
    const DescriptorCase& c = GetParam();
    auto tree = std::make_shared<TreeLister>();
    for (const char* a : {"a", "b", "c"}) {
        const std::string pa = std::string("C:\\s\\") + a;
        tree->dirs["C:\\s"].names.push_back(a);
        tree->dirs[pa].names = {"x", "y"};
        tree->dirs[pa + "\\x"].names = {"z"};
        tree->dirs[pa + "\\y"];
        tree->dirs[pa + "\\x\\z"];
    }
    tree->dirs["C:\\p"].names = {"q"};
    tree->dirs["C:\\p\\q"];
    MemorySystem os;
    const Entries expected = referenceWalk(os, *tree, c.before, "C:\\s");
    // Held open by a layer below, so that the walk has parents to let go of.
    auto lister = std::make_shared<testing::ShortOfDescriptorsLister>(
        std::make_shared<testing::HoldingLister>(tree), c.times);
    WalkSettings settings;
    settings.threads = c.threads;
    settings.descriptorWait = std::chrono::milliseconds(200);
    const Walked w = walkWith(os, lister, c.before, "C:\\s", settings);
    EXPECT_GT(lister->answeredShort(), 0);
    EXPECT_EQ(w.outcome.unreadable, 0);
    EXPECT_EQ(w.outcome.vanished, 0);
    if (c.fails) {
        EXPECT_TRUE(w.outcome.failed);
        EXPECT_EQ(w.outcome.failure, "Zu viele offene Dateien");
        EXPECT_EQ(w.entries, c.before);
        EXPECT_EQ(w.outcome.appended, 0);
        return;
    }
    EXPECT_FALSE(w.outcome.failed);
    EXPECT_EQ(w.entries, expected);
    // Tried again by the path, and nothing more kept open once descriptors ran short (the
    // listings of several threads may have asked before they knew).
    EXPECT_EQ(lister->retriedThroughParent(), 0);
    if (c.threads == 1) {
        EXPECT_EQ(lister->keptOpenAfterShort(), 0);
    }
}

constexpr int kAlways = testing::ShortOfDescriptorsLister::kAlways;

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkShortOfDescriptors,
    ::testing::Values(
        DescriptorCase{"AFewTimesAtTheStart", {{"C:\\s", 3}}, 1, false},
        DescriptorCase{"AFewTimesInTheWalk", {{"C:\\s\\b", 4}, {"C:\\s\\a\\x", 2}}, 1, false},
        DescriptorCase{"AFewTimesOnManyThreads",
                       {{"C:\\s\\b", 4}, {"C:\\s\\a\\x", 2}, {"C:\\s\\c\\y", 6}},
                       16,
                       false},
        DescriptorCase{"AFewTimesAtAnEntryBefore", {{"C:\\p", 3}}, 1, false, {"C:\\p"}},
        DescriptorCase{"AlwaysAtTheStart", {{"C:\\s", kAlways}}, 1, true, {"vorher"}},
        DescriptorCase{"AlwaysInTheWalk", {{"C:\\s\\b\\x", kAlways}}, 1, true, {"vorher"}},
        DescriptorCase{"AlwaysOnManyThreads", {{"C:\\s\\b\\x", kAlways}}, 16, true},
        DescriptorCase{"AlwaysAtAnEntryBefore", {{"C:\\p", kAlways}}, 16, true, {"C:\\p"}}),
    testing::RowName());

// A listing that throws (out of memory) ends the walk as failed, whichever thread read it: a
// worker's exception must reach the walk, not end the program.
TEST(ParallelWalk, AListingThatThrowsOnAnyThreadEndsTheWalkAsFailed) {
    // The names run from 100 to 299, so the listing that throws, 250, is the 151st of 200. With
    // several threads a worker may reach it well before the walk's turn comes to it.
    auto tree = std::make_shared<TreeLister>();
    for (int k = 0; k < 200; ++k) {
        const std::string n = std::to_string(100 + k);
        tree->dirs["C:\\s"].names.push_back(n);
        tree->dirs["C:\\s\\" + n].names = {"x"};
    }
    MemorySystem os;
    for (const int threads : {1, 16, 128}) {
        // Slow listings: the walk puts many in flight, and workers take those far ahead.
        auto lister = std::make_shared<SlowLister>(
            std::make_shared<testing::ThrowingLister>(tree, "C:\\s\\250",
                                                      testing::ThrowingLister::Throws::BadAlloc),
            std::chrono::microseconds(500));
        WalkSettings settings;
        settings.threads = threads;
        const Walked w = walkWith(os, lister, {}, "C:\\s", settings);
        EXPECT_TRUE(w.outcome.failed) << threads << " threads";
        EXPECT_EQ(w.outcome.failure, "Speicher voll") << threads << " threads";
    }
}

// --- cancel
// ---------------------------------------------------------------------------------------

struct CancelCase {
    const char* name;
    int threads;
    // Must be a path the test builds from fan, or no listing ever hangs and the wait for it fails.
    const char* hangAt;
    // Subdirectories of the start: a, b and c, or n000, n001, ... when more (a wide walk, whose
    // listings ahead are taken by workers).
    int fan = 3;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class WalkCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(WalkCancel, EndsAtOnceWhileAListingHangsAndAppendsNothing) {
    const CancelCase& c = GetParam();
    auto tree = std::make_shared<TreeLister>();
    for (int k = 0; k < c.fan; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "n%03d", k);
        // Three digits keep the names at equal width, so n150 is the 151st in sorted order too.
        const std::string n = c.fan == 3 ? std::string(1, static_cast<char>('a' + k)) : name;
        tree->dirs["C:\\s"].names.push_back(n);
        tree->dirs["C:\\s\\" + n].names = {"x", "y"};
    }
    auto slow = std::make_shared<SlowLister>(tree);
    slow->hangAt(c.hangAt);
    MemorySystem os;
    EntryList list;
    list.AddItem("C:\\vorher");
    const Entries before = list.items();

    // The callback holds a reference to this flag, so it stands outside the block and outlives the
    // walk object.
    bool whenDoneCalled = false;
    {
        WalkSettings settings;
        settings.threads = c.threads;
        // The walk is given the items and not the list itself; results reach the list through
        // appendTo alone.
        ListWalk walk(os, slow, list.items(), "C:\\s", settings);
        walk.start([&] { whenDoneCalled = true; });
        // Waiting here makes sure that the cancel meets a listing in progress and not a walk that
        // has already ended.
        ASSERT_TRUE(slow->waitUntilHanging());
        EXPECT_FALSE(walk.done());
        // The listing is released only further down, so a cancel that waited for it would never
        // return.
        walk.cancel();
        EXPECT_TRUE(walk.done());
        EXPECT_TRUE(walk.outcome().stopped);
        EXPECT_EQ(walk.outcome().appended, 0);
        walk.appendTo(list);
        EXPECT_EQ(list.items(), before);
        // The walk is let go while its listing still hangs: leaving the scope must not wait.
    }
    // The abandoned listing now returns with the walk object already gone. The checks come after
    // waitUntilIdle, since before that a late callback or append could still go unnoticed.
    slow->release();
    ASSERT_TRUE(slow->waitUntilIdle());
    EXPECT_FALSE(whenDoneCalled);
    EXPECT_EQ(list.items(), before);
}

// The first case hangs before the start has given any subdirectory, the others after the walk has
// begun. At n150 of 200 the hang lies far ahead of the entry whose turn it is.
INSTANTIATE_TEST_SUITE_P(Cases, WalkCancel,
                         ::testing::Values(CancelCase{"OneThreadAtTheStart", 1, "C:\\s"},
                                           CancelCase{"OneThreadInTheWalk", 1, "C:\\s\\b"},
                                           CancelCase{"ManyThreadsInTheWalk", 16, "C:\\s\\a"},
                                           CancelCase{"AListingFarAheadInAWideWalk", 16,
                                                      "C:\\s\\n150", 200}),
                         testing::RowName());

TEST(WalkProgressReport, NamesTheDirectoryItWaitsForAndCountsWhatItFound) {
    auto tree = std::make_shared<TreeLister>();
    tree->dirs["C:\\s"].names = {"a", "b"};
    tree->dirs["C:\\s\\a"].names = {"x"};
    tree->dirs["C:\\s\\b"];
    auto slow = std::make_shared<SlowLister>(tree);
    slow->hangAt("C:\\s\\b");
    MemorySystem os;
    ListWalk walk(os, slow, {}, "C:\\s", {});
    bool done = false;
    std::mutex m;
    std::condition_variable cv;
    // The callback comes from another thread, so done is set under the mutex that the wait below
    // also holds.
    walk.start([&] {
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_all();
    });
    ASSERT_TRUE(slow->waitUntilHanging());
    // The walk gets to the hanging listing once it has appended a's subdirectory.
    WalkProgress p;
    // A hanging listing may have been read ahead, so the walk itself can still be busy with a. The
    // loop polls for at most 2000 times 10 ms, about 20 seconds, and p keeps the last report for
    // the checks.
    for (int k = 0; k < 2000 && (p = walk.progress()).reading != "C:\\s\\b"; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(p.reading, "C:\\s\\b");
    // Found so far are a, b and a\x; b's own listing is still open.
    EXPECT_EQ(p.found, 3);
    slow->release();
    std::unique_lock<std::mutex> lock(m);
    // The predicate covers a callback that ran before the wait began, and the time limit turns a
    // walk that never ends into a failure.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; }));
    EXPECT_TRUE(walk.done());
    EXPECT_FALSE(walk.outcome().stopped);
    EntryList list;
    walk.appendTo(list);
    EXPECT_EQ(list.items(), (Entries{"C:\\s\\a", "C:\\s\\b", "C:\\s\\a\\x"}));
}

// --- real folders
// ---------------------------------------------------------------------------------

TEST(ParallelWalkOnDisk, GivesTheListOfTheSequentialWalkWithLinksAndFewOpenDirectories) {
    TempTree t;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> fan(0, 6);
    Entries made{"s"};
    // made serves as queue and result, with paths relative to the temporary tree. The first 20
    // directories get exactly three children each, so the random fan, which may be 0, cannot end
    // the tree early. The size is tested between directories, so it can pass 600 by a few.
    for (std::size_t at = 0; at < made.size() && made.size() < 600; ++at) {
        const int n = at < 20 ? 3 : fan(rng);
        for (int k = 0; k < n; ++k) {
            made.push_back(made[at] + "/" +
                           kNames[static_cast<std::size_t>(k) % std::size(kNames)] +
                           std::to_string(at % 5));
            t.mkdirs(made.back());
        }
    }
    t.writeFile("s/datei.txt", "x");
#ifndef _WIN32
    namespace fs = std::filesystem;
    fs::create_directory_symlink(t.path("s"), t.path(made[5] + "/hoch"));  // leads back
    // Directory 40 descends from 13, 4 and 1, so this link leads across into the branch of
    // directory 3 and not to an ancestor.
    fs::create_directory_symlink(t.path(made[3]), t.path(made[40] + "/quer"));
#endif
    NativeSystem os;
    // A file, a directory of the tree, an empty text and the start with a closing slash: the first
    // and third add nothing, the last expands the start a second time.
    const Entries before = {t.path("s/datei.txt"), t.path(made[7]), "", t.path("s") + "/"};
    const Entries expected = referenceWalk(os, *os.directoryLister(), before, t.path("s"));
    // Guards the comparisons below against passing on a list that is nearly empty.
    ASSERT_GT(expected.size(), 500u);
    // The number of open directories may change how listings are read but never the list, so each
    // value is run with one thread and with 16.
    for (int open : {0, 1, 256}) {
        WalkSettings settings;
        settings.openDirectories = open;
        settings.threads = 1;
        EXPECT_EQ(walkWith(os, os.directoryLister(), before, t.path("s"), settings).entries,
                  expected)
            << "one thread, " << open << " open";
        settings.threads = 16;
        settings.ahead = 32;
        EXPECT_EQ(walkWith(os, os.directoryLister(), before, t.path("s"), settings).entries,
                  expected)
            << "16 threads, " << open << " open";
    }
}

#ifndef _WIN32
TEST(ParallelWalkOnDisk, ADirectoryThatCannotBeReadIsReportedAndTheRestListed) {
    // Permission bits do not keep root from reading, so the listing would succeed and the test
    // would have nothing to report.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every directory";
    TempTree t;
    t.mkdirs("s/a/a1");
    t.mkdirs("s/zu/innen");
    t.mkdirs("s/z");
    ASSERT_EQ(::chmod(t.path("s/zu").c_str(), 0300), 0);  // may be entered, not read
    NativeSystem os;
    // Read access is given back right after the walk and before the checks, because an ASSERT that
    // returns early would otherwise leave a directory that cannot be listed for removal.
    const Walked w = walkWith(os, os.directoryLister(), {}, t.path("s"), {});
    ::chmod(t.path("s/zu").c_str(), 0755);
    // The directory zu stays in the list because its parent could be read; only innen below it is
    // missing.
    EXPECT_EQ(w.entries, (Entries{t.path("s/a"), t.path("s/z"), t.path("s/zu"), t.path("s/a/a1")}));
    EXPECT_EQ(w.outcome.unreadable, 1);
    ASSERT_EQ(w.outcome.unreadableFirst.size(), 1u);
    EXPECT_EQ(w.outcome.unreadableFirst[0].path, t.path("s/zu"));
    EXPECT_EQ(w.outcome.unreadableFirst[0].reason, "Zugriff verweigert");
}

TEST(ParallelWalkOnDisk, AnEntryEndingInSlashDotIsAPathNotADriveText) {
    TempTree t;
    t.mkdirs("p/a");
    t.mkdirs("q/q1");
    NativeSystem os;
    const Walked w = walkWith(os, os.directoryLister(), {t.path("p") + "/."}, t.path("q"), {});
    // q1 comes second because the start's subdirectories are appended before the first entry is
    // expanded. The dot is kept as written, so the child of p/. is p/./a and not p/a.
    EXPECT_EQ(w.entries, (Entries{t.path("p") + "/.", t.path("q/q1"), t.path("p") + "/./a"}));
}
#endif

}  // namespace
}  // namespace wegnetz
