// What every benchmark needs around its timing: finding the other tools, its own program,
// medians, line counts and the peak memory of the process.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace wegnetz::bench {

// The first of the names that is a program on PATH, or "".
std::string program(std::initializer_list<const char*> names);
// The running benchmark's own program (to start a child mode of it), or "".
std::string self();
// The middle value (of the sorted copy).
double median(std::vector<double> v);
// The lines of a file (its line ends counted).
int countLines(const std::string& path);
// The process's peak resident memory in KiB (VmHWM), or -1 where the system does not say.
long peakKiB();

}  // namespace wegnetz::bench
