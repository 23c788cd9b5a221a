// How many workers the walk lets list beside its own thread, from readings of the process's
// processor time and sleeps: a few where the processor is the limit (on two processors one),
// one more at a time where that lists more on many processors, more and more while the
// listings wait on a device, and back when they no longer do.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/engine/walk_governor.h"
#include "support/row_names.h"

namespace wegnetz {
namespace {

using namespace std::chrono_literals;

// Feeds the governor one interval after another, as the walking thread would.
struct Intervals {
    WalkGovernor governor;
    WalkGovernor::Clock::time_point at{};
    ProcessUse use{std::chrono::nanoseconds(0), 0};

    Intervals(int maxWorkers, int processors) {
        governor.begin(maxWorkers, processors, {at, use, 0, 0});
    }

    // One interval: `busy` processors' worth of processor time; `listings` listings read, of
    // which `slept` put their thread to sleep; `own` sleeps of the walk's own (a worker with
    // nothing to take); `backlog` items waiting. The workers awake are those allowed.
    void run(double busy, int listings, int slept, int own, std::size_t backlog) {
        at += WalkGovernor::kInterval;
        use.cpu += std::chrono::nanoseconds(std::llround(
            busy * std::chrono::duration<double, std::nano>(WalkGovernor::kInterval).count()));
        use.sleeps += slept + own;
        for (int k = 0; k < listings; ++k) governor.countListing();
        for (int k = 0; k < own; ++k) governor.countOwnSleep();
        ASSERT_TRUE(governor.due(at));
        governor.measure({at, use, governor.allowed(), backlog});
    }
};

struct Interval {
    double busy;
    int listings, slept, own;
    std::size_t backlog;
    // Where not 0: every thread allowed is busy all the interval and lists this many, but no
    // more listings come of more threads than `threadsThatPay` (the kernel's locks).
    int perThread = 0;
    int threadsThatPay = 0;
};

constexpr Interval kProcessorBound2{2.0, 400, 0, 0, 500};
constexpr Interval kWaitingOnTheNetwork{0.05, 20, 20, 0, 500};
constexpr Interval kEveryThreadPays{0, 0, 0, 0, 5000, 300, 1000};

void run(Intervals& in, const Interval& i) {
    if (i.perThread == 0) return in.run(i.busy, i.listings, i.slept, i.own, i.backlog);
    const int threads = in.governor.allowed() + 1;
    in.run(threads, i.perThread * std::min(threads, i.threadsThatPay), 0, 0, i.backlog);
}

struct Row {
    const char* name;
    int processors;
    int maxWorkers;
    // Repeated until the end; `most` is the most workers allowed at any time, `last` at the end.
    std::vector<Interval> pattern;
    int most;
    int last;
    bool waiting;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class Governor : public ::testing::TestWithParam<Row> {};

TEST_P(Governor, AllowsWhatTheListingsWaitOn) {
    const Row& row = GetParam();
    Intervals in(row.maxWorkers, row.processors);
    int most = in.governor.allowed();
    for (int k = 0; k < 40; ++k) {
        run(in, row.pattern[static_cast<std::size_t>(k) % row.pattern.size()]);
        most = std::max(most, in.governor.allowed());
    }
    EXPECT_EQ(most, row.most);
    EXPECT_EQ(in.governor.allowed(), row.last);
    EXPECT_EQ(in.governor.waiting(), row.waiting);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, Governor,
    ::testing::Values(
        // Even where one more would list more: the walking thread and one worker fill them.
        Row{"ProcessorBoundOnTwoCoresKeepsToOneWorker", 2, 127, {kEveryThreadPays}, 1, 1, false},
        Row{"ProcessorBoundOnOneCoreKeepsToNone", 1, 127, {{1.0, 400, 0, 0, 500}}, 0, 0, false},
        // As many threads as processors, where every one adds as much as the first.
        Row{"ProcessorBoundOnManyCoresAddsWorkersWhileThatPays", 8, 127, {kEveryThreadPays}, 7, 7,
            false},
        // Tried once more after 4 intervals, 8, 16 and 32, and given back each time.
        Row{"ProcessorBoundOnManyCoresKeepsNoWorkerThatDoesNotPay", 16, 127,
            {{0, 0, 0, 0, 5000, 300, 4}}, 4, 3, false},
        Row{"ProcessorBoundOnManyCoresAddsNoneWhereTooFewItemsWait", 16, 127,
            {{0, 0, 0, 0, 20, 300, 1000}}, 2, 2, false},
        Row{"ListingsThatWaitGetEveryWorkerThereIs", 2, 127, {kWaitingOnTheNetwork}, 127, 127,
            true},
        Row{"ListingsThatWaitGetNoMoreThanTheWalkMayHave", 8, 5, {kWaitingOnTheNetwork}, 5, 5,
            true},
        // Little processor time, but the threads did not sleep: a loaded machine pushed them
        // aside, and more threads would only make it worse.
        Row{"ABusyMachineIsNoSlowDisk", 2, 127, {{0.05, 20, 0, 0, 500}}, 1, 1, false},
        Row{"TheWalksOwnSleepsAreNoWaitingListings", 2, 127, {{0.05, 20, 0, 40, 500}}, 1, 1,
            false},
        Row{"NoMoreWorkersThanThereIsToTake", 2, 127, {{0.05, 20, 20, 0, 1}}, 1, 1, true},
        // One interval of waiting between busy ones: the machine was busy elsewhere.
        Row{"OneSlowIntervalAtATimeStartsNothing", 2, 127,
            {kWaitingOnTheNetwork, kProcessorBound2}, 1, 1, false}),
    testing::RowName{});

TEST(Governor, ComesBackToOneWorkerOnTwoCoresWhenTheListingsNoLongerWait) {
    Intervals in(127, 2);
    for (int k = 0; k < 20; ++k) run(in, kWaitingOnTheNetwork);
    ASSERT_EQ(in.governor.allowed(), 127);
    ASSERT_TRUE(in.governor.waiting());
    std::vector<int> steps;
    for (int k = 0; k < 20 && in.governor.allowed() > 1; ++k) {
        run(in, kProcessorBound2);
        steps.push_back(in.governor.allowed());
    }
    EXPECT_EQ(steps, (std::vector<int>{63, 31, 15, 7, 3, 1}));
    EXPECT_FALSE(in.governor.waiting());
}

}  // namespace
}  // namespace wegnetz
