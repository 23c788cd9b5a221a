// Times the walk behind the list generation as a process of its own beside bfs, fd and find on
// the same trees, and prints medians and ratios measured in the same run; asserts nothing.
//
//   warm     a warm local tree of 30,630 directories, wall and processor time, on all cores
//   two      the same held to two cores (taskset -c 0,1)
//   calls    system calls a directory (perf, or strace where perf cannot count them)
//   deep     a deep tree: 10 chains of 420 levels, 8,410 directories, all cores and two, also
//            beside a floor that opens every folder from its held parent
//   latency  every openat and getdents64 of every tool delayed alike (strace --seccomp-bpf
//            -e inject=...:delay_enter=N), 0.2 ms on 10,110 directories, 2 ms on 2,000
//   share    5 ms before every directory open (LD_PRELOAD), 30,630 directories
//   cold     the page cache dropped before every run (as root only)
//   memory   the peak memory of walking 303,060 directories against a plain sequential walk
//
//   walk_bench [ROUNDS] [--keep] [SECTION...]     (no section: all of them)
//   walk_bench [ROUNDS] --on DIR [--goal-fd RATIO]
//
// The second form times the same tools on a tree that is there already (a mounted share:
// bench/sshfs_bench.sh uses it), against fd -u, and checks that they all find the same folders.
//
// A tool that is not installed is named and left out. Before the timing of each tree every
// tool's folders are compared with the walk's (fd with -u, so that it reads no ignore files).
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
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
using wegnetz::bench::buildDeepTree;
using wegnetz::bench::buildTree;
using wegnetz::bench::floorWalk;
using wegnetz::bench::median;
using wegnetz::bench::mkdirOrDie;
using wegnetz::bench::peakKiB;
using wegnetz::bench::ProcessRun;
using wegnetz::bench::program;
using wegnetz::bench::runProcess;
using wegnetz::bench::self;
using wegnetz::bench::touch;

// --- the child modes: one walk in a process of its own ---------------------------------------

std::vector<std::string> ourWalk(const std::string& root, int threads, std::size_t maxEntries) {
    // NativeSystem hands out the directory lister that the walk is built on, so it is declared
    // before the walk and, by C++ destruction order, goes away after it.
    wegnetz::NativeSystem os;
    wegnetz::WalkSettings settings;
    // A count of 0, which --walk passes when no fourth argument is given and --memory always
    // passes, leaves the thread count that WalkSettings chooses itself; "--walk DIR 1" sets it to
    // one.
    if (threads > 0) settings.threads = threads;
    settings.maxEntries = maxEntries;
    wegnetz::ListWalk walk(os, os.directoryLister(), {}, root, settings);
    walk.run();
    std::vector<std::string> list;
    walk.appendTo(list);
    return list;
}

// The floor at its cheapest on a deep tree: one thread, breadth first, every directory opened
// by openat from its parent's descriptor, held open until its last subdirectory is opened (the
// shared floor opens every full path, which costs the kernel a lookup of every component and
// makes a deep tree look slow), 32 KiB getdents64, sorted children. Holds as many descriptors
// as the widest level has parents: meant for the deep tree.
std::vector<std::string> heldFloorWalk(const std::string& root) {
    struct Dir {
        std::size_t parent;
        std::size_t nameAt;
    };
    constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::string> list;
    std::vector<Dir> dirs;
    std::vector<int> fds;
    std::vector<std::size_t> waiting;  // subdirectories not yet opened, per directory
    std::vector<char> buf(std::size_t{32} * 1024);
    std::vector<std::string> names;
    auto listFrom = [&](int fd, std::size_t self, const std::string& path) {
        names.clear();
        while (true) {
            const long n = ::syscall(SYS_getdents64, fd, buf.data(), buf.size());
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const char* e = buf.data() + at;
                unsigned short reclen = 0;
                std::memcpy(&reclen, e + 16, sizeof reclen);
                const char* name = e + 19;
                const bool dots =
                    name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
                if (!dots && static_cast<unsigned char>(e[18]) == DT_DIR) names.emplace_back(name);
                at += reclen;
            }
        }
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
            list.push_back(path + "/" + n);
            dirs.push_back({self, path.size() + 1});
            fds.push_back(-1);
            waiting.push_back(0);
        }
        return names.size();
    };
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) return list;
    listFrom(rootFd, kNone, root);
    ::close(rootFd);
    for (std::size_t j = 0; j < list.size(); ++j) {
        const Dir d = dirs[j];
        const int parentFd = d.parent == kNone ? -1 : fds[d.parent];
        const std::string name = list[j].substr(d.nameAt);
        const int fd = d.parent == kNone
                           ? ::open(list[j].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                           : ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d.parent != kNone && --waiting[d.parent] == 0) {
            ::close(fds[d.parent]);
            fds[d.parent] = -1;
        }
        if (fd < 0) continue;
        const std::string path = list[j];  // a copy: the appending may move the list
        const std::size_t children = listFrom(fd, j, path);
        if (children == 0) {
            ::close(fd);
        } else {
            fds[j] = fd;
            waiting[j] = children;
        }
    }
    return list;
}

