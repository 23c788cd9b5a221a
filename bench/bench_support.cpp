/*
 * Supplies the plumbing around the measurements: it finds programs, runs a child process and reads
 * back its resource use, and walks a directory tree with bare system calls as a lower bound to
 * time against. The walk uses one list both as its result and as its work queue, so each directory
 * listed adds its subdirectories to the end, to be listed later. Failures come back as plain
 * values such as an empty string, a run that is not ok or a shorter list, so the caller has to
 * check for them.
 */
#include "bench_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/os/handles_posix.h"

namespace wegnetz::bench {

std::string program(std::initializer_list<const char*> names) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string dirs = path;
    for (const char* n : names) {
        // With "/a:/b" the first pass takes 0 to 2, the second 3 to 5, and at = 6 then passes the
        // size of 5 and ends the loop.
        for (std::size_t at = 0; at <= dirs.size();) {
            const std::size_t end = std::min(dirs.find(':', at), dirs.size());
            std::string candidate = dirs.substr(at, end - at) + "/" + n;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            at = end + 1;
        }
    }
    return {};
}

std::string self() {
    char exe[4096];
    // readlink writes no terminating null, so one byte of the buffer is held back for it.
    const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return {};
    exe[len] = 0;
    return exe;
}

namespace {

double now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Appends the sorted subdirectories of `dir` as full paths. `dir` must not be an entry of `list`,
// which the appending may move: hand such an entry over as a copy.
void floorList(const std::string& dir, std::vector<std::string>& list, std::vector<char>& buf,
               std::vector<std::string>& names) {
    const Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return;
    names.clear();
    while (true) {
        // One call returns only as many whole records as fit the buffer, so it repeats until 0
        // (end) or a negative result (error); names read before an error are still used.
        const long n = ::syscall(SYS_getdents64, fd.get(), buf.data(), buf.size());
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            // In a linux_dirent64 record the length is at byte 16, the type at 18 and the name
            // from 19 on. The length is copied out with memcpy, which needs no alignment.
            const char* e = buf.data() + at;
            unsigned short reclen = 0;
            std::memcpy(&reclen, e + 16, sizeof reclen);
            const unsigned char type = static_cast<unsigned char>(e[18]);
            const char* name = e + 19;
            const bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
            // A symbolic link has a type of its own, so links to directories are not followed and
            // cannot lead the walk in a circle.
            if (!dots && type == DT_DIR) names.emplace_back(name);
            at += reclen;
        }
    }
    std::sort(names.begin(), names.end());
    for (const auto& n : names) list.push_back(dir + "/" + n);
}

}  // namespace

ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& out,
                      const std::vector<std::string>& env) {
    std::vector<char*> args;
    // The pointers refer to the caller's strings, and the array is built before the fork so that
    // the child has no need to allocate it.
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ProcessRun r;
    const double t0 = now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // putenv runs in the child only, so the parent's environment stays as it was. It keeps the
        // pointer itself, and the strings in `env` last until the exec.
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        const int fd =
            ::open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) ::_exit(126);
        ::dup2(fd, 1);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    rusage ru{};
    // wait4 reports the usage of this one child, so figures from earlier runs do not add up in it.
    if (::wait4(pid, &status, 0, &ru) < 0) return r;
    r.wall = now() - t0;
    r.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    r.maxKiB = ru.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

std::vector<std::string> floorWalk(const std::string& root) {
    std::vector<std::string> list, names;
    std::vector<char> buf(std::size_t{32} * 1024);
    floorList(root, list, buf, names);
    // An index and a fresh size() on each pass are needed because the list grows inside the loop.
    for (std::size_t j = 0; j < list.size(); ++j) {
        const std::string dir = list[j];  // a copy: the appending may move the list
        floorList(dir, list, buf, names);
    }
    return list;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // An even count gives the upper of the two middle values: 1, 2, 3, 4 yields 3.
    return v[v.size() / 2];
}

int countLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) ++n;
    return n;
}

long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace wegnetz::bench
