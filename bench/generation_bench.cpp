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

namespace {

using Clock = std::chrono::steady_clock;

using wegnetz::bench::buildDeepTree;
using wegnetz::bench::buildTree;
using wegnetz::bench::floorWalk;
using wegnetz::bench::median;
using wegnetz::bench::mkdirOrDie;
using wegnetz::bench::peakKiB;
using wegnetz::bench::program;
using wegnetz::bench::runProcess;
using wegnetz::bench::self;
using wegnetz::bench::touch;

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
    runProcess({find, root, "-mindepth", "1", "-type", "d"});  // warms the cache
    const std::size_t floorCount = floorWalk(root).size();
    const int single = runGeneration(root, withThreads(1));
    const int parallel = runGeneration(root, {});
    std::printf("\n1. warm local tree: %zu directories (one thread: %d, parallel: %d)\n",
                floorCount, single, parallel);
    const auto m = race(rounds, {
                                    [&] { floorWalk(root); },
                                    [&] { runGeneration(root, withThreads(1)); },
                                    [&] { runGeneration(root, {}); },
                                    [&] {
                                        runProcess({find, root, "-mindepth", "1", "-type", "d"});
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
    runProcess({find, deep, "-mindepth", "1", "-type", "d"});
    const int n = runGeneration(deep, {});
    std::printf("\n2. deep tree: %d directories, paths up to about %zu characters\n", n,
                deep.size() + 9 + 10 * static_cast<std::size_t>(kDepth));
    const auto m = race(rounds, {
                                    [&] { runGeneration(deep, {}); },
                                    [&] { runGeneration(deep, withThreads(1)); },
                                    [&] {
                                        runProcess({find, deep, "-mindepth", "1", "-type", "d"});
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
        const auto p = race(
            shareRounds,
            {
                [&] {
                    runProcess({me, "--walk", share}, {}, env);
                },
                [&] {
                    runProcess({fd, "--hidden", "--no-ignore", "--type", "d", ".", share}, {}, env);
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
    buildTree(root, 30, 30, 33);  // 30,630 directories
    buildDeepTree(
        deep, kChains, kDepth,
        wegnetz::bench::LevelNames::Numbered);  // 4,775 directories, paths near 1,000 characters
    buildTree(share, 10, 10, 100);              // 10,110 directories
    buildTree(full, 32, 32, 33);                // more than the list holds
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
