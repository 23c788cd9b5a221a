// Times the window (Qt, offscreen) from the click on "2. Liste erstellen" to the saved list file
// (the click on the save image) on a tree of 31,776 directories, against
// `find TREE -mindepth 1 -type d > FILE` in the same run. Prints medians and the ratio; asserts
// nothing.
//
//   window_bench [ROUNDS]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"
#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "qt/control_widgets.h"
#include "qt/form1_view.h"
#include "support/fakes.h"

namespace {

using Clock = std::chrono::steady_clock;
using wegnetz::bench::countLines;
using wegnetz::bench::median;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// find's run, with its output in `out`.
double timedFind(const std::string& root, const std::string& out) {
    return wegnetz::bench::runProcess({"find", root, "-mindepth", "1", "-type", "d"}, out).wall;
}

// One click on "2. Liste erstellen" and one on the save image, in a fresh window.
double timedWindow(const std::string& root, const std::string& target) {
    wegnetz::NativeSystem os;
    wegnetz::testing::FakeDialogs dialogs;
    wegnetz::testing::MemorySettings settings;
    wegnetz::Form1 form{os, dialogs, settings};
    wegnetz::Form1View view{form};
    view.show();
    form.Dir1.setPath(root);
    form.lbl_file = target;
    view.sync();
    QApplication::processEvents();
    std::remove(target.c_str());
    auto* generate = view.findChild<QPushButton*>("Command1");
    auto* save = view.findChild<wegnetz::ClickLabel*>("img_save");
    if (!generate || !save) {
        std::fprintf(stderr, "the window has no Command1 or img_save\n");
        std::exit(2);
    }
    const auto t0 = Clock::now();
    generate->click();
    emit save->clicked();
    const double t = seconds(Clock::now() - t0);
    QApplication::processEvents();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    char templ[] = "/tmp/wegnetz-window-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return 2;
    const std::string base = templ;
    const std::string root = base + "/Bibliothek Normteile";
    const std::string target = base + "/wegnetz.lst";
    const std::string found = base + "/find.txt";
    std::printf("building the tree in %s ...\n", base.c_str());
    wegnetz::bench::buildTree(root, 32, 31, 31);  // 31,776 directories

    timedFind(root, found);  // warms the cache
    timedWindow(root, target);
    std::printf("directories: find %d, the saved list %d\n", countLines(found), countLines(target));
    std::vector<double> window, find;
    for (int r = 0; r < rounds; ++r) {
        window.push_back(timedWindow(root, target));
        find.push_back(timedFind(root, found));
    }
    const double w = median(window), f = median(find);
    std::printf("window, click to saved list (median of %d): %8.1f ms\n", rounds, w * 1e3);
    std::printf("find TREE -mindepth 1 -type d > FILE:        %8.1f ms\n", f * 1e3);
    std::printf("goal window against find %.2f (<= 0.70): %s\n", w / f,
                w / f <= 0.7 ? "met" : "MISSED");
    std::system(("rm -rf '" + base + "'").c_str());
    return 0;
}
