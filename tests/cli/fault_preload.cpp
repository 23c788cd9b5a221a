// Loaded into wegnetz-lst with LD_PRELOAD by the comparison tests, it makes the faults of a
// real library share happen on demand, also for root (whom chmod does not stop):
//   WEGNETZ_FAULT_VANISH=a/b    every open of a directory named a or b (its last component)
//                               fails with ENOENT, from the first open on: gone mid-walk
//   WEGNETZ_FAULT_DENY=c        ... fails with EACCES: a folder nobody may read
//   WEGNETZ_FAULT_BUSY=e        the first open of a directory named e fails with EMFILE, as
//                               when another thread holds the last descriptor for a moment
//   WEGNETZ_FAULT_NOFILE=N      soft and hard RLIMIT_NOFILE are N before main() runs
//   WEGNETZ_FAULT_NEW_FAIL_AT=K the K-th operator new from main() on throws std::bad_alloc
//                               (once; what the runtime allocates before main is not counted)
//   WEGNETZ_FAULT_NEW_COUNT=F   at exit, the number of those operator new calls is written to F
//   WEGNETZ_FAULT_CHANGE_ON=d   at the first open of a folder named d, the file
//   WEGNETZ_FAULT_CHANGE_FILE=F gets a line appended: a second writer during the walk
//   WEGNETZ_FAULT_NOSPACE=N     a disk with N bytes free: a pwrite that would grow a file past
//                               what is left writes what fits, then fails with ENOSPC, and so
//                               does a fallocate asking for more than is left
//   WEGNETZ_FAULT_NO_FALLOCATE=1 fallocate is not supported (EOPNOTSUPP), as on many shares
// Names are separated by '/', which no name can hold.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

template <class F>
F next(const char* name) {
    void* p = ::dlsym(RTLD_NEXT, name);
    F f = nullptr;
    static_assert(sizeof f == sizeof p);
    std::memcpy(&f, &p, sizeof f);
    return f;
}

// The index of the name among the '/'-separated names in the variable that the last
// component of `path` is, or -1.
int indexNamed(const char* variable, const char* path) {
    const char* list = std::getenv(variable);
    if (!list || !*list || !path) return -1;
    std::size_t end = std::strlen(path);
    while (end > 1 && path[end - 1] == '/') --end;
    std::size_t begin = end;
    while (begin > 0 && path[begin - 1] != '/') --begin;
    const std::size_t length = end - begin;
    int index = 0;
    for (const char* item = list;; ++index) {
        const char* stop = std::strchr(item, '/');
        const std::size_t n = stop ? static_cast<std::size_t>(stop - item) : std::strlen(item);
        if (n == length && n > 0 && std::memcmp(item, path + begin, n) == 0) return index;
        if (!stop) return -1;
        item = stop + 1;
    }
}

bool named(const char* variable, const char* path) { return indexNamed(variable, path) >= 0; }

// Each busy name fails once.
std::atomic<bool> busyDone[64];

std::atomic<bool> changed{false};

void changeOnce(const char* path) {
    if (!named("WEGNETZ_FAULT_CHANGE_ON", path) || changed.exchange(true)) return;
    const char* file = std::getenv("WEGNETZ_FAULT_CHANGE_FILE");
    if (!file) return;
    static const auto realOpen = next<int (*)(const char*, int, ...)>("open");
    const int fd = realOpen(file, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) return;
    static const char kLine[] = "D:\\fremd\r\n";
    [[maybe_unused]] const auto n = ::write(fd, kLine, sizeof kLine - 1);
    ::close(fd);
}

// The error an open of `path` is to fail with, or 0.
int faultFor(const char* path, int flags) {
    if (flags & O_CREAT) return 0;
    changeOnce(path);
    if (const int i = indexNamed("WEGNETZ_FAULT_BUSY", path);
        i >= 0 && i < 64 && !busyDone[i].exchange(true))
        return EMFILE;
    if (named("WEGNETZ_FAULT_VANISH", path)) return ENOENT;
    if (named("WEGNETZ_FAULT_DENY", path)) return EACCES;
    return 0;
}

// What the disk has left, or -1 for no limit.
std::atomic<long long> spaceLeft{-1};
bool noFallocate = false;

// How many of `size` bytes at `at` in the file `fd` may be written before the disk is full:
// bytes over what the file holds take space, bytes within it do not.
std::size_t writable(int fd, std::size_t size, off_t at) {
    if (spaceLeft.load() < 0) return size;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return size;
    const long long end = static_cast<long long>(at) + static_cast<long long>(size);
    const long long grows = end > st.st_size ? end - std::max<long long>(st.st_size, at) : 0;
    const long long left = spaceLeft.load();
    if (grows <= left) {
        spaceLeft -= grows;
        return size;
    }
    spaceLeft = 0;
    return size - static_cast<std::size_t>(grows - left);
}

