// The lines of a search-path file: where a line ends, which lines hold no path (comments and
// keyboard macros) and which paths must stand in double quotes. The window, the command line
// (its --base, its quoting, its check) and the duplicate removal read lines by these rules.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wegnetz {

// --- which lines are paths ------------------------------------------------------------------

// A comment line, which the CAD system does not read as a path: "!" as the very first
// character (a blank before it makes the line a path).
bool isCommentLine(std::string_view line);

// True for a keyboard macro of the CAD system, not a path: a line that begins with "mapkey"
// exactly (same case, no blank before it) and ends there or goes on with a blank, a tab or
// "(" (the "mapkey(continued)" lines); "mapkeys_alt\teile" is a path. Such lines may repeat, and
// nothing that treats lines as paths (quoting, checking) touches them.
bool isMapkeyLine(std::string_view line);

// True when the line holds a blank, a comma or a semicolon, which the CAD system reads as the
// end of a path unless the path stands in double quotes.
bool needsQuotes(std::string_view line);

// The line in double quotes when it needs them; a line already in quotes, a comment, a mapkey
// line and the empty line are left as they are.
std::string quotedEntry(const std::string& line);

// --- where lines end --------------------------------------------------------------------------

// Which bytes end a line.
enum class LineRule {
    // CR LF, a lone LF and a lone CR each end a line: how the CAD system reads a list.
    CadReader,
    // CR LF and a lone CR; a lone LF belongs to the line: the list file as the window writes it
    // and reads it back, so that an entry read is the entry written.
    ListFile,
    // A lone LF: a file from a Unix editor (see hasOnlyLfLineEnds).
    Lf,
};

// How a line ended.
enum class LineEnd { None, CrLf, Lf, Cr };

// The lines of `bytes` by the rule, without their line ends: a last line without a line end is
// a line. The end of the bytes is tested before each line, so no bytes give no line and a
// closing line end adds no empty line.
std::vector<std::string_view> splitLines(std::string_view bytes, LineRule rule);

// How many lines splitLines would give, without making the list of them (a file of millions
// of short lines would cost several times its size).
std::size_t countLines(std::string_view bytes, LineRule rule);

// True for bytes with an LF and no CR at all, as Unix editors write a list: by the list file's
// own rule they would be one line of the whole file.
bool hasOnlyLfLineEnds(std::string_view bytes);

// Of a longer line the splitter keeps only this much: no path the CAD system takes is as long,
// so the rest can only be counted, and memory does not grow with the longest line.
inline constexpr std::size_t kKeptLineBytes = 4096;

struct SplitLine {
    // The line's first kKeptLineBytes bytes at most, without its line end.
    std::string_view bytes;
    // Its whole length in bytes.
    std::size_t length;
    LineEnd end;
};

// Cuts a stream of bytes into lines the way the CAD system reads a list (LineRule::CadReader),
// as splitLines does with bytes given whole. The bytes may come in pieces of any size.
class LineSplitter {
  public:
    // Calls `onLine` with each line completed by these bytes.
    void feed(std::string_view bytes, const std::function<void(const SplitLine&)>& onLine);
    // Calls `onLine` with the last line, when it had no line end.
    void finish(const std::function<void(const SplitLine&)>& onLine);

  private:
    void take(std::string_view bytes);
    std::string kept_;
    std::size_t length_ = 0;
    // The last piece ended with a CR: its line waits in kept_ for the next byte.
    bool pendingCr_ = false;
};

}  // namespace wegnetz
