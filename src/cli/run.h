// The whole program behind main(): parse the arguments, generate or check, talk, and say by
// the exit code how it went.
#pragma once

#include <string>
#include <vector>

#include "cli/console.h"
#include "core/os/system.h"

namespace wegnetz::cli {

enum ExitCode : int {
    kExitWritten = 0,   // the list was written (--check: nothing to report)
    kExitFailed = 1,    // something failed; nothing was written
    kExitUsage = 2,     // the arguments are wrong
    kExitTooLong = 3,   // the list would pass 32,767 entries; nothing was written
    kExitFindings = 4,  // --check found something
    // The list was written, but folders below some of its entries are missing (unreadable, or
    // gone during the walk); each is named on the error output.
    kExitIncomplete = 5,
};

// Runs the program with the arguments after its name.
int run(const std::vector<std::string>& args, const System& os, Console& console);

// "0,8": seconds with one decimal and a decimal comma.
std::string germanSeconds(double seconds);

}  // namespace wegnetz::cli
