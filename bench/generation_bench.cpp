// Times the list generation against references measured in the same run, and prints medians
// and ratios; asserts nothing.
//
//  1. A warm local tree of about 30,000 directories: the generation on one thread and on its
//     thread pool, against `find TREE -mindepth 1 -type d` and against the floor, a minimal
//     open + getdents64 walk in the same order (names sorted) compiled into this program.
//  2. A deep tree (paths near 1,000 characters): the generation against find.
//  3. A simulated network share, 200 µs before every listing, about 10,000 directories: the
//     thread pool against one thread; and, on a share simulated for any process (a library
//     loaded with LD_PRELOAD that delays every directory open), against fd with all its
//     threads, when fd is installed.
//  4. How much the generation adds to the peak memory of a process at the list's bound.
//
//   generation_bench [ROUNDS] [--keep]
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"
#include "core/controls/entry_list.h"
#include "core/engine/generation.h"
#include "core/os/handles_posix.h"
#include "core/os/native_system.h"
#include "support/slow_lister.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

using wegnetz::bench::buildTree;
using wegnetz::bench::median;
using wegnetz::bench::mkdirOrDie;
using wegnetz::bench::peakKiB;
using wegnetz::bench::program;
using wegnetz::bench::self;
using wegnetz::bench::touch;

// `chains` chains of `depth` directories below the root, each link of the chain with a
// sibling that holds a file; the deepest paths are about 10 * depth characters long.
void buildDeepTree(const std::string& root, int chains, int depth) {
    mkdirOrDie(root);
    char name[64];
    for (int c = 0; c < chains; ++c) {
        std::snprintf(name, sizeof name, "/Kette %02d", c);
        std::string at = root + name;
        mkdirOrDie(at);
        for (int d = 0; d < depth; ++d) {
            std::snprintf(name, sizeof name, "/Seite %03d", d);
            mkdirOrDie(at + name);
            touch(at + name + "/teil.prt.1");
            std::snprintf(name, sizeof name, "/Ebene %03d", d);
            at += name;
            mkdirOrDie(at);
        }
    }
}

// --- the floor: the least a walk in this order can do -------------------------------------------

// Appends the sorted subdirectories of `dir` as full paths. `dir` must not be an entry of `list`,
// which the appending may move: hand such an entry over as a copy.
void floorList(const std::string& dir, std::vector<std::string>& list, std::vector<char>& buf,
               std::vector<std::string>& names) {
    const wegnetz::Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return;
    names.clear();
    while (true) {
        const long n = ::syscall(SYS_getdents64, fd.get(), buf.data(), buf.size());
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const char* e = buf.data() + at;
            unsigned short reclen = 0;
            std::memcpy(&reclen, e + 16, sizeof reclen);
            const unsigned char type = static_cast<unsigned char>(e[18]);
            const char* name = e + 19;
            const bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
            if (!dots && type == DT_DIR) names.emplace_back(name);
            at += reclen;
        }
    }
    std::sort(names.begin(), names.end());
    for (const auto& n : names) list.push_back(dir + "/" + n);
}

std::size_t floorWalk(const std::string& root) {
    std::vector<std::string> list, names;
    std::vector<char> buf(std::size_t{32} * 1024);
    floorList(root, list, buf, names);
    for (std::size_t j = 0; j < list.size(); ++j) {
        const std::string dir = list[j];
        floorList(dir, list, buf, names);
    }
    return list.size();
}

// --- ours ---------------------------------------------------------------------------------------

wegnetz::WalkSettings withThreads(int threads) {
    wegnetz::WalkSettings s;
    s.threads = threads;
    return s;
}

// The generation as "2. Liste erstellen" runs it, into an empty list.
int runGeneration(const std::string& root, wegnetz::WalkSettings settings,
                  const std::shared_ptr<const wegnetz::DirectoryLister>& lister = nullptr) {
    wegnetz::NativeSystem os;
    wegnetz::EntryList list;
    wegnetz::generateList(list, root, os, lister ? lister : os.directoryLister(), settings);
    return list.ListCount();
}

// --- other programs -----------------------------------------------------------------------------

