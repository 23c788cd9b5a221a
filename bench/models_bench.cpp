// Times `wegnetz-lst --check LIST --models` over a model library of 30,630 folders and about
// 150,000 model files beside the plain walk of the same library (`wegnetz-lst --quote LIBRARY
// -o FILE`, which also makes LIST) and beside the plain `--check LIST`, all in the same run,
// warm; then the memory the report's names take beside the names themselves. Prints medians
// and ratios; asserts nothing.
//
//   models_bench [ROUNDS] [--on LIBRARY] [--keep]
//   models_bench --make LIBRARY NA NB NC
//
// --on LIBRARY times a library that exists (a mount of a slow share, say) instead of making
// one; --keep leaves the library made in /tmp; --make only makes a library of NA x NB x NC
// folders (buildModelLibrary) and says what it holds.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cli/models_check.h"
#include "cli/possible_paths.h"
#include "core/os/native_system.h"
#include "model_library.h"

namespace {

using wegnetz::bench::countLines;
using wegnetz::bench::median;
using wegnetz::bench::ProcessRun;

// One run of the program, its standard output in `out`; a run that fails ends the benchmark,
// except that the models report ends with 4 when it found something (`findings`).
ProcessRun timed(const std::vector<std::string>& argv, const std::string& out,
                 bool findings = false) {
    ProcessRun run = wegnetz::bench::runProcess(argv, out);
    // runProcess says ok for status 0 only; a report that found something is checked by its
    // lines instead.
    if (!run.ok && !findings) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(4);
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    std::string on;
    bool keep = false;
    if (argc == 6 && std::string(argv[1]) == "--make") {
        const auto lib = wegnetz::bench::buildModelLibrary(argv[2], std::atoi(argv[3]),
                                                           std::atoi(argv[4]), std::atoi(argv[5]));
        std::printf("%lld folders, %lld model files, %lld models in more than one folder\n",
                    lib.folders, lib.modelFiles, lib.hiddenModels);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--on" && i + 1 < argc)
            on = argv[++i];
        else if (a == "--keep")
            keep = true;
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    char templ[] = "/tmp/wegnetz-models-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return 2;
    const std::string base = templ;
    std::string root = on;
    std::optional<wegnetz::bench::ModelLibrary> lib;
    if (root.empty()) {
        root = base + "/Bibliothek Normteile";
        std::printf("building the library in %s ...\n", base.c_str());
        lib = wegnetz::bench::buildModelLibrary(root, 30, 30, 33);
        std::printf(
            "%lld folders, %lld model files (%lld bytes of names), %lld models in more "
            "than one folder, %lld folders without a model\n",
            lib->folders, lib->modelFiles, lib->nameBytes, lib->hiddenModels,
            lib->foldersWithoutModel);
    }

    const std::string program = WEGNETZ_LST;
    const std::string list = base + "/wegnetz.lst";
    const std::string written = base + "/walk.lst";
    const std::string report = base + "/report.txt";
    const std::string checked = base + "/check.txt";
    // The plain walk makes the list the checks read: one line per folder, quoted where a
    // name holds a blank, so that the check itself has nothing to say.
    const std::vector<std::string> walk{program, "--quote", root, "-o", written};
    const std::vector<std::string> check{program, "--check", list};
    const std::vector<std::string> models{program, "--check", list, "--models"};
    timed({program, "--quote", root, "-o", list}, "");

    // Warm the cache, and check what each one found.
    timed(walk, "");
    timed(check, checked);
    timed(models, report, true);
    const int folders = countLines(list);
    const int findings = countLines(report);
    std::printf("list: %d folders; --check: %d findings; --models: %d hidden models%s\n", folders,
                countLines(checked), findings,
                lib ? (findings == lib->hiddenModels ? " (as made)" : " (NOT as made)") : "");

    std::vector<double> tWalk, tCheck, tModels, cWalk, cModels;
    long kWalk = 0, kCheck = 0, kModels = 0;
    for (int r = 0; r < rounds; ++r) {
        const ProcessRun w = timed(walk, "");
        const ProcessRun c = timed(check, checked);
        const ProcessRun m = timed(models, report, true);
        tWalk.push_back(w.wall);
        cWalk.push_back(w.cpu);
        tCheck.push_back(c.wall);
        tModels.push_back(m.wall);
        cModels.push_back(m.cpu);
        kWalk = std::max(kWalk, w.maxKiB);
        kCheck = std::max(kCheck, c.maxKiB);
        kModels = std::max(kModels, m.maxKiB);
    }
    const double w = median(tWalk), c = median(tCheck), m = median(tModels);
    std::printf("medians of %d rounds, warm:\n", rounds);
    std::printf(
        "  wegnetz-lst --quote LIBRARY -o FILE (plain walk): %8.1f ms, cpu %7.1f ms, "
        "peak %ld KiB\n",
        w * 1e3, median(cWalk) * 1e3, kWalk);
    std::printf(
        "  wegnetz-lst --check LIST:                         %8.1f ms,                "
        "peak %ld KiB\n",
        c * 1e3, kCheck);
    std::printf(
        "  wegnetz-lst --check LIST --models:                %8.1f ms, cpu %7.1f ms, "
        "peak %ld KiB\n",
        m * 1e3, median(cModels) * 1e3, kModels);
    std::printf("ratio --models / plain walk: %.2f (goal: at most 1.30, %s)\n", w > 0 ? m / w : 0,
                m <= 1.3 * w ? "met" : "MISSED");
    std::printf("ratio --models / --check:    %.2f\n", c > 0 ? m / c : 0);

    // The names in memory: the listings' names and the index the report sorts, in this
    // process, beside the names alone.
    if (lib) {
        wegnetz::NativeSystem os;
        wegnetz::cli::CheckSettings settings;
        settings.relativeTo = base;
        settings.environment = [](const std::string&) { return std::optional<std::string>(); };
        const long before = wegnetz::bench::peakKiB();
        const auto lister = std::make_shared<wegnetz::cli::PossiblePathsLister>(
            os.directoryLister(), wegnetz::kNativeStyle);
        const wegnetz::cli::ModelsCheck result =
            wegnetz::cli::checkModels(os, lister, list, settings, wegnetz::cli::ModelTypes(),
                                      [](const wegnetz::cli::Finding&) {});
        const long after = wegnetz::bench::peakKiB();
        const double names = static_cast<double>(lib->nameBytes);
        std::printf(
            "names: %lld bytes; with the report's index (%zu bytes): %.2fx the names "
            "(goal: at most about 2)\n",
            lib->nameBytes, result.report.indexBytes,
            (names + static_cast<double>(result.report.indexBytes)) / names);
        std::printf(
            "peak memory of the whole check in this process: +%ld KiB (%.2fx the "
            "names; %lld folders' paths and listings included)\n",
            after - before, static_cast<double>(after - before) * 1024.0 / names, lib->folders);
    }
    if (!keep)
        std::system(("rm -rf '" + base + "'").c_str());
    else
        std::printf("kept: %s\n", base.c_str());
    return 0;
}
