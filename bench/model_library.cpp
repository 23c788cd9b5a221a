/*
 * Creates a three-level folder tree with model files in its deepest folders and tallies them along
 * the way, so that a benchmark can compare a report's findings with the totals. Formatted names
 * pass through one shared buffer, so each folder path is copied out before the next name
 * overwrites it. The hidden models are calculated at the end, not counted.
 */
#include "model_library.h"

#include <cstdio>
#include <cstring>

#include "bench_tree.h"

namespace wegnetz::bench {

ModelLibrary buildModelLibrary(const std::string& root, int na, int nb, int nc) {
    ModelLibrary lib;
    mkdirOrDie(root);
    char name[160];
    // Takes the file name from the shared buffer, so it must be filled just before each call.
    const auto model = [&](const std::string& dir) {
        touch(dir + "/" + name);
        ++lib.modelFiles;
        lib.nameBytes += static_cast<long long>(std::strlen(name)) + 1;
    };
    for (int a = 0; a < na; ++a) {
        std::snprintf(name, sizeof name, "/Baugruppe Größe %02d Ärmel", a);
        const std::string la = root + name;
        mkdirOrDie(la);
        ++lib.folders;
        ++lib.foldersWithoutModel;
        for (int b = 0; b < nb; ++b) {
            std::snprintf(name, sizeof name, "/Normteile Übersicht %02d öffentlich", b);
            const std::string lb = la + name;
            mkdirOrDie(lb);
            ++lib.folders;
            ++lib.foldersWithoutModel;
            for (int c = 0; c < nc; ++c) {
                std::snprintf(name, sizeof name, "/Variante mit Leerzeichen %03d straße", c);
                const std::string lc = lb + name;
                mkdirOrDie(lc);
                ++lib.folders;
                for (int v = 1; v <= 3; ++v) {
                    std::snprintf(name, sizeof name, "teil_%02d_%02d_%03d.prt.%d", a, b, c, v);
                    model(lc);
                }
                std::snprintf(name, sizeof name, "baugruppe_%02d_%02d_%03d.asm.3", a, b, c);
                model(lc);
                std::snprintf(name, sizeof name, "zeichnung_%02d_%02d_%03d.drw.1", a, b, c);
                model(lc);
                // The same standard part in every tenth group, in another version in each:
                // the copies of the later groups are hidden.
                if (a % 10 == 0) {
                    // With na = 30, groups 0, 10 and 20 hold versions 1, 2 and 3.
                    std::snprintf(name, sizeof name, "NORM_%02d_%03d.prt.%d", b, c, a / 10 + 1);
                    model(lc);
                }
                // Bypasses the lambda, which keeps this file out of modelFiles and nameBytes.
                touch(lc + "/liesmich.txt");
            }
        }
    }
    // Group 10 brings the first repeat, so na = 10 leaves zero. Each part counts once however many
    // copies exist: 30 x 33 gives 990.
    if (na > 10) lib.hiddenModels = static_cast<long long>(nb) * nc;
    return lib;
}

}  // namespace wegnetz::bench