// Writes one path a line, the form foldersIn reads back in the parent. The buffer is static
// because stdout is still flushed at exit, after this function has returned. setvbuf has to come
// before the first output on the stream, so nothing may print earlier in a child mode. Full
// buffering in 64 KiB blocks also keeps the write calls few, and those calls are part of what the
// "calls" section counts.
void print(const std::vector<std::string>& list) {
    static char buf[1 << 16];
    std::setvbuf(stdout, buf, _IOFBF, sizeof buf);
    for (const auto& e : list) {
        std::fwrite(e.data(), 1, e.size(), stdout);
        std::fputc('\n', stdout);
    }
}

// --- the trees --------------------------------------------------------------------------------

// 20 x 99 + 20: 2,000 directories.
void buildSmallTree(const std::string& root) {
    mkdirOrDie(root);
    char name[64];
    for (int a = 0; a < 20; ++a) {
        std::snprintf(name, sizeof name, "/Gruppe %02d", a);
        const std::string la = root + name;
        mkdirOrDie(la);
        for (int b = 0; b < 99; ++b) {
            std::snprintf(name, sizeof name, "/Teil %02d", b);
            mkdirOrDie(la + name);
        }
    }
}

// --- running other programs -------------------------------------------------------------------

// --- the contenders ---------------------------------------------------------------------------

struct Tool {
    // The name is also a key: named() looks results up by it, and main compares it to leave tools
    // out of "calls" and to run bfs and find once under --on. A changed name has to change in
    // those places too, or the goal or the exception silently disappears.
    std::string name;
    // Builds the whole command line for one directory, with the program's path first.
    std::function<std::vector<std::string>(const std::string&)> argv;
};

struct Tools {
    std::string me, bfs, fd, find;
    Tool ours() const {
        return {"wegnetz walk", [m = me](const std::string& d) {
                    return std::vector<std::string>{m, "--walk", d};
                }};
    }
    Tool oursOne() const {
        return {"wegnetz walk, 1 thread", [m = me](const std::string& d) {
                    return std::vector<std::string>{m, "--walk", d, "1"};
                }};
    }
    Tool floor() const {
        return {"floor (1 thread)", [m = me](const std::string& d) {
                    return std::vector<std::string>{m, "--floor", d};
                }};
    }
    Tool heldFloor() const {
        return {"floor, held (1 thread)", [m = me](const std::string& d) {
                    return std::vector<std::string>{m, "--floor-held", d};
                }};
    }
    Tool bfsTool() const {
        return {"bfs", [b = bfs](const std::string& d) {
                    return std::vector<std::string>{b, d, "-mindepth", "1", "-type", "d"};
                }};
    }
    Tool fdTool() const {
        return {"fd -u", [f = fd](const std::string& d) {
                    return std::vector<std::string>{f, "-u", "--type", "d", ".", d};
                }};
    }
    Tool findTool() const {
        return {"find", [f = find](const std::string& d) {
                    return std::vector<std::string>{f, d, "-mindepth", "1", "-type", "d"};
                }};
    }
    // Ours first, then the others that are installed.
    std::vector<Tool> all(bool withFloor, bool withOne) const {
        std::vector<Tool> t{ours()};
        if (withOne) t.push_back(oursOne());
        if (withFloor) t.push_back(floor());
        if (!bfs.empty()) t.push_back(bfsTool());
        if (!fd.empty()) t.push_back(fdTool());
        if (!find.empty()) t.push_back(findTool());
        return t;
    }
};

