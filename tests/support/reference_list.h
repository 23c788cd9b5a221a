// A deliberately plain model of the list generation, of duplicate removal, of the list file's
// bytes and of wegnetz-lst's options: one thread, std::filesystem, nothing of the program's own
// code. The comparison tests hold the program's output against it byte for byte, so it is kept
// short enough to be checked by reading.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wegnetz::reference {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr bool kIgnoreCase = true;
#else
constexpr char kSeparator = '/';
constexpr bool kIgnoreCase = false;
#endif

constexpr std::size_t kMaxEntries = 32767;
// How far wegnetz-lst --only-with walks through folders it leaves out.
constexpr std::size_t kOnlyWithWalkLimit = 1000000;

// Sorts before, with or after as names are ordered in a listing: each letter's case folded
// (ASCII and Latin-1 letters, the ones the random trees use), then byte by byte.
int compareNames(const std::string& a, const std::string& b);

// `*`, `?`, `[abc]`, `[a-z]`, `[!a]` over whole characters; ignoreCase folds both sides.
bool globMatches(const std::string& pattern, const std::string& text, bool ignoreCase);

enum class DirState { Listed, NotADirectory, Unreadable };

struct Subdirectories {
    DirState state = DirState::NotADirectory;
    std::vector<std::string> names;  // in list order
};

// The subdirectories of the directory `path` names: real ones, and links to directories
// except one that leads back to `path` itself or to a folder its text passes through. (The
// random trees hold links on POSIX systems only; on Windows every directory entry counts.)
Subdirectories subdirectoriesOf(const std::string& path);

// Names of the files (not directories) directly in `path`; empty when it cannot be listed.
std::vector<std::string> filesIn(const std::string& path);

struct Walk {
    std::vector<std::string> list;
    // The walk stopped because the next entry would have passed `limit`.
    bool full = false;
    std::vector<std::string> unreadable;
};

// One click of "2. Liste erstellen": the start's subdirectories are appended to `list`, then
// every entry of the list from the first on has its subdirectories appended (unless the start
// gave none: then nothing is walked). Folders that `leaveOut` accepts (by name and path) are
// neither appended nor walked.
using LeaveOut = std::function<bool(const std::string& name, const std::string& path)>;
Walk walk(std::vector<std::string> list, const std::string& start, std::size_t limit,
          const LeaveOut& leaveOut = {});

// The first occurrence of every text stays; empty and "mapkey" lines may repeat.
std::vector<std::string> withoutDuplicates(const std::vector<std::string>& lines);

// The list file's bytes (code page 1252, CR LF after every line), or nothing when a line holds
// a CR, an LF or a character the code page lacks.
std::optional<std::string> listFileBytes(const std::vector<std::string>& lines);
// The lines of a list file's bytes, by the window's reading rule (CR LF or a lone CR ends a line).
std::vector<std::string> listFileLines(const std::string& bytes);

struct CliCall {
    std::vector<std::string> starts;
    std::optional<std::string> baseBytes;  // --base: the file's bytes
    bool dedupe = false;
    std::vector<std::string> exclude;
    std::vector<std::string> onlyWith;
    std::vector<std::pair<std::string, std::string>> maps;
    bool quote = false;
    bool allowEmpty = false;
};

struct CliResult {
    int exitCode = 0;
    // What the target holds afterwards (nullopt: no file).
    std::optional<std::string> target;
    // Why it ended so, for a failure's report.
    std::string why;
};

// What `wegnetz-lst OPTIONS START... -o TARGET` does, given what the target held before.
CliResult runCli(const CliCall& call, const std::optional<std::string>& targetBefore);

// The line --map makes of `line` (unchanged where no prefix matches).
std::string mapped(const std::string& line,
                   const std::vector<std::pair<std::string, std::string>>& maps);

}  // namespace wegnetz::reference
