// The check of a list file against what the CAD system makes of it: each finding names a
// line and what would be misread there, or what costs a look-up for nothing. A config.pro is
// checked too: the folders of its search_path options and the files of its search_path_file
// options, each such file as a list of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/path_rules.h"
#include "cli/seen_paths.h"
#include "core/os/list_lines.h"
#include "core/os/paths.h"
#include "core/os/system.h"

namespace wegnetz::cli {

// Longest path the CAD system takes.
inline constexpr std::size_t kMaxPathCharacters = 260;

struct Finding {
    // 1 for the first line.
    long long line;
    std::string text;
    // The file the line belongs to, when it is another than the one checked (a file named by
    // a search_path_file option).
    std::string file;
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

// A path or name shown inside a finding: a long one by its start and end, its control
// characters escaped, so the finding stays one line of the report.
std::string shownInFinding(std::string_view whole);

// A folder a line names, found here: the line, the file it stands in ("" for the file
// checked), the path as the line writes it (without its quotes) and where it was found.
struct ListedFolder {
    long long line;
    std::string file;
    std::string written;
    std::string local;
};

struct ListFacts;

// The CAD system's start folder, the mappings written to the clients, and the system's path
// style, all as the check needs them to find the folder a line names.
struct CheckSettings {
    // Relative lines are looked for from here (an absolute path).
    std::string relativeTo;
    std::vector<PathMapping> mappings;
    EnvironmentLookup environment;
    // The lookup of a Windows client, names ignoring letter case; `environment` when unset.
    EnvironmentLookup environmentAnyCase;
    PathStyle style = kNativeStyle;
    // Hears every folder found, at its first line, in the order the CAD system reads the lines
    // (a file that a config.pro names at that option's line): what the folders hold is for
    // the caller.
    std::function<void(const ListedFolder&)> onFolder;
    // What an earlier reading learnt of each file before its first line (keyed by the file as
    // findings name it, "" for the one checked), so that the next reading of the same files
    // need not read each of them once more for it; a reading fills in what is missing.
    std::shared_ptr<std::unordered_map<std::string, ListFacts>> knownFacts;
};

// The text a list file holds. The CAD system (since Wildfire 4.0) takes a Unicode file by its
// byte-order mark and a file without one in the code page.
enum class TextEncoding { CodePage, Utf8, Utf16Le, Utf16Be };

// Turns a file's bytes into the text the lines are cut from: a Unicode file with its mark into
// UTF-8 without the mark, any other as its bytes (still in the code page).
class TextDecoder {
  public:
    // False, with the reason in `error`, for a file that is text in no way the CAD system
    // reads: UTF-16 without a mark.
    bool feed(std::string_view bytes, const std::function<void(std::string_view)>& onText,
              std::string& error);
    bool finish(const std::function<void(std::string_view)>& onText, std::string& error);
    TextEncoding encoding() const { return encoding_; }
    // A UTF-16 file ending inside a character, or holding half of a surrogate pair.
    bool broken() const { return broken_; }

  private:
    bool decide(const std::function<void(std::string_view)>& onText, std::string& error, bool last);
    void decodeUtf16(std::string_view bytes, const std::function<void(std::string_view)>& onText);
    bool decided_ = false;
    std::string head_;
    TextEncoding encoding_ = TextEncoding::CodePage;
    std::string odd_;
    char16_t high_ = 0;
    bool broken_ = false;
};

// What the check learns of a file before its first finding: the rules its lines are read by.
struct ListFacts {
    TextEncoding encoding = TextEncoding::CodePage;
    // Written for Windows clients (a drive, a server or a "\" in a line): read by Windows rules
    // wherever it is checked.
    bool windows = false;
    // Every line that is not blank or a comment is a config.pro option.
    bool config = false;
    // Some line ends with CR LF or CR.
    bool crLineEnds = false;
    bool brokenUnicode = false;
};

// Checks the lines of one file, one after the other, as they are read: it keeps only what the
// duplicate test needs (one key per distinct folder), so a file of any length can be checked.
// Comment and mapkey lines are left alone; a path in double quotes is checked without them.
class ListChecker {
  public:
    ListChecker(const System& os, CheckSettings settings, ListFacts facts);

    // The findings of the next line, in the order they are found; several where it has
    // several problems.
    std::vector<Finding> line(const SplitLine& split);
    long long lines() const { return lines_; }
    // The files search_path_file options of a config.pro named so far, as found here, each
    // with its line; the caller checks them and clears the list.
    std::vector<std::pair<long long, std::string>>& namedFiles() { return namedFiles_; }

  private:
    struct Located;
    void listLine(std::string_view line, std::vector<Finding>& out);
    void configLine(std::string_view line, std::vector<Finding>& out);
    void checkFolder(const std::string& written, std::vector<Finding>& out);
    std::optional<std::string> checkFile(const std::string& written, std::vector<Finding>& out);
    bool locate(const std::string& expanded, bool file, Located& where, std::vector<Finding>& out);
    std::optional<std::string> findIgnoringCase(const std::string& base,
                                                const std::vector<std::string>& parts, bool file,
                                                std::vector<Finding>& out);
    const std::vector<std::string>& namesIn(const std::string& dir, bool files);
    bool windowsRules() const { return settings_.style.windows || facts_.windows; }

    const System& os_;
    CheckSettings settings_;
    ListFacts facts_;
    long long lines_ = 0;
    long long number_ = 0;
    bool toldLoneLf_ = false;
    // Each folder's first line, keyed by the folder as the client's file system compares it.
    SeenPaths seen_;
    std::vector<std::pair<long long, std::string>> namedFiles_;
    // Folder listings of the lookup ignoring letter case, kept for the next lines.
    std::unordered_map<std::string, std::vector<std::string>> listings_;
};

// The findings of one file, or of a config.pro with the files it names; `forceList` reads the
// file as a list whatever its lines look like (the file of a search_path_file option).
// `onFinding` hears each finding as it is found. Returns false, with the reason in `error`,
// when the file cannot be read or is no text the CAD system reads; the findings heard so far
// stand.
bool checkListFile(const System& os, const std::string& path, CheckSettings settings,
                   const std::function<void(const Finding&)>& onFinding, long long& lines,
                   std::string& error, bool forceList = false);

// The findings of a whole list given as its bytes (for the parts' tests and small lists);
// the files a config.pro names are checked too.
std::vector<Finding> checkListBytes(const System& os, std::string_view bytes,
                                    CheckSettings settings);

}  // namespace wegnetz::cli
