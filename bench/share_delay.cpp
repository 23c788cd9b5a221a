// Loaded with LD_PRELOAD, makes every directory opened by the process wait as on a network
// share: one round trip (WEGNETZ_SHARE_DELAY_US, 200 µs unless set) before each opendir and
// each open of a directory. So any finder, ours or another, runs on the same simulated share.
// With WEGNETZ_SHARE_REPORT set it prints at exit how many round trips the process waited.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long delayNs() {
    static const long ns = [] {
        const char* v = std::getenv("WEGNETZ_SHARE_DELAY_US");
        return v ? std::atol(v) * 1000 : 200000L;
    }();
    return ns;
}

std::atomic<long> waits{0};

void roundTrip() {
    waits.fetch_add(1, std::memory_order_relaxed);
    timespec t{0, delayNs()};
    while (::nanosleep(&t, &t) == -1 && errno == EINTR) {
    }
}

struct Report {
    ~Report() {
        if (std::getenv("WEGNETZ_SHARE_REPORT"))
            std::fprintf(stderr, "share-waits %ld\n", waits.load());
    }
} report;

template <class F>
F next(const char* name) {
    void* p = ::dlsym(RTLD_NEXT, name);
    F f = nullptr;
    static_assert(sizeof f == sizeof p);
    std::memcpy(&f, &p, sizeof f);
    return f;
}

mode_t modeOf(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
}

// The open calls take a mode after the flags only when they may create a file.
#define WEGNETZ_MODE_ARGUMENT(flags, mode)  \
    mode_t mode = 0;                        \
    do {                                    \
        va_list ap;                         \
        va_start(ap, flags);                \
        (mode) = modeOf(flags, ap);         \
        va_end(ap);                         \
    } while (false)

void waitIfDirectory(int flags) {
    if (flags & O_DIRECTORY) roundTrip();
}

using OpenAt = int (*)(int, const char*, int, ...);
using Open = int (*)(const char*, int, ...);

}  // namespace

extern "C" {

DIR* opendir(const char* name) {
    static const auto real = next<DIR* (*)(const char*)>("opendir");
    roundTrip();
    return real(name);
}

int openat(int dir, const char* path, int flags, ...) {
    static const auto real = next<OpenAt>("openat");
    WEGNETZ_MODE_ARGUMENT(flags, mode);
    waitIfDirectory(flags);
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    static const auto real = next<OpenAt>("openat64");
    WEGNETZ_MODE_ARGUMENT(flags, mode);
    waitIfDirectory(flags);
    return real(dir, path, flags, mode);
}

int open(const char* path, int flags, ...) {
    static const auto real = next<Open>("open");
    WEGNETZ_MODE_ARGUMENT(flags, mode);
    waitIfDirectory(flags);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static const auto real = next<Open>("open64");
    WEGNETZ_MODE_ARGUMENT(flags, mode);
    waitIfDirectory(flags);
    return real(path, flags, mode);
}
}
