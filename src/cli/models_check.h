// --check LIST --models: which model the CAD system loads from which folder of the list, and
// which copies the folders before it hide. The CAD system takes a model from the first folder
// of the list that holds one of its name, whatever the others hold, and in that folder the
// highest version.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/list_check.h"
#include "cli/models.h"
#include "cli/options.h"
#include "core/os/directory_lister.h"
#include "core/os/system.h"

namespace wegnetz::cli {

// What the listing of one folder of the list gave: its model files, each name followed by a
// NUL (FoundFiles holds them so), and why it could not be read.
struct FolderListing {
    ListingStatus status = ListingStatus::NotADirectory;
    std::string_view files;
    std::string reason;
};

struct ModelReport {
    // One finding per model found in more than one folder, on the line of the folder it is
    // loaded from, and one per folder that could not be read; in the order of the lines.
    std::vector<Finding> findings;
    long long foldersRead = 0;
    long long models = 0;
    long long hidden = 0;
    long long foldersWithoutModel = 0;
    long long foldersUnreadable = 0;
    // Bytes the names' index took beside the names themselves (for the benchmark).
    std::size_t indexBytes = 0;
};

// The report over the folders of a list, each once, in the CAD system's order, and what their
// listings gave (listings[i] for folders[i]). The names stay where the listings hold them and
// are sorted through an index of 16 bytes a file, so a library of 300,000 models costs less
// than twice its names.
ModelReport reportModels(const std::vector<ListedFolder>& folders,
                         const std::vector<FolderListing>& listings, const ModelTypes& types);

// The summary after the findings, one line each, German.
std::vector<std::string> summaryLines(const ModelReport& report);

// The listing's filter: the files that are models.
class ModelFilter : public FileFilter {
  public:
    explicit ModelFilter(ModelTypes types) : types_(std::move(types)) {}
    bool wants(std::string_view name) const override;

  private:
    ModelTypes types_;
};

struct ModelsCheck {
    // The list was read; else `error` says why, and nothing else counts.
    bool read = false;
    std::string error;
    // The listing broke off (out of memory, no descriptor to be had): no report.
    bool failed = false;
    std::string failure;
    long long lines = 0;
    ModelReport report;
};

// Reads the list as checkListFile does (its findings go to `onFinding`), lists the files of
// every folder found once, all of them through the walk's own machinery (in parallel, in list
// order, as many in flight as the share rewards), and reports the models. The lines are read
// without asking the system about any folder (each taken to exist), and the folders found so
// far are listed while the reading goes on; where every one of them exists, that reading's
// findings are the check's. Else the lines are read a second time for the findings, the
// system asked only about what the listings did not find. `progress`, when given, hears how
// far the listing is.
ModelsCheck checkModels(const System& os, std::shared_ptr<const DirectoryLister> lister,
                        const std::string& path, const CheckSettings& settings,
                        const ModelTypes& types,
                        const std::function<void(const Finding&)>& onFinding,
                        const std::function<void(const std::string&)>& progress = {});

// Where the run of --check --models talks: the report (standard output), a message, a line of
// the summary and the progress (an empty text clears it; unset: none shown).
struct ModelsTalk {
    std::function<void(const std::string&)> out;
    std::function<void(const std::string&)> message;
    std::function<void(const std::string&)> summary;
    std::function<void(const std::string&)> progress;
};

// The whole run of --check LIST --models: the list's findings and the models', one line each
// ("LIST:LINE: TEXT"), then the summary. The exit code: 4 with any finding, 1 when the list
// cannot be read or the listing broke off, else 0.
int runModelsCheck(const System& os, const Options& options, const CheckSettings& settings,
                   const ModelsTalk& talk);

}  // namespace wegnetz::cli
