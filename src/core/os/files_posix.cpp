// The POSIX side of whole-file reading and safe replacing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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
        case EXDEV:
            return "Ungültige Verknüpfung über Gerätegrenzen hinweg";
        case ENXIO:
            return "Kein solches Gerät oder keine solche Adresse";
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

// A save waits this long for the lock of a file another save or reading holds; one of ours lets
// go within moments, so a longer hold is something else, and the save refuses rather than
// hang the window.
constexpr int kLockWaitMilliseconds = 60'000;

constexpr const char* kLockedTooLong =
    "Die Datei ist seit einer Minute von einem anderen Vorgang gesperrt";

std::string lockReason(int err) {
    if (err == EWOULDBLOCK) return kLockedTooLong;
    return "Die Datei lässt sich nicht sperren: " + reason(err);
}

// Takes the lock (LOCK_EX or LOCK_SH) on the file, waiting for its holder to let go. Polls
// instead of blocking, so that a holder that never lets go costs a minute, not the program.
bool takeLock(int fd, int kind, int& err) {
    int waited = 0, pause = 1;
    while (::flock(fd, kind | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || waited >= kLockWaitMilliseconds) {
            err = errno;
            return false;
        }
        const struct timespec nap = {0, pause * 1'000'000L};
        ::nanosleep(&nap, nullptr);
        waited += pause;
        pause = pause < 16 ? pause * 2 : 16;
    }
    return true;
}

// All bytes of an open file, from its start.
bool readAll(int fd, std::string& bytes, int& err) {
    bytes.clear();
    // Sized once from the file: a list of 25 MB read by doubling would hold twice that at the
    // moment it grows.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            bytes.clear();
            return false;
        }
        if (n == 0) return true;
        bytes.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
}

// The bytes of an open file are read and written in pieces of this size: a long list is never
// held whole just to be hashed, copied or compared.
constexpr std::size_t kPiece = std::size_t{1} << 18;

// Reads up to `size` bytes at `at`, retrying after a signal; the count read, -1 with `err`.
ssize_t readAt(int fd, char* into, std::size_t size, off_t at, int& err) {
    while (true) {
        const ssize_t n = ::pread(fd, into, size, at);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        err = errno;
        return -1;
    }
}

// The hash of an open file's bytes, read in pieces from its start.
bool hashOf(int fd, std::uint64_t& hash, int& err) {
    std::vector<char> buf(kPiece);
    ContentHasher h;
    for (off_t at = 0;;) {
        const ssize_t n = readAt(fd, buf.data(), buf.size(), at, err);
        if (n < 0) return false;
        if (n == 0) break;
        h.add(std::string_view(buf.data(), static_cast<std::size_t>(n)));
        at += n;
    }
    hash = h.value();
    return true;
}

// True when two open files hold the same bytes, compared in pieces.
bool sameBytes(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
    std::vector<char> x(kPiece), y(kPiece);
    int err = 0;
    for (off_t at = 0;;) {
        const ssize_t n = readAt(a, x.data(), x.size(), at, err);
        if (n < 0) return false;
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(n)) {
            const ssize_t m = readAt(b, y.data() + got, static_cast<std::size_t>(n) - got,
                                     at + static_cast<off_t>(got), err);
            if (m <= 0) return false;
            got += static_cast<std::size_t>(m);
        }
        if (std::memcmp(x.data(), y.data(), got) != 0) return false;
        if (n == 0) {
            // The end of `a`: `b` must end there too.
            char one = 0;
            return readAt(b, &one, 1, at, err) == 0;
        }
        at += n;
    }
}

// Opens a file to be read, the file a list is: a plain one (a folder, device or pipe under the
// name refused with the reason), `st` as it was once the lock of a save writing it in place was
// waited for, so its bytes are read whole, not half. A file system without locks is read all
// the same.
bool openForReading(const std::string& path, Descriptor& fd, struct stat& st, std::string& error) {
    // Without O_NONBLOCK a pipe of that name would hold the window until something writes to it.
    fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        error = reason(errno);
        return false;
    }
    for (int look = 0; look < 2; ++look) {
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
        int err = 0;
        if (look == 0 && !takeLock(fd.get(), LOCK_SH, err) && err == EWOULDBLOCK) {
            error = kLockedTooLong;
            return false;
        }
    }
    return true;
}

}  // namespace

