// A save in a process of its own, for the tests that run many saves at once or kill one:
//
//   save_helper TARGET MARKER ROUNDS LIST...
//
// saves the list files named, in turn, to TARGET, ROUNDS times over (0: until it is killed),
// and creates MARKER after its first save. Exits 0 when every save succeeded, 1 at the first
// that failed (its reason on standard error), 2 on wrong usage.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/os/native_system.h"

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    wegnetz::NativeSystem os;
    const std::string target = argv[1], marker = argv[2];
    const long rounds = std::strtol(argv[3], nullptr, 10);
    std::vector<std::string> lists;
    for (int i = 4; i < argc; ++i) {
        std::string bytes, error;
        if (!os.readFile(argv[i], bytes, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            return 2;
        }
        lists.push_back(bytes);
    }
    bool marked = false;
    for (long round = 0; rounds == 0 || round < rounds; ++round) {
        for (const std::string& bytes : lists) {
            std::string error;
            if (!os.writeFileReplacing(target, bytes, error)) {
                std::fprintf(stderr, "save_helper: %s\n", error.c_str());
                return 1;
            }
            if (!marked) {
                std::string ignored;
                marked = os.writeFileReplacing(marker, "", ignored);
            }
        }
    }
    return 0;
}
