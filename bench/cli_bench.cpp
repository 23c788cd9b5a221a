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

// Runs the program with its standard output in `out` (or /dev/null) and returns the seconds
// from fork to the end of the process; exits when it fails.
double timed(const std::vector<std::string>& argv, const std::string& out) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd =
            ::open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) ::_exit(126);
        ::dup2(fd, 1);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto t1 = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
        std::exit(4);
    }
    return std::chrono::duration<double>(t1 - t0).count();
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
