// A deliberately plain model of the list generation, of duplicate removal, of the list file's
// bytes and of wegnetz-lst's options: one thread, std::filesystem, nothing of the program's own
// code. The comparison tests hold the program's output against it byte for byte, so it is kept
// short enough to be checked by reading.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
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
// How far wegnetz-lst --only-with walks through folders it leaves out (or --max-entries, if
// that is more).
constexpr std::size_t kOnlyWithWalkLimit = 1000000;
constexpr std::size_t kMaxEntriesLimit = 10000000;
// How many folders of each kind wegnetz-lst names that it could not list.
constexpr std::size_t kNamedMissing = 1000;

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

// Folders whose opening fails by their last name, as the test's preload library makes it
// fail in the program: `vanish` as gone (ENOENT), `deny` as not to be read (EACCES).
struct Faults {
    std::vector<std::string> vanish;
    std::vector<std::string> deny;
};

// The subdirectories of the directory `path` names: real ones, and links to directories
// except one that leads back to `path` itself or to a folder its text passes through. (The
// random trees hold links on POSIX systems only; on Windows every directory entry counts.)
Subdirectories subdirectoriesOf(const std::string& path, const Faults& faults = {});

// Names of the files (not directories) directly in `path`; empty when it cannot be listed.
std::vector<std::string> filesIn(const std::string& path, const Faults& faults = {});

struct Walk {
    std::vector<std::string> list;
    // The walk stopped because the next entry would have passed `limit`.
    bool full = false;
    // How many subdirectories the start's own listing gave, before any was left out.
    std::size_t startSubdirectories = 0;
    // Folders whose turn came (the start's listing included).
    std::size_t walked = 0;
    // Folders that exist but could not be listed, and folders a listing of this walk named
    // that were gone when their turn came, in the order met. Their own lines stay.
    std::vector<std::string> unreadable;
    std::vector<std::string> vanished;
};

// One click of "2. Liste erstellen": the start's subdirectories are appended to `list`, then
// every entry of the list from the first on has its subdirectories appended (unless the start
// gave none: then nothing is walked). Folders that `leaveOut` accepts (by name and path) are
// neither appended nor walked. An entry that was in the list before and is no folder is passed
// over silently.
using LeaveOut = std::function<bool(const std::string& name, const std::string& path)>;
Walk walk(std::vector<std::string> list, const std::string& start, std::size_t limit,
          const LeaveOut& leaveOut = {}, const Faults& faults = {});

// The first occurrence of every text stays; empty and "mapkey" lines may repeat.
std::vector<std::string> withoutDuplicates(const std::vector<std::string>& lines);

// The list file's bytes (code page 1252, CR LF after every line), or nothing when a line holds
// a line end (CR or LF) or a character the code page lacks.
std::optional<std::string> listFileBytes(const std::vector<std::string>& lines);
// The lines of a list file's bytes, by the window's reading rule (CR LF or a lone CR ends a line).
std::vector<std::string> listFileLines(const std::string& bytes);
// The lines of a --base file: the window's rule, or split at LF when the file holds no CR.
std::vector<std::string> baseFileLines(const std::string& bytes);

// How a path is named in a message: control characters as \r, \n, \t or \xNN, a byte that is no
// UTF-8 as \xNN (hex in small letters).
std::string shownPath(const std::string& path);
// Whether `text` (taken from a message) names `path`: its shown form whole, or, for one longer
// than 300 bytes, its start and its end with "\xE2\x80\xA6" between.
bool names(const std::string& text, const std::string& path);

// What lies at the path -o names, besides a file or nothing.
enum class TargetKind { File, Folder, NotAFile, WriteProtected, NoFolder };

// The line a second writer adds to the target during the walk.
constexpr const char* kForeignLine = "D:\\fremd\r\n";

struct CliCall {
    std::vector<std::string> starts;
    std::optional<std::string> baseBytes;  // --base: the file's bytes
    bool dedupe = false;
    std::vector<std::string> exclude;
    std::vector<std::string> onlyWith;
    std::vector<std::pair<std::string, std::string>> maps;
    bool quote = false;
    bool allowEmpty = false;
    std::optional<std::size_t> maxEntries;
    TargetKind targetKind = TargetKind::File;
    // Someone appends kForeignLine to the target while the walk runs.
    bool changedDuringWalk = false;
    Faults faults;
};

struct CliResult {
    int exitCode = 0;
    // What the target holds afterwards (nullopt: no file).
    std::optional<std::string> target;
    // Why it ended so, for a failure's report.
    std::string why;
    // Written (0 or 5): the folders named on standard error, each once, as unreadable and as
    // vanished.
    std::set<std::string> unreadable;
    std::set<std::string> vanished;
    // Those met beyond the named ones, which one line counts.
    std::size_t unreadableCounted = 0;
    std::size_t vanishedCounted = 0;
    // Another exit code that is as right, where two refusals before the walk meet and their
    // order is the program's (nothing is written either way).
    std::optional<int> orExit;
    // A refusal's subject that standard error must name (a start, a line), or the target.
    std::optional<std::string> named;
    bool namedTarget = false;
    // Lines the walk gave (the --base file's and the walked ones), before --only-with and
    // the bound: what a --max-entries near the bound is measured against.
    std::size_t walkedLines = 0;
    // What the bound was held against: the walked list, or with --only-with the lines kept.
    std::size_t measured = 0;
    // The folders whose turn came, all walks together.
    std::vector<std::string> walkedFolders;
};

// What `wegnetz-lst OPTIONS START... -o TARGET` does, given what the target held before.
CliResult runCli(const CliCall& call, const std::optional<std::string>& targetBefore);

// The line --map makes of `line` (unchanged where no prefix matches).
std::string mapped(const std::string& line,
                   const std::vector<std::pair<std::string, std::string>>& maps);

}  // namespace wegnetz::reference
