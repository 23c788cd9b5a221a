/*
 * Builds directory trees of a known shape and size on disk for the walks to be timed on. The
 * builders work from the top down, making each parent before its children, and end the process at
 * the first directory that cannot be made. The root must therefore not exist yet, while its own
 * parent must.
 */
#include "bench_tree.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace wegnetz::bench {

void mkdirOrDie(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

void touch(const std::string& path) { std::ofstream(path) << "x"; }

// The directories below the root number na + na * nb + na * nb * nc: 30, 30, 33 gives 30 + 900 +
// 29,700 = 30,630.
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

// Each chain adds its head and two directories per level, so 25 chains of depth 95 make 25 * (1 +
// 2 * 95) = 4,775 directories below the root.
void buildDeepTree(const std::string& root, int chains, int depth, LevelNames names) {
    mkdirOrDie(root);
    char name[64];
    for (int c = 0; c < chains; ++c) {
        std::snprintf(name, sizeof name, "/Kette %02d", c);
        std::string at = root + name;
        mkdirOrDie(at);
        for (int d = 0; d < depth; ++d) {
            // Plain names may repeat from level to level, since each pair lies inside the previous
            // level's directory.
            std::string side = "/Seite", level = "/Ebene";
            if (names == LevelNames::Numbered) {
                std::snprintf(name, sizeof name, " %03d", d);
                side += name;
                level += name;
            }
            mkdirOrDie(at + side);
            touch(at + side + "/teil.prt.1");
            // The side directory is made before `at` moves down, which keeps it a sibling of the
            // next level.
            at += level;
            mkdirOrDie(at);
        }
    }
}

void buildBareTree(const std::string& root, int na, int nb, int nc) {
    mkdirOrDie(root);
    char name[96];
    for (int a = 0; a < na; ++a) {
        std::snprintf(name, sizeof name, "/Baugruppe Größe %02d", a);
        const std::string la = root + name;
        mkdirOrDie(la);
        for (int b = 0; b < nb; ++b) {
            std::snprintf(name, sizeof name, "/Normteile Übersicht %03d", b);
            const std::string lb = la + name;
            mkdirOrDie(lb);
            for (int c = 0; c < nc; ++c) {
                std::snprintf(name, sizeof name, "/Variante %03d straße", c);
                mkdirOrDie(lb + name);
            }
        }
    }
}

}  // namespace wegnetz::bench
