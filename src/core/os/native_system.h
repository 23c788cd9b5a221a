// The real operating system, with the drives optionally replaced by folders of the caller's
// choice (tests build several "drives", and an unavailable one, in a temporary folder).
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/os/system.h"

namespace wegnetz {

class NativeSystem : public System {
  public:
    NativeSystem() = default;

    // From now on the drive list holds exactly these drives, given by their roots ("C:\",
    // "Q:\" on Windows; any absolute folders elsewhere, whether they exist or not).
    void injectDrives(std::vector<std::string> roots);

    PathStyle pathStyle() const override { return kNativeStyle; }
    std::string programFolder() const override;
    std::string currentDirectory() const override;

    std::optional<std::uint32_t> attributes(const std::string& path) const override;
    bool isPseudoFileSystem(const std::string& path) const override;
    bool subdirectoryNames(const std::string& dir, std::vector<std::string>& names) const override;
    std::shared_ptr<const DirectoryLister> directoryLister() const override;
    std::vector<std::string> filesNamed(const std::string& dir,
                                        const std::string& name) const override;

    std::vector<std::string> drives() const override;
    std::string driveOf(const std::string& text) const override;
    bool isDriveText(const std::string& text) const override;
    std::string driveRoot(const std::string& driveText) const override;
    std::string drivePartOfPath(const std::string& path) const override;

    bool readFile(const std::string& path, std::string& bytes, std::string& error,
                  FileStamp* stamp = nullptr) const override;
    FileStamp fileStamp(const std::string& path) const override;
    using System::writeFileReplacing;
    bool writeFileReplacing(const std::string& path, ByteSource& bytes, std::string& error,
                            SaveCheck* check = nullptr) const override;

    unsigned ansiCodePage() const override;
    bool toAnsi(const std::string& utf8, std::string& ansi) const override;
    std::string fromAnsi(const std::string& ansi) const override;

  private:
    // Roots of the drives: the injected ones, or those the system reports.
    std::vector<std::string> driveRoots() const;

    std::optional<std::vector<std::string>> injectedRoots_;
    // The system's drive roots, read again at most once a second: a walk asks for the drive
    // of every directory it opens, and reading the mount table each time would cost more than
    // the listing itself.
    mutable std::mutex rootsMutex_;
    mutable std::vector<std::string> cachedRoots_;
    mutable std::chrono::steady_clock::time_point rootsReadAt_{};
};

}  // namespace wegnetz
