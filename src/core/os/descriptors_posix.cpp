// The descriptors left on POSIX systems: RLIMIT_NOFILE less the descriptors open.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/os/descriptors.h"

namespace wegnetz {

namespace {

// The soft limit is raised to the hard one, but not past this: a walk at its widest holds a
// few hundred, and children of the program inherit the limit (a program that still uses
// select() breaks on a descriptor above 1023 only if it opens that many itself).
constexpr rlim_t kWanted = 4096;
// Past this many the count of those open stops: so many left is plenty for any walk.
constexpr long kCountedAtMost = 65536;

rlim_t raisedLimit() {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return RLIM_INFINITY;
    if (r.rlim_cur != RLIM_INFINITY && r.rlim_cur < kWanted &&
        (r.rlim_max == RLIM_INFINITY || r.rlim_cur < r.rlim_max)) {
        rlimit raised = r;
        raised.rlim_cur = r.rlim_max == RLIM_INFINITY ? kWanted : std::min(r.rlim_max, kWanted);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) return raised.rlim_cur;
    }
    return r.rlim_cur;
}

// Descriptors open, counted below `limit`: on Linux from /proc/self/fd (the count less the one
// that reads it), elsewhere, or when that cannot be opened (no descriptor left for it), by one
// poll() over every number, which marks the numbers not open as POLLNVAL.
long openDescriptors(long limit) {
#ifdef __linux__
    if (DIR* d = ::opendir("/proc/self/fd")) {
        long n = 0;
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
        return n > 0 ? n - 1 : 0;
    }
#endif
    std::vector<pollfd> all(static_cast<std::size_t>(limit));
    for (std::size_t k = 0; k < all.size(); ++k) all[k].fd = static_cast<int>(k);
    if (::poll(all.data(), all.size(), 0) < 0) return limit;
    return std::count_if(all.begin(), all.end(),
                         [](const pollfd& p) { return (p.revents & POLLNVAL) == 0; });
}

}  // namespace

int descriptorsLeft() {
    static const rlim_t limit = raisedLimit();
    rlimit now{};
    // The limit may have been changed since (by the program itself, say): the one in force.
    const rlim_t cur = ::getrlimit(RLIMIT_NOFILE, &now) == 0 ? now.rlim_cur : limit;
    if (cur == RLIM_INFINITY || cur > static_cast<rlim_t>(kCountedAtMost))
        return static_cast<int>(kCountedAtMost);
    const long l = static_cast<long>(cur);
    return static_cast<int>(std::max(0L, l - openDescriptors(l)));
}

}  // namespace wegnetz
