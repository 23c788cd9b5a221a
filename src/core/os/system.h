// The operating system behind the controls: every file system, drive and code page question the
// program asks goes through this interface. One implementation per system (*_posix.cpp,
// *_win32.cpp); tests use the real one with injected drives.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/os/directory_lister.h"
#include "core/os/file_stamp.h"
#include "core/os/paths.h"

namespace wegnetz {

// Attribute bit of a directory, as the Windows attribute query reports it. The POSIX
// implementation reports the same bit so that DirExists reads alike on both systems.
inline constexpr std::uint32_t kAttributeDirectory = 16;

// The bytes a save writes, made piece by piece while they are written: a long list is then
// never held whole beside its entries.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Back to the first byte: a save may write the bytes more than once (into a new file, and
    // into the target itself where that new file cannot take the target's place).
    virtual void rewind() = 0;
    // The next piece in `piece`, valid until the next call; empty once all bytes came. False
    // when the bytes cannot be made (`error` says why, German): the save then ends without
    // having changed the target.
    virtual bool next(std::string_view& piece, std::string& error) = 0;
};

// Bytes held whole, as one piece.
class BytesSource final : public ByteSource {
  public:
    explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
    void rewind() override { given_ = false; }
    bool next(std::string_view& piece, std::string&) override {
        piece = given_ ? std::string_view() : bytes_;
        given_ = true;
        return true;
    }

  private:
    std::string_view bytes_;
    bool given_ = false;
};

class System {
  public:
    virtual ~System() = default;

    // --- paths ------------------------------------------------------------------------------
    // How this system writes paths (paths.h): Windows's rules or POSIX's.
    virtual PathStyle pathStyle() const = 0;
    // The separator: "\" on Windows, "/" elsewhere.
    char separator() const { return pathStyle().separator; }
    // True when the path is a drive's root ("C:\" or "/"), the only path that ends with the
    // separator.
    bool isRoot(const std::string& path) const { return pathStyle().isRoot(path); }
    // The folder of the running program, without a closing separator unless it is a root.
    virtual std::string programFolder() const = 0;
    // The process's current working directory.
    virtual std::string currentDirectory() const = 0;

    // --- attributes and listings ------------------------------------------------------------
    // The attribute query behind DirExists: nullopt when the query fails for any reason.
    virtual std::optional<std::uint32_t> attributes(const std::string& path) const = 0;
    // True when the path lies on a file system the kernel makes up as it is read (process,
    // device and control tables such as /proc or /sys): its folders are no models' places,
    // and their links lead round without end. False when unsure or when it cannot be asked.
    virtual bool isPseudoFileSystem(const std::string& path) const = 0;
    // Names (not paths) of the immediate subdirectories of dir, in no particular order.
    // A link to a directory counts as a directory, except one that leads back to dir itself or
    // to one of its ancestors along the path, so that no loop of links can fill a list.
    // Returns false when dir cannot be listed.
    virtual bool subdirectoryNames(const std::string& dir,
                                   std::vector<std::string>& names) const = 0;
    // The listing the list generation reads, safe to call from several threads at once. The
    // default lists through subdirectoryNames (one directory at a time, for systems not made
    // for threads) and asks for the attributes only after a listing failed; a system may offer
    // a faster one. Callers may put their own layer around it.
    virtual std::shared_ptr<const DirectoryLister> directoryLister() const;
    // Names of the regular files (and links to them) in dir that equal `name` exactly or, on a
    // system whose names ignore letter case, ignoring case. Empty when dir cannot be listed.
    virtual std::vector<std::string> filesNamed(const std::string& dir,
                                                const std::string& name) const = 0;