bool NativeSystem::readFile(const std::string& path, std::string& bytes, std::string& error,
                            FileStamp* stamp) const {
    bytes.clear();
    Descriptor fd;
    struct stat st {};
    if (!openForReading(path, fd, st, error)) return false;
    int err = 0;
    if (!readAll(fd.get(), bytes, err)) {
        error = reason(err);
        return false;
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

bool writeAt(int fd, std::string_view bytes, off_t at, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// What a save wrote: its size and the hash of its bytes, taken from the pieces as they went out.
struct Written {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
};

// Writes the source's bytes from the start of the file. On failure `error` holds the system's
// reason or the source's.
bool writeFrom(int fd, ByteSource& source, Written& written, std::string& error) {
    source.rewind();
    ContentHasher h;
    off_t at = 0;
    while (true) {
        std::string_view piece;
        if (!source.next(piece, error)) return false;
        if (piece.empty()) break;
        int err = 0;
        if (!writeAt(fd, piece, at, err)) {
            error = reason(err);
            return false;
        }
        h.add(piece);
        at += static_cast<off_t>(piece.size());
    }
    written.size = static_cast<std::uint64_t>(at);
    written.hash = h.value();
    return true;
}

// A first pass through the source that writes nothing: where it fails, the target is untouched.
// `size` is how many bytes it gives.
bool sourceWhole(ByteSource& source, std::uint64_t& size, std::string& error) {
    source.rewind();
    size = 0;
    for (std::string_view piece;;) {
        if (!source.next(piece, error)) return false;
        if (piece.empty()) return true;
        size += piece.size();
    }
}

// Copies the bytes of one open file into another from their starts; `to` ends where they end.
bool copyBytes(int from, int to, int& err) {
    std::vector<char> buf(kPiece);
    off_t at = 0;
    while (true) {
        const ssize_t n = readAt(from, buf.data(), buf.size(), at, err);
        if (n < 0) return false;
        if (n == 0) break;
        if (!writeAt(to, std::string_view(buf.data(), static_cast<std::size_t>(n)), at, err))
            return false;
        at += n;
    }
    if (::ftruncate(to, at) != 0) {
        err = errno;
        return false;
    }
    return true;
}

// --- the copy of the old bytes that an in-place save keeps while it writes -------------------

// What the copy's name adds to the list file's: an administrator who finds
// "wegnetz.lst.vor-dem-speichern" beside the list after a crash sees what it is.
constexpr const char* kCopySuffix = ".vor-dem-speichern";

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf) == nullptr) return path;
    return std::string(buf) + "/" + path;
}

// Where the in-place save keeps the old bytes: beside the target, or, where that folder takes
// no new file, in the user's own state folder under the target's whole path
// ("%2Fsrv%2Fcad%2Fwegnetz.lst.vor-dem-speichern" in ~/.local/state/wegnetz).
std::vector<std::string> copyPlaces(const std::string& target) {
    std::vector<std::string> places{target + kCopySuffix};
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        return places;
    }
    std::string name;
    for (const char c : absolutePath(target)) {
        if (c == '/') {
            name += "%2F";
        } else if (c == '%') {
            name += "%25";
        } else {
            name += c;
        }
    }
    places.push_back(base + "/wegnetz/" + name + kCopySuffix);
    return places;
}