std::atomic<long> news{0};
long failAt = 0;
std::atomic<bool> inMain{false};

struct Setup {
    Setup() {
        if (const char* n = std::getenv("WEGNETZ_FAULT_NOFILE")) {
            const rlimit r{static_cast<rlim_t>(std::atol(n)), static_cast<rlim_t>(std::atol(n))};
            ::setrlimit(RLIMIT_NOFILE, &r);
        }
        if (const char* k = std::getenv("WEGNETZ_FAULT_NEW_FAIL_AT")) failAt = std::atol(k);
        if (const char* n = std::getenv("WEGNETZ_FAULT_NOSPACE")) spaceLeft = std::atoll(n);
        noFallocate = std::getenv("WEGNETZ_FAULT_NO_FALLOCATE") != nullptr;
    }
    ~Setup() {
        if (const char* f = std::getenv("WEGNETZ_FAULT_NEW_COUNT"))
            if (FILE* out = std::fopen(f, "w")) {
                std::fprintf(out, "%ld\n", news.load());
                std::fclose(out);
            }
    }
} setup;

void* allocate(std::size_t size) {
    if (inMain.load(std::memory_order_relaxed)) {
        const long n = news.fetch_add(1, std::memory_order_relaxed) + 1;
        if (n == failAt) throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

mode_t modeOf(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
}

#define WEGNETZ_MODE_ARGUMENT(flags, mode) \
    mode_t mode = 0;                       \
    do {                                   \
        va_list ap;                        \
        va_start(ap, flags);               \
        (mode) = modeOf(flags, ap);        \
        va_end(ap);                        \
    } while (false)

using OpenAt = int (*)(int, const char*, int, ...);
using Open = int (*)(const char*, int, ...);

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using Main = int (*)(int, char**, char**);
Main realMain = nullptr;

int countedMain(int argc, char** argv, char** env) {
    inMain = true;
    return realMain(argc, argv, env);
}

extern "C" {

// The C library's start calls main() through here, so that allocations are counted from it on.
int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtldFini)(), void* stackEnd) {
    using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
    static const auto real = next<Start>("__libc_start_main");
    realMain = main;
    return real(countedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

DIR* opendir(const char* name) {
    static const auto real = next<DIR* (*)(const char*)>("opendir");
    if (const int e = faultFor(name, 0)) {
        errno = e;
        return nullptr;
    }
    return real(name);
}

#define WEGNETZ_OPEN_AT(fn)                             \
    int fn(int dir, const char* path, int flags, ...) { \
        static const auto real = next<OpenAt>(#fn);     \
        WEGNETZ_MODE_ARGUMENT(flags, mode);             \
        if (const int e = faultFor(path, flags)) {      \
            errno = e;                                  \
            return -1;                                  \
        }                                               \
        return real(dir, path, flags, mode);            \
    }
#define WEGNETZ_OPEN(fn)                           \
    int fn(const char* path, int flags, ...) {     \
        static const auto real = next<Open>(#fn);  \
        WEGNETZ_MODE_ARGUMENT(flags, mode);        \
        if (const int e = faultFor(path, flags)) { \
            errno = e;                             \
            return -1;                             \
        }                                          \
        return real(path, flags, mode);            \
    }

WEGNETZ_OPEN_AT(openat)
WEGNETZ_OPEN_AT(openat64)
WEGNETZ_OPEN(open)
WEGNETZ_OPEN(open64)

#define WEGNETZ_PWRITE(fn)                                                                     \
    ssize_t fn(int fd, const void* data, std::size_t size, off_t at) {                         \
        static const auto real = next<ssize_t (*)(int, const void*, std::size_t, off_t)>(#fn); \
        const std::size_t n = writable(fd, size, at);                                          \
        if (n == 0 && size > 0) {                                                              \
            errno = ENOSPC;                                                                    \
            return -1;                                                                         \
        }                                                                                      \
        return real(fd, data, n, at);                                                          \
    }
#define WEGNETZ_FALLOCATE(fn)                                                \
    int fn(int fd, int mode, off_t at, off_t size) {                         \
        static const auto real = next<int (*)(int, int, off_t, off_t)>(#fn); \
        if (noFallocate) {                                                   \
            errno = EOPNOTSUPP;                                              \
            return -1;                                                       \
        }                                                                    \
        struct stat st {};                                                   \
        const long long left = spaceLeft.load();                             \
        if (left >= 0 && ::fstat(fd, &st) == 0 &&                            \
            static_cast<long long>(at) + size - st.st_size > left) {         \
            errno = ENOSPC;                                                  \
            return -1;                                                       \
        }                                                                    \
        return real(fd, mode, at, size);                                     \
    }

WEGNETZ_PWRITE(pwrite)
WEGNETZ_PWRITE(pwrite64)
WEGNETZ_FALLOCATE(fallocate)
WEGNETZ_FALLOCATE(fallocate64)
}
