#include "cli/talk.h"

#include <cstdio>

#include "core/storage/list_file.h"

namespace wegnetz::cli {

// A message stays one line even where it names a path that holds a line end or another
// control character: those are shown as C escapes ("\r", "\x1b").
// Bytes that are no UTF-8 (a Latin-1 name from an old share) are shown as "\xe4" too: they
// are what the name holds, and a terminal would show them as something else.
std::string oneLine(const std::string& message) {
    const std::string text = withNonUtf8Escaped(message);
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        }
    }
    return out;
}

void Talk::message(const std::string& line) {
    console_.errLine("wegnetz-lst: " + oneLine(line));
    shown_.clear();
}

}  // namespace wegnetz::cli
