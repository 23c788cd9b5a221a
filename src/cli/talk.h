// What the program tells the user on the error output and how: one line each, progress only on a
// terminal, the summary where it is asked for or a terminal shows it.
#pragma once

#include <string>

#include "cli/console.h"
#include "cli/options.h"

namespace wegnetz::cli {

// A failure of the run: the exit code and the one line that says why.
struct Failure {
    int code;
    std::string line;
};

// A message stays one line even where it names a path that holds a line end or another
// control character: those are shown as C escapes ("\r", "\x1b").
// Bytes that are no UTF-8 (a Latin-1 name from an old share) are shown as "\xe4" too: they
// are what the name holds, and a terminal would show them as something else.
std::string oneLine(const std::string& message);

// What the program says, and where: the progress text on a terminal (unless --quiet), the
// summary with -v or on a terminal, every message always.
class Talk {
  public:
    Talk(Console& console, Options::Talk talk) : console_(console) {
        const bool terminal = console.errIsTerminal();
        progress_ = terminal && talk != Options::Talk::Quiet;
        summary_ = talk == Options::Talk::Verbose || (terminal && talk == Options::Talk::Auto);
    }
    void progress(const std::string& text) {
        // A terminal is written to only when the text changes.
        if (!progress_ || text == shown_) return;
        console_.progress(text);
        shown_ = text;
    }
    bool showsProgress() const { return progress_; }
    bool showsSummary() const { return summary_; }
    // A line on the error output takes the place of the progress text.
    void summary(const std::string& line) {
        if (!summary_) return;
        console_.errLine(line);
        shown_.clear();
    }
    // A line on the error output that names the program: a failure, a missing folder.
    void message(const std::string& line);

  private:
    Console& console_;
    bool progress_ = false;
    bool summary_ = false;
    std::string shown_;
};

// Says the failure and gives its exit code: `if (auto f = ...) return told(talk, *f);`.
inline int told(Talk& talk, const Failure& failure) {
    talk.message(failure.line);
    return failure.code;
}

}  // namespace wegnetz::cli
