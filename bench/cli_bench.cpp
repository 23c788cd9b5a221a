// Times the whole wegnetz-lst process over a tree of about 30,000 directories (start, walk,
// convert, write the file, exit) against `find TREE -mindepth 1 -type d > FILE` in the same run.
// Prints medians and ratios; asserts nothing.
//
//   cli_bench [ROUNDS] [--on TREE] [--program WEGNETZ_LST] [--no-find]
//
// With --on it times an existing tree instead (a network share, say), leaves it alone and runs
// find only once (one find on a slow share takes minutes); --program times another build of
// wegnetz-lst (an older one, to compare); --no-find leaves find out.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"

namespace {

using Clock = std::chrono::steady_clock;
using wegnetz::bench::countLines;
using wegnetz::bench::median;

using wegnetz::bench::buildTree;
using wegnetz::bench::mkdirOrDie;
using wegnetz::bench::touch;

// The seconds from the start of the program (standard output in `out`, or /dev/null) to its
// end; ends the benchmark when it fails.
double timed(const std::vector<std::string>& argv, const std::string& out) {
    const wegnetz::bench::ProcessRun run = wegnetz::bench::runProcess(argv, out);
    if (!run.ok) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(4);
    }
    return run.wall;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    std::string on;
    std::string program = WEGNETZ_LST;
    bool withFind = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--on" && i + 1 < argc)
            on = argv[++i];
        else if (arg == "--program" && i + 1 < argc)
            program = argv[++i];
        else if (arg == "--no-find")
            withFind = false;
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    char templ[] = "/tmp/wegnetz-cli-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return 2;
    const std::string base = templ;
    std::string root = on;
    if (on.empty()) {
        root = base + "/Bibliothek Normteile";
        std::printf("building the tree in %s ...\n", base.c_str());
        buildTree(root, 30, 30, 33);  // 30,630 directories
    }

    const std::string lst = base + "/wegnetz.lst";
    const std::string found = base + "/find.txt";
    const std::vector<std::string> plain{program, root, "-o", lst};
    const std::vector<std::string> onlyWith{program, "--only-with", "*.prt*", root, "-o", lst};
    const std::vector<std::string> find{"find", root, "-mindepth", "1", "-type", "d"};

    // Warm the cache, and check that both see the same directories.
    std::vector<double> tPlain, tOnly, tFind;
    timed(plain, "");
    if (withFind) {
        const double once = timed(find, found);
        if (!on.empty()) tFind.push_back(once);
        std::printf("directories: find %d, wegnetz-lst %d\n", countLines(found), countLines(lst));
    } else {
        std::printf("directories: wegnetz-lst %d\n", countLines(lst));
    }

    for (int r = 0; r < rounds; ++r) {
        tPlain.push_back(timed(plain, ""));
        if (withFind && on.empty()) tFind.push_back(timed(find, found));
        tOnly.push_back(timed(onlyWith, ""));
    }
    const double p = median(tPlain), o = median(tOnly);
    std::printf("wegnetz-lst TREE -o FILE (median of %d):     %.1f ms\n", rounds, p * 1e3);
    if (withFind) {
        const double f = median(tFind);
        std::printf("find TREE -mindepth 1 -type d > FILE:       %.1f ms%s\n", f * 1e3,
                    on.empty() ? "" : " (one round)");
        std::printf("ratio wegnetz-lst/find:                     %.2f (goal: at most 1.00)\n",
                    p / f);
        std::printf("wegnetz-lst --only-with \"*.prt*\" / find:    %.2f\n", o / f);
    }
    std::printf("wegnetz-lst --only-with \"*.prt*\" (median):  %.1f ms, %.2f x the plain run"
                " (goal: at most 1.10)\n",
                o * 1e3, o / p);
    std::system(("rm -rf '" + base + "'").c_str());
    return 0;
}
