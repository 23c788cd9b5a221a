// What the walk asks of the processor: how much of it the process has used, and how many
// processors it may run on. A walk that uses far less of them than it has threads is waiting
// on a device or the network and gains from more listings at once; one that uses them all is
// held up by the processor, where more threads only contend.
#pragma once

#include <chrono>

namespace wegnetz {

struct ProcessUse {
    // The processor time of the whole process (all its threads) since it started.
    std::chrono::nanoseconds cpu{0};
    // How often its threads have gone to sleep of their own accord (to wait on a device, the
    // network or a lock), or -1 where the system does not tell. A thread that was merely
    // pushed aside by other work on a busy machine is not counted.
    long long sleeps = -1;
};

ProcessUse processUse();

// The processors this process may run on (an affinity mask such as `taskset` sets counts), at
// least 1.
int usableProcessors();

}  // namespace wegnetz
