// The command line of wegnetz-lst: what it asks for, parsed and checked before anything runs.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/path_rules.h"
#include "core/controls/entry_list.h"
#include "core/os/version.h"

namespace wegnetz::cli {

struct Options {
    enum class Mode { Generate, Check, Help, Version };
    enum class Talk { Auto, Quiet, Verbose };

    Mode mode = Mode::Generate;
    std::vector<std::string> starts;
    std::string output;
    std::string base;
    std::string checkFile;
    bool dedupe = false;
    bool quote = false;
    bool fromSettings = false;
    // An empty list may replace a target that has lines.
    bool allowEmpty = false;
    std::vector<std::string> excludes;
    std::vector<std::string> onlyWith;
    std::vector<PathMapping> mappings;
    // --check: the CAD system's start folder, from which relative lines are read ("" for the
    // current folder).
    std::string relativeTo;
    // --check --models: which model the CAD system loads from which folder of the list, and
    // which copies those hide; `modelTypes` the object types looked for ("" for the usual).
    bool models = false;
    std::string modelTypes;
    // The most entries the written list may hold; the window's list holds no more than its
    // default.
    std::size_t maxEntries = EntryList::kMaxEntries;
    // Auto: progress and summary only when stderr is a terminal.
    Talk talk = Talk::Auto;
    // Walk and build the list as a real run would, then show what it would change in the target
    // instead of writing it.
    bool dryRun = false;
    // On Windows: text redirected to a file or a pipe as UTF-8 instead of the console's code
    // page (elsewhere text is always UTF-8).
    bool utf8 = false;
};

// Which runs an option belongs to. --check refuses every option of Generate: a new option that
// makes lists is refused there without anyone having to remember it.
enum class OptionScope { Generate, Check, Both, Info };

// One option of wegnetz-lst. Parsing, the check of what goes together and --help are all made
// from the table of these, so an option is written down once.
struct OptionSpec {
    const char* longName;
    char shortName;        // 0: none
    const char* argument;  // the value's name in the help; nullptr: the option takes none
    OptionScope scope;
    const char* summary;  // one line, in German
    // The help's text, in German, one "\n" per line, with its examples; {lib}, {map}, {sep}
    // and {work} stand for the example paths of the system the help is shown on.
    const char* details;
    // nullptr for --help and --version, which are answered before anything is parsed.
    std::string (*apply)(Options&, const std::string&);

    bool takesValue() const { return argument != nullptr; }
};

// Every option, in the order of --help.
std::span<const OptionSpec> optionTable();

// The highest --max-entries: far past any library, still a list that fits in memory twice.
inline constexpr std::size_t kMaxEntriesLimit = 10'000'000;

struct ParsedArguments {
    Options options;
    // Empty when the arguments are fine; else one line in German on what is wrong.
    std::string error;
    bool ok() const { return error.empty(); }
};

// Parses the arguments after the program's name. "--help" and "--version" win wherever they
// stand (on Windows "/?" and "-?" too); "--" ends the options, so a start directory may begin
// with "-". "--utf8" counts wherever it stands before "--", also beside "--help" or an error.
ParsedArguments parseArguments(const std::vector<std::string>& args);

// The text of --help, in German, with an example per option and the exit codes.
std::string helpText();

// The help's entry for "--", which ends the options: in the help and the manual page after the
// table's options, though no row of the table, since nothing parses it as an option. Written
// as an option's details are.
inline constexpr const char* kEndOfOptionsDetails =
    "Ende der Optionen: ein START darf danach mit \"-\" beginnen.\n"
    "wegnetz-lst -o wegnetz.lst -- -archiv\n";

// An option's details with the example paths of the system the program runs on in place of
// {lib}, {map}, {sep} and {work}.
std::string withExamplePaths(std::string text);

inline constexpr const char* kVersionText = "wegnetz-lst " WEGNETZ_VERSION;

}  // namespace wegnetz::cli
