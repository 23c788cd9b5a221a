// Times the whole wegnetz-lst process over a tree of about 30,000 directories (start, walk,
// convert, write the file, exit) against `find TREE -mindepth 1 -type d > FILE` in the same run.
// Prints medians and ratios; asserts nothing.
//
//   cli_bench [ROUNDS]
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
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    char templ[] = "/tmp/wegnetz-cli-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return 2;
    const std::string base = templ;
    const std::string root = base + "/Bibliothek Normteile";
    std::printf("building the tree in %s ...\n", base.c_str());
    buildTree(root, 30, 30, 33);  // 30,630 directories

    const std::string program = WEGNETZ_LST;
    const std::string lst = base + "/wegnetz.lst";
    const std::string found = base + "/find.txt";
    const std::vector<std::string> plain{program, root, "-o", lst};
    const std::vector<std::string> onlyWith{program, "--only-with", "*.prt*", root, "-o", lst};
    const std::vector<std::string> find{"find", root, "-mindepth", "1", "-type", "d"};

    // Warm the cache, and check that both see the same directories.
    timed(find, found);
    timed(plain, "");
    std::printf("directories: find %d, wegnetz-lst %d\n", countLines(found), countLines(lst));

    std::vector<double> tPlain, tOnly, tFind;
    for (int r = 0; r < rounds; ++r) {
        tPlain.push_back(timed(plain, ""));
        tFind.push_back(timed(find, found));
        tOnly.push_back(timed(onlyWith, ""));
    }
    const double p = median(tPlain), f = median(tFind), o = median(tOnly);
    std::printf("wegnetz-lst TREE -o FILE (median of %d):     %.1f ms\n", rounds, p * 1e3);
    std::printf("find TREE -mindepth 1 -type d > FILE:       %.1f ms\n", f * 1e3);
    std::printf("ratio wegnetz-lst/find:                     %.2f (goal: at most 1.00)\n", p / f);
    std::printf("wegnetz-lst --only-with \"*.prt*\" (median):  %.1f ms, ratio to find %.2f\n",
                o * 1e3, o / f);
    std::system(("rm -rf '" + base + "'").c_str());
    return 0;
}