std::vector<std::string> withPrefix(const std::vector<std::string>& prefix,
                                    std::vector<std::string> argv) {
    // argv is a copy, so the prefix can be put in front of it in place: {taskset, -c, 0,1} before
    // {bfs, DIR, ...} makes taskset the program that is started and bfs its argument. An empty
    // prefix changes nothing.
    argv.insert(argv.begin(), prefix.begin(), prefix.end());
    return argv;
}

// Both times are in seconds; printTable turns them into milliseconds.
struct Timed {
    std::string name;
    double wall;
    double cpu;
};

// Every contender once per round, in turn, so that they share the machine's moods.
std::vector<Timed> race(int rounds, const std::vector<Tool>& tools, const std::string& dir,
                        const std::vector<std::string>& prefix = {},
                        const std::vector<std::string>& env = {},
                        const std::function<void()>& beforeEach = {}) {
    // One list of samples per tool, with the same index as in tools, so that the medians can be
    // matched to the names at the end.
    std::vector<std::vector<double>> wall(tools.size()), cpu(tools.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < tools.size(); ++k) {
            // Runs before the process is started, so its own time is not in the measurement; the
            // cold section drops the page cache here. An empty function is skipped.
            if (beforeEach) beforeEach();
            const ProcessRun run = runProcess(withPrefix(prefix, tools[k].argv(dir)), {}, env);
            // A failed run is named in the output and its times are still added, so each tool has
            // exactly one sample per round.
            if (!run.ok) std::printf("   (%s failed in round %d)\n", tools[k].name.c_str(), r + 1);
            wall[k].push_back(run.wall);
            cpu[k].push_back(run.cpu);
        }
    }
    std::vector<Timed> out;
    out.reserve(tools.size());
    for (std::size_t k = 0; k < tools.size(); ++k)
        out.push_back({tools[k].name, median(wall[k]), median(cpu[k])});
    return out;
}

// Returns a pointer into t, or null when the tool did not take part, for instance because it is
// not installed. The pointer holds only while t lives and does not grow, so main appends the
// single runs under --on before it looks anything up.
const Timed* named(const std::vector<Timed>& t, const std::string& name) {
    for (const auto& x : t)
        if (x.name == name) return &x;
    return nullptr;
}

void printTable(const std::vector<Timed>& t, const std::string& against) {
    // Null when the reference tool is missing; the table is then printed with plain times and no
    // ratios.
    const Timed* ref = named(t, against);
    for (const auto& x : t) {
        std::printf("   %-24s %9.1f ms wall %9.1f ms cpu", x.name.c_str(), x.wall * 1e3,
                    x.cpu * 1e3);
        // The reference gets no ratio against itself, and times of zero are kept out of the
        // division. A ratio below 1 is faster than the reference: 80 ms against 100 ms prints
        // 0.80x.
        if (ref && ref != &x && ref->wall > 0 && ref->cpu > 0)
            std::printf("   %.2fx / %.2fx %s", x.wall / ref->wall, x.cpu / ref->cpu,
                        against.c_str());
        std::printf("\n");
    }
}

// Prints the verdict and nothing more; a missed goal does not change the exit code. A ratio equal
// to the limit is met, and a ratio that is not a number compares false and prints MISSED.
void goal(const char* what, double ratio, double limit) {
    std::printf("   goal %-46s %.2f (<= %.2f): %s\n", what, ratio, limit,
                ratio <= limit ? "met" : "MISSED");
}

// --- the same folders -------------------------------------------------------------------------

std::set<std::string> foldersIn(const std::string& file) {
    // A set makes the comparison independent of the order, which differs between tools and between
    // runs with several threads.
    std::set<std::string> s;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // Trailing slashes are cut off because fd ends directory names with one: "/t/a/" becomes
    // "/t/a", the spelling of the other tools. The length test keeps a lone "/" from becoming
    // empty.
    while (std::getline(in, line)) {
        while (line.size() > 1 && line.back() == '/') line.pop_back();
        if (!line.empty()) s.insert(line);
    }
    return s;
}

