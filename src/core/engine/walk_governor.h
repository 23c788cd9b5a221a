// How many workers list beside the walking thread: the walk's governor.
//
// What the listings wait on decides it. While the process uses far less processor time than it
// has threads listing, and its threads go to sleep about as often as they list, the listings
// wait on a device or the network: more of them at once shorten the walk, and the governor
// doubles the workers allowed, up to the most the walk may have. While the processors are the
// limit, more threads only contend for them and for the kernel's table of open files (every
// openat and close of every thread takes its lock): the governor keeps to a few beside the
// walking thread, on two processors one, and from there tries one more at a time where
// processors are left over: kept when the walk then lists at least a tenth more in the same
// time, given back when it does not (a big tree on many processors gains from several, as the
// kernel's locks allow; a deep and narrow one gives none of them enough to do).
//
// Measured by the walking thread every few milliseconds (due, measure) from the processor time
// of the whole process and how often its threads went to sleep of their own accord. A listing
// that waits sleeps; one that a busy machine pushes aside does not, so that a loaded machine is
// not taken for a slow disk. The walk's own sleeps (a worker with nothing to take, the walking
// thread waiting for a listing, a pause for a descriptor) are counted apart (countOwnSleep) and
// left out.
//
// Threads: measure() runs on the walking thread only, and so do the fields it keeps. allowed()
// and waiting() are read by every thread as hints (a worker that sees an old figure lists one
// item more or sleeps one turn early), and the counters are counts and nothing else: relaxed
// order is enough for all of them, no data is published through them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

#include "core/os/processor.h"

namespace wegnetz {

class WalkGovernor {
  public:
    using Clock = std::chrono::steady_clock;

    // What the walking thread sees at a measurement.
    struct Reading {
        Clock::time_point at;
        ProcessUse use;
        // Workers awake (ListingQueue::awake).
        int awake = 0;
        // Items handed out that nobody has claimed (ListingQueue::backlog).
        std::size_t backlog = 0;
    };

    // Before the first listing: at most `maxWorkers` workers beside the walking thread, on
    // `processors` processors; `first` is the reading the first interval starts from.
    void begin(int maxWorkers, int processors, const Reading& first);

    // Whether an interval has passed since the last measurement.
    bool due(Clock::time_point now) const { return now - measuredAt_ >= kInterval; }
    // Weighs the interval since the last measurement and sets allowed() and waiting().
    void measure(const Reading& now);

    // How many workers may list now beside the walking thread.
    int allowed() const { return allowed_.load(std::memory_order_relaxed); }
    // True while the listings wait on a device: workers are woken for every item waiting, and
    // the walking thread sleeps rather than lists ahead while it waits for one.
    bool waiting() const { return waiting_.load(std::memory_order_relaxed); }

    // Any thread: one listing read; one sleep of the walk's own, which is no listing waiting.
    void countListing() { listed_.fetch_add(1, std::memory_order_relaxed); }
    void countOwnSleep() { ownSleeps_.fetch_add(1, std::memory_order_relaxed); }

    static constexpr std::chrono::milliseconds kInterval{2};

  private:
    // While the processors are the limit: one worker more, kept if it pays.
    void climb(double rate, bool processorBound, int running, std::size_t backlog);

    // What one worker more must add to the listings of an interval to be kept.
    static constexpr double kGain = 1.1;
    // Intervals without a try after one in vain: the first time, and at most.
    static constexpr int kFirstBackOff = 4;
    static constexpr int kLongestBackOff = 64;

    int maxWorkers_ = 0;
    int processors_ = 1;
    // The workers the processor work needs: what the governor comes back to.
    int fewWorkers_ = 0;
    std::atomic<int> allowed_{0};
    std::atomic<bool> waiting_{false};

    // Where the interval began.
    Clock::time_point measuredAt_{};
    std::chrono::nanoseconds cpuAt_{0};
    long long sleepsAt_ = 0;
    long long listedAt_ = 0;
    long long ownSleepsAt_ = 0;
    int awakeAt_ = 0;
    // The last interval looked like waiting too (two in a row before the first step).
    bool waitedBefore_ = false;
    // One worker more is being tried; the listings a second before it.
    bool probing_ = false;
    double rateBefore_ = 0;
    // Intervals to go before the next try, and how many after the next try in vain.
    int holdOff_ = 0;
    int backOff_ = kFirstBackOff;

    std::atomic<long long> listed_{0};
    std::atomic<long long> ownSleeps_{0};
};

}  // namespace wegnetz
