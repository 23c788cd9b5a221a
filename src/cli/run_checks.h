// What is plainly wrong with a run before anything is walked: the targets, the base list,
// every start and the target, each refused with the line that says why. A walk of a network
// drive can take long; a typing error should cost none.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "cli/talk.h"
#include "core/os/numbers.h"
#include "core/os/system.h"

namespace wegnetz::cli {

// A count of entries as a message gives it.
inline std::string bound(std::size_t entries) {
    return germanCount(static_cast<long long>(entries));
}

// What a user can do about a list past its bound, said wherever the bound stops a run.
inline constexpr const char* kBoundHint =
    " (kürzer mit --only-with oder --exclude, länger mit --max-entries N)";

// The lines of a base list, by the window's reading rules, into `lines`; `lfAlone` says they
// were taken as ending in LF. A file that does not fit in `maxEntries` is refused whole.
std::optional<Failure> readBaseLines(const System& os, const std::string& path,
                                     std::size_t maxEntries, std::vector<std::string>& lines,
                                     bool& lfAlone);

// Why a start path cannot be walked, or nothing when it can.
std::optional<Failure> checkStart(const System& os, const std::string& start);

// What is plainly wrong with the target: a path that names no file, a folder that is not there.
std::optional<Failure> checkTarget(const System& os, const std::string& target);

// The entries that cannot stand as one line of the list, each by its index with its message.
std::vector<std::pair<std::size_t, std::string>> linesRefused(
    const std::vector<std::string>& entries, const Options& o);

// An empty list over a target that has lines, refused unless --allow-empty says so.
std::optional<Failure> checkEmptyList(const System& os, const std::vector<std::string>& entries,
                                      const Options& o);

// The start directories and the target, from the command line or the window's settings.
std::optional<Failure> resolveTargets(const System& os, Options& o);

// Whether a start yields a subdirectory to the walk, one that --exclude does not leave out.
bool yieldsSubdirectories(const System& os, const std::string& start, const Options& o);

// The line that refuses a start without a subdirectory.
std::string emptyStart(const std::string& start, const Options& o);

}  // namespace wegnetz::cli
