// The POSIX side of whole-file reading and safe replacing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/os/handles_posix.h"
#include "core/os/native_system.h"

namespace wegnetz {

namespace {

// The system's reason in the language of the window for the failures a user meets; any other
// in the system's own words.
std::string reason(int err) {
    switch (err) {
        case ENOENT:
            return "Datei oder Verzeichnis nicht gefunden";
        case ENOTDIR:
            return "Ein Teil des Pfades ist kein Verzeichnis";
        case EISDIR:
            return "Der Pfad nennt ein Verzeichnis";
        case EACCES:
            return "Zugriff verweigert";
        case EPERM:
            return "Vorgang nicht zulässig";
        case EROFS:
            return "Das Dateisystem ist schreibgeschützt";
        case ENOSPC:
            return "Kein Speicherplatz mehr auf dem Datenträger";
        case EDQUOT:
            return "Das Speicherkontingent ist erschöpft";
        case ENAMETOOLONG:
            return "Der Dateiname ist zu lang";
        case ELOOP:
            return "Zu viele Ebenen symbolischer Verknüpfungen";
        case EIO:
            return "Ein-/Ausgabefehler";
        case EBUSY:
            return "Gerät oder Ressource belegt";
        default:
            return std::strerror(err);
    }
}

// A list file is a plain file; a device or a pipe under its name is never read or replaced.
constexpr const char* kNotAFile = "Der Pfad nennt keine gewöhnliche Datei";

constexpr const char* kLinkLoop =
    "Der Pfad ist eine Schleife symbolischer Verknüpfungen und führt auf keine Datei";

// The kernel gives up after 40 links in a row; so does the save.
constexpr int kMaxLinks = 40;

// A temporary file of a save that was killed is removed by a later save once it is this old;
// a younger one may belong to a save running right now in another instance.
constexpr std::time_t kStaleTemporarySeconds = std::time_t{10} * 60;

// Makes a rename durable; a folder that cannot be opened or synced costs only that guarantee.
void syncFolder(const std::string& folder) {
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
}

}  // namespace

namespace {

FileStamp stampOf(const struct stat& st) {
    FileStamp s;
    s.exists = true;
    s.volume = static_cast<std::uint64_t>(st.st_dev);
    s.file = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return s;
}

}  // namespace

FileStamp NativeSystem::fileStamp(const std::string& path) const {
    FileStamp stamp;
    std::string bytes, error;
    if (readFile(path, bytes, error, &stamp)) return stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) stamp = stampOf(st);
    return stamp;
}

bool NativeSystem::readFile(const std::string& path, std::string& bytes, std::string& error,
                            FileStamp* stamp) const {
    bytes.clear();
    // Without O_NONBLOCK a pipe of that name would hold the window until something writes to it.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        error = reason(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = reason(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = reason(EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = kNotAFile;
        return false;
    }
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = reason(errno);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    if (stamp) {
        *stamp = stampOf(st);
        stamp->hash = contentHash(bytes);
    }
    return true;
}

