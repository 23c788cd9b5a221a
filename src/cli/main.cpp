// wegnetz-lst: the search-path list from the command line, for cron and the task scheduler.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/run.h"
#include "core/os/native_system.h"

#ifdef _WIN32
#include "cli/wide_arguments.h"

// The arguments arrive as UTF-16, so any path the shell can pass reaches the program whole.
int wmain(int argc, wchar_t** argv) try {
    const std::vector<std::string> args = wegnetz::cli::argumentsFromWide(argc, argv);
#else
int main(int argc, char** argv) try {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    wegnetz::NativeSystem os;
    wegnetz::cli::StdConsole console;
    return wegnetz::cli::run(args, os, console);
} catch (const std::bad_alloc&) {
    // Before the run could say so itself (the arguments, the console): nothing was written
    // yet. A text of its own, since making one would need memory; on Windows in ASCII, which
    // every console code page shows.
    std::fputs("wegnetz-lst: zu wenig Speicher; nichts geschrieben\n", stderr);
    return 1;
}
