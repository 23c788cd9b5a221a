// Times what users run, the whole `wegnetz-lst START -o FILE` process (the path checks, the
// walk, the code page and the safe save), beside bfs, fd -u, find and the floor (one thread:
// open, getdents64, sorted children), and the engine's bare walk in a process of its own, so
// that both figures stand side by side and each is named. Medians of alternating rounds; the
// ratios are measured in the same run; asserts nothing.
//
//   wide     30,630 directories, all cores and two (taskset -c 0,1)
//   deep     10 chains of 400 levels, 8,010 directories, all cores and two
//   big      303,030 directories, all cores and two; the peak memory matters most here
//   latency  0.2 ms before every openat and getdents64 (strace), 10,110 directories
//   cold     30,630 directories, the page cache dropped before every run, two cores (needs root)
//
//   process_bench [ROUNDS] [--lst PROGRAM] [--before PROGRAM] [SECTION...]   (no section: all)
//
// --lst times another build of wegnetz-lst; --before times one more build beside this one (an
// older one), so that before and after are measured in the same run.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"
#include "core/engine/generation.h"
#include "core/os/native_system.h"
#include "core/os/processor.h"

namespace {

using wegnetz::bench::buildBareTree;
using wegnetz::bench::countLines;
using wegnetz::bench::median;
using wegnetz::bench::mkdirOrDie;
using wegnetz::bench::ProcessRun;
using wegnetz::bench::program;
using wegnetz::bench::runProcess;

// The engine's walk alone, its list printed: no path checks, no code page, no save.
int bareWalk(const std::string& root) {
    wegnetz::NativeSystem os;
    wegnetz::WalkSettings settings;
    settings.maxEntries = 10'000'000;
    wegnetz::ListWalk walk(os, os.directoryLister(), {}, root, settings);
    walk.run();
    std::vector<std::string> list;
    walk.appendTo(list);
    static char buf[1 << 16];
    std::setvbuf(stdout, buf, _IOFBF, sizeof buf);
    for (const auto& e : list) {
        std::fwrite(e.data(), 1, e.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

struct Tool {
    std::string name;
    // The command for a start; the list goes to `out` (a file of the tool's own or stdout).
    std::function<std::vector<std::string>(const std::string& start, const std::string& out)> argv;
    // True when the tool writes `out` itself (its standard output then goes nowhere).
    bool writesItself = false;
};

struct Timed {
    std::string name;
    double wall = 0, cpu = 0;
    long maxKiB = 0;
};

std::vector<std::string> withPrefix(const std::vector<std::string>& prefix,
                                    std::vector<std::string> argv) {
    argv.insert(argv.begin(), prefix.begin(), prefix.end());
    return argv;
}

ProcessRun runTool(const Tool& t, const std::string& start, const std::string& out,
                   const std::vector<std::string>& prefix) {
    const auto argv = withPrefix(prefix, t.argv(start, out));
    return t.writesItself ? runProcess(argv) : runProcess(argv, out);
}

// One checking run each (line counts), then every tool once per round, in turn.
// `beforeEach` runs before every timed run (the cold section drops the cache there).
std::vector<Timed> race(int rounds, const std::vector<Tool>& tools, const std::string& start,
                        const std::string& tmp, const std::vector<std::string>& prefix = {},
                        const std::function<void()>& beforeEach = {}) {
    const std::string out = tmp + "/out.lst";
    std::string line = "   lines:";
    for (const Tool& t : tools) {
        const ProcessRun run = runTool(t, start, out, prefix);
        line += " " + t.name + " " + (run.ok ? std::to_string(countLines(out)) : "FAILED") + ";";
    }
    std::printf("%s\n", line.c_str());
    std::vector<std::vector<double>> wall(tools.size()), cpu(tools.size());
    std::vector<long> peak(tools.size(), 0);
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < tools.size(); ++k) {
            if (beforeEach) beforeEach();
            const ProcessRun run = runTool(tools[k], start, out, prefix);
            if (!run.ok) std::printf("   (%s failed in round %d)\n", tools[k].name.c_str(), r + 1);
            wall[k].push_back(run.wall);
            cpu[k].push_back(run.cpu);
            peak[k] = std::max(peak[k], run.maxKiB);
        }
    std::vector<Timed> m;
    for (std::size_t k = 0; k < tools.size(); ++k)
        m.push_back({tools[k].name, median(wall[k]), median(cpu[k]), peak[k]});
    return m;
}

// Writes what is dirty and drops the page cache, the dentries and the inodes: the next run reads
// the disk. False where this process may not (not root, or a container that forbids it).
bool dropCaches() {
    ::sync();
    std::FILE* f = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (f == nullptr) return false;
    const bool ok = std::fputs("3\n", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

const Timed* named(const std::vector<Timed>& t, const std::string& name) {
    for (const auto& x : t)
        if (x.name == name) return &x;
    return nullptr;
}

// Every tool's figures, then the process's and the bare walk's ratios against each other tool.
void printTable(const std::vector<Timed>& t) {
    std::printf("   %-28s %9s %9s %9s\n", "", "wall ms", "cpu ms", "peak MB");
    for (const auto& x : t)
        std::printf("   %-28s %9.1f %9.1f %9.1f\n", x.name.c_str(), x.wall * 1e3, x.cpu * 1e3,
                    static_cast<double>(x.maxKiB) / 1024.0);
    for (const char* ours : {"wegnetz-lst (process)", "bare walk (engine)"}) {
        const Timed* o = named(t, ours);
        if (!o) continue;
        std::printf("   %s against:", ours);
        for (const auto& x : t) {
            if (&x == o || x.name == "wegnetz-lst (process)" || x.name == "bare walk (engine)")
                continue;
            std::printf("  %s %.2fx wall %.2fx cpu %.2fx mem;", x.name.c_str(), o->wall / x.wall,
                        x.cpu > 0 ? o->cpu / x.cpu : 0.0,
                        x.maxKiB > 0 ? static_cast<double>(o->maxKiB) / x.maxKiB : 0.0);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--walk") return bareWalk(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--floor") {
        static char buf[1 << 16];
        std::setvbuf(stdout, buf, _IOFBF, sizeof buf);
        for (const auto& e : wegnetz::bench::floorWalk(argv[2])) {
            std::fwrite(e.data(), 1, e.size(), stdout);
            std::fputc('\n', stdout);
        }
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = 5;
    std::string lst = WEGNETZ_LST, before;
    std::set<std::string> sections;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--lst" && k + 1 < argc)
            lst = argv[++k];
        else if (a == "--before" && k + 1 < argc)
            before = argv[++k];
        else if (std::isdigit(static_cast<unsigned char>(a[0])))
            rounds = std::max(1, std::atoi(a.c_str()));
        else
            sections.insert(a);
    }
    auto wanted = [&](const char* s) { return sections.empty() || sections.count(s) > 0; };
    const std::string me = wegnetz::bench::self();
    const std::string bfs = program({"bfs"}), fd = program({"fdfind", "fd"}),
                      find = program({"find"}), taskset = program({"taskset"}),
                      strace = program({"strace"});
    if (bfs.empty()) std::printf("bfs is not installed (package bfs): left out\n");
    if (fd.empty()) std::printf("fd is not installed (package fd-find): left out\n");

    std::vector<Tool> tools;
    tools.push_back({"wegnetz-lst (process)",
                     [lst](const std::string& d, const std::string& out) {
                         return std::vector<std::string>{lst, "--max-entries", "10000000", d, "-o",
                                                         out};
                     },
                     true});
    if (!before.empty())
        tools.push_back({"wegnetz-lst (before)",
                         [before](const std::string& d, const std::string& out) {
                             return std::vector<std::string>{
                                 before, "--max-entries", "10000000", d, "-o", out};
                         },
                         true});
    tools.push_back({"bare walk (engine)", [me](const std::string& d, const std::string&) {
                         return std::vector<std::string>{me, "--walk", d};
                     }});
    tools.push_back({"floor", [me](const std::string& d, const std::string&) {
                         return std::vector<std::string>{me, "--floor", d};
                     }});
    if (!bfs.empty())
        tools.push_back({"bfs", [bfs](const std::string& d, const std::string&) {
                             return std::vector<std::string>{bfs, d,       "-mindepth",
                                                             "1", "-type", "d"};
                         }});
    if (!fd.empty())
        tools.push_back({"fd -u", [fd](const std::string& d, const std::string&) {
                             return std::vector<std::string>{fd, "-u", "--type", "d", ".", d};
                         }});
    if (!find.empty())
        tools.push_back({"find", [find](const std::string& d, const std::string&) {
                             return std::vector<std::string>{find, d,       "-mindepth",
                                                             "1",  "-type", "d"};
                         }});

    char templ[] = "/tmp/wegnetz-process-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return 2;
    const std::string base = templ;
    if (!before.empty()) std::printf("before: %s\n", before.c_str());
    std::printf("program %s\nbuilding the trees in %s ...\n", lst.c_str(), base.c_str());
    struct Tree {
        const char* section;
        const char* what;
        std::string root;
    };
    std::vector<Tree> trees;
    if (wanted("wide")) {
        trees.push_back({"wide", "30,630 directories", base + "/Bibliothek Normteile"});
        wegnetz::bench::buildTree(trees.back().root, 30, 30, 33);
    }
    if (wanted("deep")) {
        trees.push_back(
            {"deep", "10 chains of 400 levels, 8,010 directories", base + "/Tiefe Bibliothek"});
        wegnetz::bench::buildDeepTree(trees.back().root, 10, 400,
                                      wegnetz::bench::LevelNames::Plain);
    }
    if (wanted("big")) {
        trees.push_back({"big", "303,030 directories", base + "/Große Bibliothek"});
        buildBareTree(trees.back().root, 30, 100, 100);
    }
    std::printf("%d rounds, medians; peak memory: the largest of the rounds (ru_maxrss)\n", rounds);
    for (const Tree& t : trees) {
        runProcess({find, t.root});  // warms the cache
        std::printf("\n%s, warm, all %d cores\n", t.what, wegnetz::usableProcessors());
        printTable(race(rounds, tools, t.root, base));
        if (!taskset.empty()) {
            std::printf("%s, warm, two cores (taskset -c 0,1)\n", t.what);
            printTable(race(rounds, tools, t.root, base, {taskset, "-c", "0,1"}));
        }
    }
    if (wanted("latency")) {
        if (strace.empty()) {
            std::printf("\nstrace is not installed: no run with delayed calls\n");
        } else {
            const std::string share = base + "/Freigabe";
            wegnetz::bench::buildTree(share, 10, 10, 100);  // 10,110 directories
            std::printf(
                "\n0.2 ms before every openat and getdents64 (strace), 10,110 "
                "directories, all cores\n");
            std::vector<Tool> some;
            for (const Tool& t : tools)
                if (t.name != "find" && t.name != "floor") some.push_back(t);
            printTable(race(
                std::min(rounds, 3), some, share, base,
                {strace, "-f", "--seccomp-bpf", "-qq", "-o", "/dev/null", "-e",
                 "trace=openat,getdents64", "-e", "inject=openat,getdents64:delay_enter=200"}));
        }
    }
    if (wanted("cold")) {
        if (!dropCaches()) {
            std::printf("\nthe page cache cannot be dropped here (root only): no cold run\n");
        } else {
            const std::string cold = base + "/Kalte Bibliothek";
            wegnetz::bench::buildTree(cold, 30, 30, 33);
            std::printf("\n30,630 directories, cold (cache dropped before every run), %s\n",
                        taskset.empty() ? "all cores" : "two cores (taskset -c 0,1)");
            std::vector<std::string> two;
            if (!taskset.empty()) two = {taskset, "-c", "0,1"};
            printTable(race(std::min(rounds, 3), tools, cold, base, two, [] { dropCaches(); }));
        }
    }
    std::system(("rm -rf '" + base + "'").c_str());
    return 0;
}