namespace {

std::string folderOf(const std::string& path) {
    const auto cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string nameOf(const std::string& path) {
    const auto cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The path a save writes to: a link is followed to the file it names, link after link, also
// when that file does not exist yet (it is created there), so the link itself stays in place.
bool followLinks(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == kMaxLinks) {
            error = kLinkLoop;
            return false;
        }
        std::string value(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(target.c_str(), value.data(), value.size());
        if (n < 0) {
            error = reason(errno);
            return false;
        }
        value.resize(static_cast<std::size_t>(n));
        if (value.empty()) {
            error = reason(ENOENT);
            return false;
        }
        if (value.front() == '/') {
            target = value;
        } else {
            const std::string folder = folderOf(target);
            target = (folder == "/" ? std::string() : folder) + "/" + value;
        }
    }
}

// The name a temporary file for `name` gets: mkstemp fills in the six X. It stays within the
// length a name may have, however long the target's is.
std::string temporaryPrefix(const std::string& name) {
    std::string prefix(1, '.');
    prefix.append(name, 0, 200);
    prefix.push_back('.');
    return prefix;
}

bool isTemporaryName(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

// Removes the temporary files that saves of this file left behind when they were killed.
// Best effort: a folder that cannot be listed, or a file that cannot go, costs nothing.
void removeStaleTemporaries(const std::string& folder, const std::string& name) {
    const DirectoryStream dir(::opendir(folder.c_str()));
    if (!dir) return;
    const std::string prefix = temporaryPrefix(name);
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string entry = e->d_name;
        if (!isTemporaryName(entry, prefix)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || now - st.st_mtime < kStaleTemporarySeconds) continue;
        ::unlinkat(::dirfd(dir.get()), entry.c_str(), 0);
    }
}

bool writeAll(int fd, const std::string& bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside the target, renamed over it: a failure at any point leaves the target as
// it was. Used only where the new file is the old one in every way that matters (owner, group,
// mode, the one name); returns false with `fallBack` set where it cannot be, so the caller
// writes in place instead.
bool replaceByRename(const std::string& target, const struct stat* existing,
                     const std::string& bytes, bool& fallBack, std::string& error) {
    fallBack = false;
    const std::string folder = folderOf(target);
    std::string temp =
        (folder == "/" ? std::string() : folder) + "/" + temporaryPrefix(nameOf(target)) + "XXXXXX";
    Descriptor fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        // A folder the user may not create files in can still hold a file they may write.
        if (existing && (errno == EACCES || errno == EPERM)) {
            fallBack = true;
            return false;
        }
        error = reason(errno);
        return false;
    }
    auto drop = [&] {
        fd.close();
        ::unlink(temp.c_str());
    };
    auto fail = [&](int err) {
        drop();
        error = reason(err);
        return false;
    };
    mode_t mode = 0;
    if (existing) {
        mode = existing->st_mode & 07777;
        // Only root, or an owner giving the file to one of their own groups, may keep these;
        // anyone else would take the file over, so the save writes in place instead.
        if (::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0) {
            drop();
            fallBack = true;
            return false;
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) {
        if (existing) {
            drop();
            fallBack = true;
            return false;
        }
        return fail(errno);
    }
    if (existing) {
        struct stat now {};
        if (::fstat(fd.get(), &now) != 0 || now.st_uid != existing->st_uid ||
            now.st_gid != existing->st_gid || (now.st_mode & 07777) != mode) {
            drop();
            fallBack = true;
            return false;
        }
    }
    int err = 0;
    if (!writeAll(fd.get(), bytes, err)) return fail(err);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (!fd.close()) {
        err = errno;
        ::unlink(temp.c_str());
        error = reason(err);
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        // A sticky folder lets only a file's owner replace it; a mount point cannot be.
        if (existing && (err == EPERM || err == EACCES || err == EBUSY)) {
            fallBack = true;
            return false;
        }
        error = reason(err);
        return false;
    }
    syncFolder(folder);
    return true;
}

// Writes the existing file itself, as a plain overwrite does, keeping its owner, group, mode,
// links and every other property. Its old bytes are read first and put back if the writing
// fails, so a failure still leaves the file as it was.
bool overwriteInPlace(const std::string& target, const std::string& bytes, std::string& error) {
    Descriptor fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) {
        error = reason(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = reason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = kNotAFile;
        return false;
    }
    std::string old;
    old.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd.get(), buf, sizeof buf, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = reason(errno);
            return false;
        }
        if (n == 0) break;
        old.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    // Room for a longer list is taken before the first byte changes, so a full disk refuses
    // the save with the file untouched. Not every file system can do this; those are written
    // all the same.
    if (bytes.size() > old.size()) {
        const int err = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(bytes.size()));
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL && err != ENOSYS) {
            error = reason(err);
            return false;
        }
    }
    int err = 0;
    bool written = writeAll(fd.get(), bytes, err);
    if (written && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
        err = errno;
        written = false;
    }
    if (written && ::fsync(fd.get()) != 0) {
        err = errno;
        written = false;
    }
    if (written) return true;

    int ignored = 0;
    const bool restored = writeAll(fd.get(), old, ignored) &&
                          ::ftruncate(fd.get(), static_cast<off_t>(old.size())) == 0 &&
                          ::fsync(fd.get()) == 0;
    error = reason(err);
    if (!restored) error += "; der alte Inhalt der Datei konnte nicht wiederhergestellt werden";
    return false;
}

}  // namespace

bool NativeSystem::writeFileReplacing(const std::string& path, const std::string& bytes,
                                      std::string& error, SaveCheck* check) const {
    (void)check;
    if (path.empty()) {
        error = reason(ENOENT);
        return false;
    }
    std::string target;
    if (!followLinks(path, target, error)) return false;

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error = reason(EISDIR);
        return false;
    }
    // Renaming over a device (say /dev/null) would replace the device itself.
    if (exists && !S_ISREG(existing.st_mode)) {
        error = kNotAFile;
        return false;
    }
    // A write-protected file stays protected: a rename would replace it although it may not be
    // written, since only the folder's permissions govern a rename.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        error = reason(errno);
        return false;
    }

    removeStaleTemporaries(folderOf(target), nameOf(target));

    // A second name of the file would keep the old list after a rename, and access lists
    // would be lost: such a file is written in place.
    const bool keepsItsNames =
        !exists || (existing.st_nlink == 1 &&
                    ::getxattr(target.c_str(), "system.posix_acl_access", nullptr, 0) < 0);
    if (keepsItsNames) {
        bool fallBack = false;
        if (replaceByRename(target, exists ? &existing : nullptr, bytes, fallBack, error))
            return true;
        if (!fallBack) return false;
    }
    return overwriteInPlace(target, bytes, error);
}

}  // namespace wegnetz
