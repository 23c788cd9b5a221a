// Processor time and the usable processors on POSIX systems.
#include <sys/resource.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif

#include "core/os/processor.h"

namespace wegnetz {

ProcessUse processUse() {
    ProcessUse u;
    rusage r{};
    // On failure the caller gets zero time and -1 sleeps.
    if (::getrusage(RUSAGE_SELF, &r) != 0) return u;
    // The microsecond sum may exceed a second: 700000 + 600000 carries over when the durations are
    // added.
    u.cpu = std::chrono::seconds(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
            std::chrono::microseconds(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
    u.sleeps = r.ru_nvcsw;
    return u;
}

int usableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails where the kernel's mask is larger than cpu_set_t; the online count below, which
    // ignores affinity, then serves.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
#endif
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace wegnetz