// The folder and its missing parents, only for the user (the state folder of the copies).
void makeFolders(const std::string& folder) {
    for (std::size_t cut = 1; cut != std::string::npos; cut = folder.find('/', cut + 1))
        ::mkdir(folder.substr(0, cut).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
}

std::string interruptedText(const std::string& copy, const std::string& target) {
    return "Ein früheres Speichern wurde unterbrochen: Die alte Liste steht in " + copy +
           ", die Datei " + target +
           " kann unvollständig sein. Prüfen Sie beide Dateien, stellen Sie die richtige Liste "
           "her und löschen Sie danach " +
           copy + ". Es wurde nichts geschrieben";
}

// A copy found before a save means that an earlier in-place save was interrupted. One that
// holds the target's bytes (the save died before its first write, or the target was put back
// by hand) goes; any other is the only whole list there may be, and refuses the save.
// `current` is the target, open, or -1 where it does not exist.
bool settleInterruptedCopies(const std::string& target, int current, std::string& error) {
    for (const std::string& copy : copyPlaces(target)) {
        struct stat st {};
        if (::lstat(copy.c_str(), &st) != 0) continue;
        const Descriptor fd(::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
        if (current >= 0 && fd && S_ISREG(st.st_mode) && sameBytes(fd.get(), current) &&
            ::unlink(copy.c_str()) == 0) {
            syncFolder(folderOf(copy));
            continue;
        }
        error = interruptedText(copy, target);
        return false;
    }
    return true;
}

// Gives the written file `temp` the name `path` where no file has it, so the file appears
// there whole or not at all and never over one another process made meanwhile (then EEXIST).
// A file system that cannot rename so gets a second name made for the file, which fails alike.
bool nameWhereNoFileIs(const std::string& temp, const std::string& path, int& err) {
    int made = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (made != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        made = ::link(temp.c_str(), path.c_str());
        if (made == 0) ::unlink(temp.c_str());
    }
    if (made == 0) return true;
    err = errno;
    ::unlink(temp.c_str());
    return false;
}

// Writes the old bytes (those of `old`, the target open) into the copy, synced with its folder,
// so that they outlast a crash before the target's first byte changes. The copy is written
// under a temporary name first: a crash while it is written leaves no copy that looks whole.
// `copy` names where it went.
bool keepCopy(const std::string& target, int old, mode_t mode, std::string& copy,
              std::string& error) {
    const std::vector<std::string> places = copyPlaces(target);
    int err = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        copy = places[i];
        const std::string folder = folderOf(copy);
        if (i > 0) makeFolders(folder);
        // Beside the target, the name of a save's temporary file, so a later save removes it
        // once it is stale.
        std::string temp = (folder == "/" ? std::string() : folder) + "/" +
                           temporaryPrefix(nameOf(i == 0 ? target : copy)) + "XXXXXX";
        Descriptor fd(::mkstemp(temp.data()));
        if (!fd) {
            err = errno;
            if (i == 0 && (err == EACCES || err == EPERM)) continue;
            break;
        }
        bool kept = true;
        if (::fchmod(fd.get(), mode & 0666) != 0) {
            err = errno;
            kept = false;
        }
        kept = kept && copyBytes(old, fd.get(), err);
        if (kept && ::fsync(fd.get()) != 0) {
            err = errno;
            kept = false;
        }
        if (kept && !fd.close()) {
            err = errno;
            kept = false;
        }
        if (!kept) {
            fd.reset();
            ::unlink(temp.c_str());
            break;
        }
        if (!nameWhereNoFileIs(temp, copy, err)) break;
        syncFolder(folder);
        return true;
    }
    error = "Die alte Liste lässt sich nicht sichern (" + copy + "): " + reason(err) +
            ". Es wurde nichts geschrieben";
    return false;
}

// Never throws: it runs after the new list is in place, where running short of memory must not
// turn a save that succeeded into one reported as failed. The removal is made durable where
// there is memory for the folder's name; a copy that comes back after a crash equals the
// target and goes at the next save.
void dropCopy(const std::string& copy) noexcept {
    ::unlink(copy.c_str());
    try {
        syncFolder(folderOf(copy));
    } catch (...) {
    }
}

// --- the two ways of saving ------------------------------------------------------------------

// A new file beside the target, renamed over it: a failure at any point leaves the target as
// it was. Used only where the new file is the old one in every way that matters (owner, group,
// mode, the one name); returns false with `fallBack` set where it cannot be, so the caller
// writes in place instead. Without `existing` the target is created, never over a file another
// save made meanwhile: then `taken` is set and nothing is written.
bool replaceByRename(const std::string& target, const struct stat* existing, ByteSource& bytes,
                     bool& fallBack, bool& taken, FileStamp& written, std::string& error) {
    fallBack = false;
    taken = false;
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
    Written out;
    if (!writeFrom(fd.get(), bytes, out, error)) {
        drop();
        return false;
    }
    if (::fsync(fd.get()) != 0) return fail(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(errno);
    if (!fd.close()) {
        err = errno;
        ::unlink(temp.c_str());
        error = reason(err);
        return false;
    }
    if (existing) {
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            err = errno;
            ::unlink(temp.c_str());
            // A sticky folder lets only a file's owner replace it; a mount point cannot be.
            if (err == EPERM || err == EACCES || err == EBUSY) {
                fallBack = true;
                return false;
            }
            error = reason(err);
            return false;
        }
    } else {
        // The new file appears whole, and only where no file is: a second save creating the
        // file at the same moment does not vanish under this one's rename.
        if (!nameWhereNoFileIs(temp, target, err)) {
            taken = err == EEXIST;
            error = reason(err);
            return false;
        }
    }
    syncFolder(folder);
    written = stampOf(st);
    written.hash = out.hash;
    return true;
}

// Writes the existing file itself, as a plain overwrite does, keeping its owner, group, mode,
// links and every other property. `fd` is the target, locked, `st` what it was then. Its bytes
// are kept in a copy while the file is written, so that a crash leaves them recoverable, and
// put back from the copy if the writing fails, so that a failure still leaves the file as it
// was. A source that fails fails in a first pass, before anything is kept or written.
bool overwriteInPlace(int fd, const struct stat& st, const std::string& target, ByteSource& bytes,
                      FileStamp& written, std::string& error) {
    std::uint64_t size = 0;
    if (!sourceWhole(bytes, size, error)) return false;
    std::string copy;
    if (!keepCopy(target, fd, st.st_mode, copy, error)) return false;
    // Room for a longer list is taken before the first byte changes, so a full disk refuses
    // the save with the file untouched; the file keeps its size meanwhile (a reader sees no
    // zeros behind the old list). Not every file system can do this; those are written all
    // the same.
    if (size > static_cast<std::uint64_t>(st.st_size)) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 &&
            errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS) {
            error = reason(errno);
            dropCopy(copy);
            return false;
        }
    }
    Written out;
    bool done = writeFrom(fd, bytes, out, error);
    auto failed = [&](int err) {
        error = reason(err);
        done = false;
    };
    if (done && ::ftruncate(fd, static_cast<off_t>(out.size)) != 0) failed(errno);
    if (done && ::fsync(fd) != 0) failed(errno);
    struct stat now {};
    if (done && ::fstat(fd, &now) != 0) failed(errno);
    if (done) {
        dropCopy(copy);
        written = stampOf(now);
        written.hash = out.hash;
        return true;
    }

    int ignored = 0;
    const Descriptor kept(::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    const bool restored = kept && copyBytes(kept.get(), fd, ignored) && ::fsync(fd) == 0;
    if (restored) {
        dropCopy(copy);
    } else {
        error += "; der alte Inhalt der Datei konnte nicht wiederhergestellt werden, er steht in " +
                 copy;
    }
    return false;
}

}  // namespace