// Runs every tool once and says whether each found exactly the walk's folders; returns each
// run's times.
std::vector<Timed> sameFolders(const std::vector<Tool>& tools, const std::string& dir,
                               const std::string& tmp) {
    std::vector<Timed> times;
    std::set<std::string> ours;
    std::string line = "   same folders:";
    for (std::size_t k = 0; k < tools.size(); ++k) {
        // All tools write to the same file, which works because each output is read into a set
        // before the next tool starts.
        const std::string out = tmp + "/found.txt";
        const ProcessRun run = runProcess(tools[k].argv(dir), out);
        times.push_back({tools[k].name, run.wall, run.cpu});
        std::set<std::string> f = foldersIn(out);
        // The first tool sets the reference and is not compared with itself.
        if (k == 0) {
            ours = std::move(f);
            line += " " + std::to_string(ours.size()) + " found by the walk;";
            continue;
        }
        // The sets are compared path by path, so DIFFERENT can appear with the same count as the
        // walk's when the names differ. The number in brackets is how many folders this tool
        // found.
        line += " " + tools[k].name +
                (f == ours ? " the same" : " DIFFERENT (" + std::to_string(f.size()) + ")") + ";";
    }
    std::printf("%s\n", line.c_str());
    return times;
}

// --- system calls -----------------------------------------------------------------------------

// The system calls of one run, by perf's count of raw_syscalls:sys_enter, or by strace's
// summary where perf cannot count them (strace slows every call, which the walk then takes for
// a slow disk). -1 when neither is there.
long long countSyscalls(const std::vector<std::string>& argv, const std::string& tmp,
                        std::string& how) {
    const std::string file = tmp + "/calls.txt";
    if (const std::string perf = program({"perf"}); !perf.empty()) {
        // With -x, perf writes comma separated fields, the count first, and -o keeps them apart
        // from what the measured program prints. The "--" ends perf's own options, so that those
        // of argv go to the tool.
        std::vector<std::string> a{perf, "stat", "-x,", "-e", "raw_syscalls:sys_enter",
                                   "-o", file,   "--"};
        a.insert(a.end(), argv.begin(), argv.end());
        if (runProcess(a).ok) {
            std::ifstream in(file);
            std::string line;
            while (std::getline(in, line)) {
                if (line.find("raw_syscalls:sys_enter") == std::string::npos) continue;
                char* end = nullptr;
                // Parsing stops at the first comma, so "123456,,raw_syscalls:sys_enter" gives
                // 123456. Where perf writes a text such as "<not supported>" in place of the
                // count, no digit is consumed, end stays at the start, and the function goes on to
                // strace. A perf that fails outright takes the same way.
                const long long n = std::strtoll(line.c_str(), &end, 10);
                if (end != line.c_str()) {
                    how = "perf";
                    return n;
                }
            }
        }
    }
    if (const std::string strace = program({"strace"}); !strace.empty()) {
        // -f follows threads and child processes, without which the calls of a walk on several
        // threads would be missed; -c writes a summary in place of one line a call.
        std::vector<std::string> a{strace, "-f", "-c", "-o", file};
        a.insert(a.end(), argv.begin(), argv.end());
        if (runProcess(a).ok) {
            std::ifstream in(file);
            std::string line;
            while (std::getline(in, line)) {
                if (line.find("total") == std::string::npos) continue;
                // "100.00  seconds  usecs/call  calls  errors  total"
                double pct = 0, secs = 0;
                long long usecs = 0, calls = 0;
                // Only the four leading numbers are read, because the errors column is blank when
                // no call failed. "100.00 0.012 3 4000 total" gives 4000; a line with fewer than
                // four leading numbers is passed over.
                if (std::sscanf(line.c_str(), "%lf %lf %lld %lld", &pct, &secs, &usecs, &calls) ==
                    4) {
                    how = "strace";
                    return calls;
                }
            }
        }
    }
    return -1;
}

// --- the sections -----------------------------------------------------------------------------

bool dropCaches() {
    ::sync();
    // Writing here needs root, so a failed open is the usual sign that the section cannot run. The
    // sync before it matters because the kernel drops only clean pages.
    std::ofstream drop("/proc/sys/vm/drop_caches");
    if (!drop) return false;
    // 3 frees the page cache together with the cached directory entries and inodes; a walk reads
    // mostly the latter, so 1 alone would leave much of the tree warm.
    drop << "3\n";
    // The stream buffers the text, so a write that the kernel refuses shows in the stream's state
    // only after the flush.
    drop.flush();
    return static_cast<bool>(drop);
}