// Runs a program with its output thrown away; the extra environment comes first.
int runQuiet(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// --- timing -------------------------------------------------------------------------------------

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs every contender once per round, in turn, so that they share the machine's moods; returns
// the medians in seconds.
std::vector<double> race(int rounds, const std::vector<std::function<void()>>& contenders) {
    std::vector<std::vector<double>> t(contenders.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < contenders.size(); ++k) {
            const auto t0 = Clock::now();
            contenders[k]();
            t[k].push_back(seconds(Clock::now() - t0));
        }
    }
    std::vector<double> m;
    m.reserve(t.size());
    for (auto& v : t) m.push_back(median(v));
    return m;
}

const char* verdict(double ratio, double goal) { return ratio <= goal ? "met" : "MISSED"; }

// The deep tree's shape; its longest paths are about 10 * kDepth characters below its root.
constexpr int kChains = 25, kDepth = 95;

// --- the scenarios ------------------------------------------------------------------------------

// Child mode: a fresh process whose peak memory is measured around one generation.
int childMemory(const char* root) {
    const long before = peakKiB();
    wegnetz::NativeSystem os;
    wegnetz::EntryList list;
    wegnetz::generateList(list, root, os, os.directoryLister());
    const long after = peakKiB();
    std::size_t chars = 0;
    for (const auto& e : list.items()) chars += e.size();
    std::printf("%d %ld %zu\n", list.ListCount(), after - before,
                chars / std::max<std::size_t>(1, list.items().size()));
    return 0;
}

// 1. A warm local tree: the generation against the floor and against find.
void warmLocalTree(const std::string& root, const std::string& find, int rounds) {
    runQuiet({find, root, "-mindepth", "1", "-type", "d"});  // warms the cache
    const std::size_t floorCount = floorWalk(root);
    const int single = runGeneration(root, withThreads(1));
    const int parallel = runGeneration(root, {});
    std::printf("\n1. warm local tree: %zu directories (one thread: %d, parallel: %d)\n",
                floorCount, single, parallel);
    const auto m = race(rounds, {
                                    [&] { floorWalk(root); },
                                    [&] { runGeneration(root, withThreads(1)); },
                                    [&] { runGeneration(root, {}); },
                                    [&] {
                                        runQuiet({find, root, "-mindepth", "1", "-type", "d"});
                                    },
                                });
    std::printf("   floor (open + getdents64, sorted)  %8.1f ms\n", m[0] * 1e3);
    std::printf("   generation, one thread             %8.1f ms  %.2fx floor (goal <= 1.10: %s)\n",
                m[1] * 1e3, m[1] / m[0], verdict(m[1] / m[0], 1.10));
    std::printf("   generation, up to %3d in flight     %8.1f ms  %.2fx floor (goal <= 0.50: %s)\n",
                wegnetz::WalkSettings{}.threads, m[2] * 1e3, m[2] / m[0],
                verdict(m[2] / m[0], 0.50));
    std::printf("   find -type d                       %8.1f ms  %.2fx floor\n", m[3] * 1e3,
                m[3] / m[0]);
    std::printf("   generation / find: one thread %.2f, parallel %.2f\n", m[1] / m[3], m[2] / m[3]);
}

// 2. A deep tree: the generation against find.
void deepTree(const std::string& deep, const std::string& find, int rounds) {
    runQuiet({find, deep, "-mindepth", "1", "-type", "d"});
    const int n = runGeneration(deep, {});
    std::printf("\n2. deep tree: %d directories, paths up to about %zu characters\n", n,
                deep.size() + 9 + 10 * static_cast<std::size_t>(kDepth));
    const auto m = race(rounds, {
                                    [&] { runGeneration(deep, {}); },
                                    [&] { runGeneration(deep, withThreads(1)); },
                                    [&] {
                                        runQuiet({find, deep, "-mindepth", "1", "-type", "d"});
                                    },
                                });
    std::printf("   find -type d                       %8.1f ms\n", m[2] * 1e3);
    std::printf("   generation, up to %3d in flight     %8.1f ms  %.2fx find (goal <= 1.00: %s)\n",
                wegnetz::WalkSettings{}.threads, m[0] * 1e3, m[0] / m[2],
                verdict(m[0] / m[2], 1.0));
    std::printf("   generation, one thread             %8.1f ms  %.2fx find\n", m[1] * 1e3,
                m[1] / m[2]);
}