bool NativeSystem::writeFileReplacing(const std::string& path, ByteSource& bytes,
                                      std::string& error, SaveCheck* check) const {
    if (check) {
        check->changed = false;
        check->written = FileStamp{};
    }
    if (path.empty()) {
        error = reason(ENOENT);
        return false;
    }
    std::string target;
    if (!followLinks(path, target, error)) return false;
    removeStaleTemporaries(folderOf(target), nameOf(target));

    const FileStamp* expected = check && check->expected ? &*check->expected : nullptr;
    auto refuseChanged = [&](const FileStamp& now) { return check->refuse(now, error); };
    auto done = [&](const FileStamp& written) {
        if (check) check->written = written;
        return true;
    };

    // A second save may take the target from under this one (rename a new file over it while
    // this one waited for the lock, or create it first); the save then starts again with the
    // file the path names now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct stat named {};
        if (::stat(target.c_str(), &named) != 0) {
            if (errno != ENOENT) {
                error = reason(errno);
                return false;
            }
            if (!settleInterruptedCopies(target, -1, error)) return false;
            if (expected && expected->exists) return refuseChanged(FileStamp{});
            bool fallBack = false, taken = false;
            FileStamp written;
            if (replaceByRename(target, nullptr, bytes, fallBack, taken, written, error))
                return done(written);
            if (!taken) return false;
            if (expected) return refuseChanged(fileStamp(target));
            continue;
        }
        if (S_ISDIR(named.st_mode)) {
            error = reason(EISDIR);
            return false;
        }
        // Renaming over a device (say /dev/null) would replace the device itself.
        if (!S_ISREG(named.st_mode)) {
            error = kNotAFile;
            return false;
        }
        // A write-protected file stays protected: a rename would replace it although it may
        // not be written, since only the folder's permissions govern a rename.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            error = reason(errno);
            return false;
        }
        // Opened for writing: a lock on a network file system may ask for that.
        Descriptor fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
        if (!fd) {
            if (errno == ENOENT) continue;
            error = reason(errno);
            return false;
        }
        // Held to the end of the save, for every way of saving: two saves take turns.
        int err = 0;
        // A file system that keeps no locks at all (some network mounts) still renames in one
        // step, so a rename save cannot mix two lists there; only the in-place save, which
        // writes the file itself, needs the lock and refuses without one.
        bool unlocked = false;
        if (!takeLock(fd.get(), LOCK_EX, err)) {
            if (err != ENOLCK && err != EOPNOTSUPP && err != ENOSYS) {
                error = lockReason(err);
                return false;
            }
            unlocked = true;
        }
        struct stat locked {};
        if (::fstat(fd.get(), &locked) != 0) {
            error = reason(errno);
            return false;
        }
        // The save it waited for may have renamed a new file over the one it locked.
        if (::stat(target.c_str(), &named) != 0 || named.st_dev != locked.st_dev ||
            named.st_ino != locked.st_ino)
            continue;
        if (!S_ISREG(locked.st_mode)) {
            error = kNotAFile;
            return false;
        }
        if (!settleInterruptedCopies(target, fd.get(), error)) return false;
        if (expected) {
            // Identity, size and time first: where one of them moved, the file changed. Where
            // they all agree the bytes are still compared, read in pieces: a time kept to the
            // second or two (FAT, many shares) misses an edit of the same length made within it.
            FileStamp now = stampOf(locked);
            if (now.unchangedSince(*expected) && expected->hash) {
                std::uint64_t hash = 0;
                if (!hashOf(fd.get(), hash, err)) {
                    error = reason(err);
                    return false;
                }
                now.hash = hash;
            }
            if (!now.unchangedSince(*expected)) return refuseChanged(now);
        }

        // A second name of the file would keep the old list after a rename, and access lists
        // would be lost: such a file is written in place.
        const bool keepsItsNames = locked.st_nlink == 1 &&
                                   ::fgetxattr(fd.get(), "system.posix_acl_access", nullptr, 0) < 0;
        FileStamp written;
        if (keepsItsNames) {
            bool fallBack = false, taken = false;
            if (replaceByRename(target, &locked, bytes, fallBack, taken, written, error))
                return done(written);
            if (!fallBack) return false;
        }
        if (unlocked) {
            error = lockReason(err);
            return false;
        }
        if (!overwriteInPlace(fd.get(), locked, target, bytes, written, error)) return false;
        return done(written);
    }
    error = "Die Datei wird fortwährend von anderen Vorgängen ersetzt";
    return false;
}

FileStamp NativeSystem::fileStamp(const std::string& path) const {
    FileStamp stamp;
    std::string target, error;
    if (path.empty() || !followLinks(path, target, error)) return stamp;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return stamp;
    stamp = stampOf(st);
    if (!S_ISREG(st.st_mode)) return stamp;
    // Hashed in pieces: the look costs no memory of the file's size.
    Descriptor fd;
    std::uint64_t hash = 0;
    int err = 0;
    if (!openForReading(target, fd, st, error) || !hashOf(fd.get(), hash, err)) return stamp;
    stamp = stampOf(st);
    stamp.hash = hash;
    return stamp;
}

}  // namespace wegnetz
