// The console on POSIX systems: plain writes of UTF-8.
#include <unistd.h>

#include <cerrno>

#include "cli/console.h"

namespace wegnetz::cli {

namespace {

void writeAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Nobody to tell when the error output itself fails.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

StdConsole::StdConsole() : errTerminal_(::isatty(2) == 1) {}

void StdConsole::out(const std::string& text) { writeAll(1, text); }

void StdConsole::errLine(const std::string& line) {
    progress("");
    writeAll(2, line + "\n");
}

void StdConsole::writeError(const std::string& bytes) { writeAll(2, bytes); }

}  // namespace wegnetz::cli