    // --- drives -----------------------------------------------------------------------------
    // The drive texts of the drive list, in the order shown. Windows: "C:", "D:", ...; POSIX:
    // the mount point followed by "/." (the drive's current directory, as "C:" is on Windows),
    // "/." for the root file system.
    virtual std::vector<std::string> drives() const = 0;
    // The drive text that a drive text or a path names, or "" when it names no drive of the
    // list. Windows: the first letter in upper case and ":"; POSIX: the longest mount point
    // that is a prefix of the text at a component boundary.
    virtual std::string driveOf(const std::string& text) const = 0;
    // True when the text is a drive text (not a path): a directory list set from it shows the
    // directory it last showed on that drive.
    virtual bool isDriveText(const std::string& text) const = 0;
    // The root of the drive a drive text names: "C:\" for "C:", the mount point on POSIX.
    virtual std::string driveRoot(const std::string& driveText) const = 0;
    // The part of a path that names its drive, as the file panel passes it to its drive list:
    // the first three characters on Windows ("D:\" of "D:\work"), the drive text on POSIX.
    virtual std::string drivePartOfPath(const std::string& path) const = 0;

    // --- files ------------------------------------------------------------------------------
    // Reads a whole file. On failure returns false and puts the system's reason in `error`.
    // `stamp`, when given, receives the file as it was read (its bytes' hash included). A save
    // writing the file in place is waited for, so its bytes are read whole.
    virtual bool readFile(const std::string& path, std::string& bytes, std::string& error,
                          FileStamp* stamp = nullptr) const = 0;
    // The file a path names now, following links as a save does. A file that cannot be read
    // still gets its identity, size and time (without a hash); an absent one `exists` false.
    virtual FileStamp fileStamp(const std::string& path) const = 0;
    // Replaces a file safely, following links to the file they name (created there when it
    // does not exist yet, and only where no other file appeared meanwhile). The bytes go into a
    // new file beside the target, which is then renamed over it in one step, where that new
    // file keeps everything that matters of the old one (owner, group, permissions, access
    // list, its one name): the target then holds the old bytes or the new ones, whole, whatever
    // happens. Elsewhere (POSIX only) the target is written in place: its old bytes are first
    // kept in a synced copy beside it ("<name>.vor-dem-speichern"), removed once the new bytes
    // are synced, and put back if the writing fails; a copy found at the start of a save means
    // an earlier one was interrupted, and the save refuses unless the copy holds the target's
    // bytes. A failure never leaves a truncated or half-written file: it returns false, leaves
    // an existing target as it was, and puts the reason in `error` (German).
    // Every save holds an exclusive lock on the target while it checks and writes, so two
    // writers take turns and never mix their lists. `check`, when given, makes the save refuse
    // a target that changed since `check->expected` (seen under the lock; `changed` set,
    // nothing written) and reports the file as the save left it in `check->written`.
    // The bytes come from `bytes` piece by piece as they are written; where the source fails,
    // the save fails with its error and the target stays as it was (a target written in place
    // is written only after a first pass through the source found every piece). The hash in
    // `check->written` is taken of the pieces as they were written, not read back.
    virtual bool writeFileReplacing(const std::string& path, ByteSource& bytes, std::string& error,
                                    SaveCheck* check = nullptr) const = 0;
    // The same with the bytes held whole.
    bool writeFileReplacing(const std::string& path, std::string_view bytes, std::string& error,
                            SaveCheck* check = nullptr) const {
        BytesSource source(bytes);
        return writeFileReplacing(path, source, error, check);
    }

    // --- code page --------------------------------------------------------------------------
    // Number of the ANSI code page the list file is written in (1252 off Windows).
    virtual unsigned ansiCodePage() const = 0;
    // UTF-8 to the ANSI code page. Returns false, and changes nothing it was not asked to,
    // when a character has no place in the code page (nothing is replaced silently).
    virtual bool toAnsi(const std::string& utf8, std::string& ansi) const = 0;
    // The ANSI code page to UTF-8. Every byte maps to a character.
    virtual std::string fromAnsi(const std::string& ansi) const = 0;
};

}  // namespace wegnetz
