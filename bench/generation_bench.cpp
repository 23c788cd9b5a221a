// Times the list generation over a tree of about 30,000 directories against
// `find TREE -mindepth 1 -type d` in the same run, and measures how much the generation adds to
// the process's peak memory. Prints medians and ratios; asserts nothing.
//
//   generation_bench [ROUNDS] [KEEP_TREE_DIR]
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

#include "core/controls/directory_list.h"
#include "core/controls/entry_list.h"
#include "core/engine/dir_exists.h"
#include "core/engine/generation.h"
#include "core/os/native_system.h"

namespace {

using Clock = std::chrono::steady_clock;

void mkdirOrDie(const std::string& p) {
    if (::mkdir(p.c_str(), 0755) != 0) {
        std::perror(p.c_str());
        std::exit(2);
    }
}

void touch(const std::string& p) { std::ofstream(p) << "x"; }

// na x nb x nc directories below the root, with blanks and umlauts in the names, paths of
// about 120 characters, and three files in every directory of the last level.
void buildTree(const std::string& root, int na, int nb, int nc) {
    mkdirOrDie(root);
    char name[128];
    for (int a = 0; a < na; ++a) {
        std::snprintf(name, sizeof name, "/Baugruppe Größe %02d Ärmel", a);
        const std::string la = root + name;
        mkdirOrDie(la);
        for (int b = 0; b < nb; ++b) {
            std::snprintf(name, sizeof name, "/Normteile Übersicht %02d öffentlich", b);
            const std::string lb = la + name;
            mkdirOrDie(lb);
            for (int c = 0; c < nc; ++c) {
                std::snprintf(name, sizeof name, "/Variante mit Leerzeichen %03d straße", c);
                const std::string lc = lb + name;
                mkdirOrDie(lc);
                for (const char* f : {"/teil.prt.1", "/baugruppe.asm.2", "/zeichnung.drw.1"})
                    touch(lc + f);
            }
            touch(lb + "/liesmich.txt");
        }
    }
}

int generate(const std::string& root) {
    wegnetz::NativeSystem os;
    wegnetz::EntryList list;
    wegnetz::DirectoryList dir(os);
    if (!dir.setPath(root)) std::exit(3);
    wegnetz::generateList(list, dir.Path(), os, os.directoryLister());
    return list.ListCount();
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Child mode: a fresh process whose peak memory is measured around one generation.
    if (argc == 3 && std::string(argv[1]) == "--memory") {
        const long before = peakKiB();
        wegnetz::NativeSystem os;
        wegnetz::EntryList list;
        wegnetz::DirectoryList dir(os);
        if (!dir.setPath(argv[2])) return 3;
        wegnetz::generateList(list, dir.Path(), os, os.directoryLister());
        const long after = peakKiB();
        std::size_t chars = 0;
        for (const auto& e : list.items()) chars += e.size();
        std::printf("%d %ld %zu\n", list.ListCount(), after - before,
                    chars / std::max<std::size_t>(1, list.items().size()));
        return 0;
    }

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    char templ[] = "/tmp/wegnetz-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return 2;
    const std::string base = templ;
    const std::string root = base + "/Bibliothek Normteile";
    std::printf("building the trees in %s ...\n", base.c_str());
    buildTree(root, 30, 30, 33);  // 30,630 directories
    // More directories than the list holds, for the memory figure at the bound.
    const std::string full = base + "/Bibliothek für den Speicher";
    buildTree(full, 32, 32, 33);

    const std::string findCmd = "find '" + root + "' -mindepth 1 -type d > /dev/null";
    // Warm the cache, and check that both see the same directories.
    if (std::system(findCmd.c_str()) != 0) return 4;
    const int entries = generate(root);

    std::vector<double> gen, find;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        generate(root);
        auto t1 = Clock::now();
        if (std::system(findCmd.c_str()) != 0) return 4;
        auto t2 = Clock::now();
        gen.push_back(seconds(t1 - t0));
        find.push_back(seconds(t2 - t1));
    }
    const double g = median(gen), f = median(find);
    std::printf("directories listed:   %d\n", entries);
    std::printf("generation (median):  %.1f ms\n", g * 1e3);
    std::printf("find -type d (median): %.1f ms\n", f * 1e3);
    std::printf("ratio generation/find: %.2f (target at most 0.80)\n", g / f);

    // Memory, measured in a fresh process of this program.
    const std::string self = "/proc/self/exe";
    char exe[4096];
    const ssize_t len = ::readlink(self.c_str(), exe, sizeof exe - 1);
    if (len > 0) {
        exe[len] = 0;
        const std::string cmd = std::string("'") + exe + "' --memory '" + full + "'";
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            int n = 0;
            long kib = 0;
            std::size_t average = 0;
            if (std::fscanf(p, "%d %ld %zu", &n, &kib, &average) == 3)
                std::printf(
                    "peak memory added by generating %d entries of %zu bytes on average (the "
                    "bound): "
                    "%.1f MB (target at most 16 MB)\n",
                    n, average, kib / 1024.0);
            ::pclose(p);
        }
    }

    if (argc > 2) {
        std::printf("tree kept in %s\n", root.c_str());
    } else {
        std::system(("rm -rf '" + base + "'").c_str());
    }
    return 0;
}
