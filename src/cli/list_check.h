// The check of a list file against what the CAD system makes of it: each finding names a
// line and what would be misread there, or what costs a look-up for nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/path_rules.h"
#include "cli/seen_paths.h"
#include "core/os/system.h"

namespace wegnetz::cli {

// Longest path the CAD system takes.
inline constexpr std::size_t kMaxPathCharacters = 260;

struct Finding {
    // 1 for the first line.
    long long line;
    std::string text;
};

// The value of an environment variable, nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// A path with its variables replaced by their values: "%NAME%", "${NAME}" and "$NAME" (a
// letter or "_" first, then letters, digits, "_"). A "%" or "$" that begins no variable name
// stays as it is; `unset` names each variable that is not set, in the order they stand.
struct Expansion {
    std::string path;
    std::vector<std::string> unset;
};
Expansion expandVariables(std::string_view path, const EnvironmentLookup& environment);

// The CAD system's start folder, the mappings written to the clients, and the system's path
// style, all as the check needs them to find the folder a line names.
struct CheckSettings {
    // Relative lines are looked for from here (an absolute path).
    std::string relativeTo;
    std::vector<PathMapping> mappings;
    EnvironmentLookup environment;
    PathStyle style = kNativeStyle;
};

// Checks the lines of one list file, one after the other, as they are read: it keeps only what
// the duplicate test needs (one key per distinct path), so a file of any length can be checked.
// Comment and mapkey lines are left alone; a path in double quotes is checked without them.
class ListChecker {
  public:
    ListChecker(const System& os, CheckSettings settings);

    // The findings of the next line (its bytes in the code page, without the line end), in
    // the order they are found; several where it has several problems.
    std::vector<Finding> line(std::string_view bytes);
    long long lines() const { return lines_; }

  private:
    void checkPath(const std::string& path, std::vector<Finding>& out);

    const System& os_;
    CheckSettings settings_;
    long long lines_ = 0;
    // Each path's first line, keyed by the path as the file system compares it.
    SeenPaths seen_;
};

// Cuts a stream of bytes into lines the way the check reads a list: CR LF, a lone LF and a
// lone CR each end a line; a last line without a line end is a line, and a closing line end
// adds no empty line. The bytes may come in pieces of any size.
class LineSplitter {
  public:
    // Calls `onLine` with each line completed by these bytes.
    void feed(std::string_view bytes, const std::function<void(std::string_view)>& onLine);
    // Calls `onLine` with the last line, when it had no line end.
    void finish(const std::function<void(std::string_view)>& onLine);

  private:
    std::string partial_;
    bool afterCr_ = false;
};

// Checks a list file read piece by piece, so its memory does not grow with its length beyond
// the duplicate test's keys; `onFinding` hears each finding as it is found. Returns false,
// with the system's reason in `error`, when the file cannot be read; the findings heard so far
// stand.
bool checkListFile(const System& os, const std::string& path, CheckSettings settings,
                   const std::function<void(const Finding&)>& onFinding, long long& lines,
                   std::string& error);

// The findings of a whole list given as its bytes (for the parts' tests and small lists).
std::vector<Finding> checkListBytes(const System& os, std::string_view bytes,
                                    CheckSettings settings);

}  // namespace wegnetz::cli