// Both stay 0 when the child fails, and main then prints zeros; it leaves the goal out if the
// floor's figure is 0.
struct Memory {
    long count = 0, addedKiB = 0;
};

Memory memoryOf(const std::string& me, const char* mode, const std::string& dir,
                const std::string& tmp) {
    // Each measurement needs a process of its own: peak memory never falls again, so a second walk
    // in the same process would be hidden below the first one's peak.
    Memory m;
    const std::string out = tmp + "/memory.txt";
    if (!runProcess({me, mode, dir}, out).ok) return m;
    std::ifstream in(out);
    in >> m.count >> m.addedKiB;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    // Child modes.
    if (argc >= 3 && std::string(argv[1]) == "--walk") {
        const int threads = argc >= 4 ? std::atoi(argv[3]) : 0;
        print(ourWalk(argv[2], threads, wegnetz::EntryList::kMaxEntries));
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--floor") {
        print(floorWalk(argv[2]));
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--floor-held") {
        print(heldFloorWalk(argv[2]));
        return 0;
    }
    if (argc == 3 &&
        (std::string(argv[1]) == "--memory" || std::string(argv[1]) == "--memory-floor")) {
        const long before = peakKiB();
        const std::vector<std::string> list = std::string(argv[1]) == "--memory"
                                                  ? ourWalk(argv[2], 0, 1'000'000)
                                                  : floorWalk(argv[2]);
        std::printf("%zu %ld\n", list.size(), peakKiB() - before);
        return 0;
    }

    // Line by line, so that a long run shows how far it is also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = 5;
    bool keep = false;
    std::string on;
    double goalFd = 0;
    std::set<std::string> sections;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--keep")
            keep = true;
        else if (a == "--on" && k + 1 < argc)
            on = argv[++k];
        else if (a == "--goal-fd" && k + 1 < argc)
            goalFd = std::atof(argv[++k]);
        else if (std::isdigit(static_cast<unsigned char>(a[0])))
            rounds = std::max(1, std::atoi(a.c_str()));
        else
            sections.insert(a);
    }
    auto wanted = [&](const char* s) { return sections.empty() || sections.count(s) > 0; };

    Tools tools;
    tools.me = self();
    tools.bfs = program({"bfs"});
    tools.fd = program({"fdfind", "fd"});
    tools.find = program({"find"});
    if (tools.me.empty()) {
        std::printf("the program's own path is unknown\n");
        return 2;
    }
    if (tools.bfs.empty()) std::printf("bfs is not installed (package bfs): left out\n");
    if (tools.fd.empty()) std::printf("fd is not installed (package fd-find): left out\n");
    const std::string taskset = program({"taskset"});
    if (!on.empty()) {
        char tmp[] = "/tmp/wegnetz-walk-bench-XXXXXX";
        if (::mkdtemp(tmp) == nullptr) return 2;
        const std::vector<Tool> t = tools.all(false, false);
        const std::vector<Timed> checked = sameFolders(t, on, tmp);
        // The walk and fd every round; bfs and find, which list one directory at a time and
        // take many times longer on a share, once: the run that found their folders.
        std::vector<Tool> many;
        std::vector<Timed> once;
        for (std::size_t k = 0; k < t.size(); ++k) {
            if (t[k].name == "bfs" || t[k].name == "find")
                once.push_back(checked[k]);
            else
                many.push_back(t[k]);
        }
        auto m = race(rounds, many, on);
        m.insert(m.end(), once.begin(), once.end());
        printTable(m, "fd -u");
        if (!once.empty()) std::printf("   (bfs and find: one round)\n");
        if (const Timed* o = named(m, "wegnetz walk"), *f = named(m, "fd -u"); o && f && goalFd > 0)
            goal("wall against fd -u", o->wall / f->wall, goalFd);
        std::system(("rm -rf '" + std::string(tmp) + "'").c_str());
        return 0;
    }
    const std::string strace = program({"strace"});

    char templ[] = "/tmp/wegnetz-walk-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return 2;
    const std::string base = templ;
    const std::string wide = base + "/Bibliothek Normteile";
    const std::string deep = base + "/Tiefe Bibliothek";
    const std::string share = base + "/Freigabe";
    const std::string small = base + "/Kleine Freigabe";
    const std::string big = base + "/Große Bibliothek";
    std::printf("building the trees in %s ...\n", base.c_str());
    std::fflush(stdout);
    buildTree(wide, 30, 30, 33);  // 30,630 directories
    if (wanted("deep")) buildDeepTree(deep, 10, 420, wegnetz::bench::LevelNames::Plain);
    if (wanted("latency")) {
        buildTree(share, 10, 10, 100);  // 10,110 directories
        buildSmallTree(small);
    }
    if (wanted("memory")) buildBareTree(big, 60, 50, 100);  // 303,060 directories
    std::printf("%d rounds; medians; ratios against the tool named, measured in the same run\n",
                rounds);

    // --- warm, all cores and two ----------------------------------------------------------
    const std::vector<Tool> warmTools = tools.all(true, true);
    if (wanted("warm") || wanted("two")) {
        runProcess(tools.findTool().argv(wide));  // warms the cache
        std::printf("\nwarm local tree, 30,630 directories\n");
        sameFolders(warmTools, wide, base);
    }
    if (wanted("warm")) {
        std::printf("  all %d cores:\n", wegnetz::usableProcessors());
        const auto t = race(rounds, warmTools, wide);
        printTable(t, "bfs");
        if (const Timed* o = named(t, "wegnetz walk"), *b = named(t, "bfs"); o && b) {
            goal("wall against bfs, all cores", o->wall / b->wall, 0.8);
            goal("processor time against bfs, all cores", o->cpu / b->cpu, 2.0);
        }
    }
    if (wanted("two")) {
        if (taskset.empty()) {
            std::printf("  taskset is not installed (package util-linux): no run on two cores\n");
        } else {
            std::printf("  two cores (taskset -c 0,1):\n");
            const auto t = race(rounds, warmTools, wide, {taskset, "-c", "0,1"});
            printTable(t, "bfs");
            if (const Timed* o = named(t, "wegnetz walk")) {
                if (const Timed* b = named(t, "bfs"))
                    goal("wall against bfs, two cores", o->wall / b->wall, 1.0);
                if (const Timed* f = named(t, "floor (1 thread)"))
                    goal("wall against the floor, two cores", o->wall / f->wall, 1.0);
            }
        }
    }

    // --- system calls a directory ---------------------------------------------------------
    if (wanted("calls")) {
        std::printf("\nsystem calls a directory, warm, 30,630 directories\n");
        for (const Tool& t : warmTools) {
            if (t.name == "floor (1 thread)" || t.name == "find") continue;
            std::string how;
            const long long n = countSyscalls(t.argv(wide), base, how);
            if (n < 0) {
                std::printf("   neither perf nor strace can count system calls here\n");
                break;
            }
            const double a = static_cast<double>(n) / 30630.0;
            std::printf("   %-24s %8lld calls (%s), %.2f a directory\n", t.name.c_str(), n,
                        how.c_str(), a);
            if (t.name == "wegnetz walk") goal("system calls a directory", a, 4.2);
        }
    }

    // --- deep ------------------------------------------------------------------------------
    if (wanted("deep")) {
        std::vector<Tool> t = tools.all(true, true);
        t.insert(t.begin() + 3, tools.heldFloor());
        runProcess(tools.findTool().argv(deep));
        std::printf("\ndeep tree: 10 chains of 420 levels, 8,410 directories\n");
        sameFolders(t, deep, base);
        std::printf("  all %d cores:\n", wegnetz::usableProcessors());
        const auto m = race(rounds, t, deep);
        printTable(m, "bfs");
        if (const Timed* b = named(m, "bfs")) {
            if (const Timed* o = named(m, "wegnetz walk"))
                goal("deep, wall against bfs, all cores", o->wall / b->wall, 0.8);
            if (const Timed* o = named(m, "wegnetz walk, 1 thread"))
                goal("deep, one thread, wall against bfs", o->wall / b->wall, 1.0);
        }
        // Where the processor is the limit the walk must not spend it on threads that contend:
        // against bfs and against the one-thread floor.
        if (!taskset.empty()) {
            std::printf("  two cores (taskset -c 0,1):\n");
            const auto two = race(rounds, t, deep, {taskset, "-c", "0,1"});
            printTable(two, "bfs");
            if (const Timed* o = named(two, "wegnetz walk")) {
                if (const Timed* b = named(two, "bfs"))
                    goal("deep, wall against bfs, two cores", o->wall / b->wall, 1.0);
                if (const Timed* f = named(two, "floor, held (1 thread)"))
                    goal("deep, wall against the held floor, two cores", o->wall / f->wall, 1.1);
            }
        }
    }

    // --- every call delayed alike ------------------------------------------------------------
    if (wanted("latency")) {
        if (strace.empty()) {
            std::printf("\nstrace is not installed: no run with delayed calls\n");
        } else {
            struct Latency {
                int us;
                const std::string* dir;
                const char* what;
                bool withBfs;
            };
            for (const Latency l :
                 {Latency{200, &share, "10,110", true}, Latency{2000, &small, "2,000", false}}) {
                std::printf(
                    "\n%.1f ms before every openat and getdents64 (strace), %s "
                    "directories\n",
                    l.us / 1000.0, l.what);
                const std::vector<std::string> prefix{
                    strace,
                    "-f",
                    "--seccomp-bpf",
                    "-qq",
                    "-o",
                    "/dev/null",
                    "-e",
                    "trace=openat,getdents64",
                    "-e",
                    "inject=openat,getdents64:delay_enter=" + std::to_string(l.us)};
                std::vector<Tool> t{tools.ours()};
                if (!tools.fd.empty()) t.push_back(tools.fdTool());
                if (l.withBfs && !tools.bfs.empty()) t.push_back(tools.bfsTool());
                const auto m = race(std::min(rounds, 3), t, *l.dir, prefix);
                printTable(m, "fd -u");
                if (l.us == 2000)
                    if (const Timed* o = named(m, "wegnetz walk"), *f = named(m, "fd -u"); o && f)
                        goal("2 ms a call, wall against fd -u", o->wall / f->wall, 0.5);
            }
        }
    }

    // --- a share that answers each directory open after 5 ms ---------------------------------
    if (wanted("share")) {
        std::printf("\n5 ms before every directory open (LD_PRELOAD), 30,630 directories\n");
        const std::vector<std::string> env{std::string("LD_PRELOAD=") + WEGNETZ_SHARE_DELAY,
                                           "WEGNETZ_SHARE_DELAY_US=5000"};
        std::vector<Tool> t{tools.ours()};
        if (!tools.fd.empty()) t.push_back(tools.fdTool());
        const auto m = race(std::min(rounds, 2), t, wide, {}, env);
        printTable(m, "fd -u");
        if (const Timed* o = named(m, "wegnetz walk")) {
            std::printf("   goal %-46s %.2f s (<= 3 s): %s\n", "5 ms a directory, 30,630", o->wall,
                        o->wall <= 3.0 ? "met" : "MISSED");
        }
    }

    // --- cold --------------------------------------------------------------------------------
    if (wanted("cold")) {
        std::printf("\ncold cache (page cache dropped before every run), 30,630 directories\n");
        if (!dropCaches()) {
            std::printf("   the page cache cannot be dropped here (needs root): left out\n");
        } else {
            const auto m = race(std::min(rounds, 3), tools.all(false, false), wide, {}, {},
                                [] { dropCaches(); });
            printTable(m, "fd -u");
            if (const Timed* o = named(m, "wegnetz walk"), *b = named(m, "bfs"); o && b)
                std::printf("   wall against bfs %.2f\n", o->wall / b->wall);
        }
    }

    // --- memory ------------------------------------------------------------------------------
    if (wanted("memory")) {
        runProcess(tools.findTool().argv(big));
        const Memory floor = memoryOf(tools.me, "--memory-floor", big, base);
        const Memory ours = memoryOf(tools.me, "--memory", big, base);
        std::printf("\npeak memory added by walking %ld directories (the floor %ld)\n", ours.count,
                    floor.count);
        std::printf("   plain sequential walk   %8.1f MB\n",
                    static_cast<double>(floor.addedKiB) / 1024.0);
        std::printf("   wegnetz walk            %8.1f MB\n",
                    static_cast<double>(ours.addedKiB) / 1024.0);
        if (floor.addedKiB > 0)
            goal("peak memory against a plain sequential walk",
                 static_cast<double>(ours.addedKiB) / static_cast<double>(floor.addedKiB), 1.5);
    }

    if (keep) {
        std::printf("trees kept in %s\n", base.c_str());
    } else {
        std::system(("rm -rf '" + base + "'").c_str());
    }
    return 0;
}