// 3. A simulated share: the thread pool against one thread, and against fd on a share simulated
// for any process.
void simulatedShare(const std::string& share, int rounds) {
    wegnetz::NativeSystem os;
    const auto slow = std::make_shared<wegnetz::testing::SlowLister>(
        os.directoryLister(), std::chrono::microseconds(200));
    const int n = runGeneration(share, {}, slow);
    const int shareRounds = std::max(1, std::min(rounds, 3));
    std::printf("\n3. simulated share, 200 us before every listing: %d directories\n", n);
    const auto m = race(shareRounds, {
                                         [&] { runGeneration(share, withThreads(1), slow); },
                                         [&] { runGeneration(share, {}, slow); },
                                     });
    std::printf("   generation, one thread             %8.1f ms\n", m[0] * 1e3);
    std::printf(
        "   generation, up to %3d in flight     %8.1f ms  %.3fx one thread (goal <= 0.12: "
        "%s)\n",
        wegnetz::WalkSettings{}.threads, m[1] * 1e3, m[1] / m[0], verdict(m[1] / m[0], 0.12));

    const std::string fd = program({"fdfind", "fd"});
    const std::string me = self();
    if (fd.empty()) {
        std::printf("   fd is not installed: no comparison with it\n");
    } else if (me.empty()) {
        std::printf("   the program's own path is unknown: no comparison with fd\n");
    } else {
        // Both as processes of their own on the same share: every directory open waits.
        const std::vector<std::string> env = {std::string("LD_PRELOAD=") + WEGNETZ_SHARE_DELAY};
        const auto p =
            race(shareRounds,
                 {
                     [&] {
                         runQuiet({me, "--walk", share}, env);
                     },
                     [&] {
                         runQuiet({fd, "--hidden", "--no-ignore", "--type", "d", ".", share}, env);
                     },
                 });
        std::printf("   200 us before every directory open, in the whole process:\n");
        std::printf("   fd, all threads (unordered)        %8.1f ms\n", p[1] * 1e3);
        std::printf("   generation, up to %3d in flight     %8.1f ms  %.2fx fd (goal < 1: %s)\n",
                    wegnetz::WalkSettings{}.threads, p[0] * 1e3, p[0] / p[1],
                    p[0] < p[1] ? "met" : "MISSED");
    }
}

// 4. The peak memory a generation at the list's bound adds, measured in a child process.
void memoryAtTheBound(const std::string& full) {
    const std::string me = self();
    if (me.empty()) return;
    const std::string cmd = "'" + me + "' --memory '" + full + "'";
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        int n = 0;
        long kib = 0;
        std::size_t average = 0;
        if (std::fscanf(p, "%d %ld %zu", &n, &kib, &average) == 3)
            std::printf(
                "\n4. peak memory added by generating %d entries (the bound) of %zu bytes "
                "on average: %.1f MB (goal <= 16 MB: %s)\n",
                n, average, static_cast<double>(kib) / 1024.0,
                verdict(static_cast<double>(kib) / 1024.0, 16.0));
        ::pclose(p);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--memory") return childMemory(argv[2]);
    // Child mode: one generation with the window's settings, for a share simulated around
    // the whole process.
    if (argc == 3 && std::string(argv[1]) == "--walk") {
        return runGeneration(argv[2], {}) > 0 ? 0 : 1;
    }

    int rounds = 7;
    bool keep = false;
    for (int k = 1; k < argc; ++k) {
        if (std::string(argv[k]) == "--keep")
            keep = true;
        else
            rounds = std::max(1, std::atoi(argv[k]));
    }
    char templ[] = "/tmp/wegnetz-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return 2;
    const std::string base = templ;
    const std::string root = base + "/Bibliothek Normteile";
    const std::string deep = base + "/Tiefe Bibliothek";
    const std::string share = base + "/Freigabe";
    const std::string full = base + "/Bibliothek für den Speicher";
    std::printf("building the trees in %s ...\n", base.c_str());
    buildTree(root, 30, 30, 33);           // 30,630 directories
    buildDeepTree(deep, kChains, kDepth);  // 4,775 directories, paths near 1,000 characters
    buildTree(share, 10, 10, 100);         // 10,110 directories
    buildTree(full, 32, 32, 33);           // more than the list holds
    const std::string find = program({"find"});

    warmLocalTree(root, find, rounds);
    deepTree(deep, find, rounds);
    simulatedShare(share, rounds);
    memoryAtTheBound(full);

    if (keep) {
        std::printf("trees kept in %s\n", base.c_str());
    } else {
        std::system(("rm -rf '" + base + "'").c_str());
    }
    return 0;
}
