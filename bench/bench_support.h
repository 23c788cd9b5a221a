// What every benchmark needs around its timing: finding the other tools, its own program,
// running a process, medians, line counts, the peak memory of the process and the floor walk.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace wegnetz::bench {

// The first of the names that is a program on PATH, or "".
std::string program(std::initializer_list<const char*> names);
// The running benchmark's own program (to start a child mode of it), or "".
std::string self();
// A finished process: its wall time, the processor time of it and what it waited for, and
// whether it ended with status 0.
struct ProcessRun {
    double wall = 0;
    double cpu = 0;
    // The peak resident memory of the process in KiB (ru_maxrss).
    long maxKiB = 0;
    bool ok = false;
};
// Runs the program with its standard output in `out` (or /dev/null) and `env` ("NAME=value")
// added to the environment.
ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& out = {},
                      const std::vector<std::string>& env = {});

// The least a walk in the list's order can do, on one thread: open, getdents64, close, the
// names sorted; the directories below `root` as full paths.
std::vector<std::string> floorWalk(const std::string& root);

// The middle value (of the sorted copy).
double median(std::vector<double> v);
// The lines of a file (its line ends counted).
int countLines(const std::string& path);
// The process's peak resident memory in KiB (VmHWM), or -1 where the system does not say.
long peakKiB();

}  // namespace wegnetz::bench
