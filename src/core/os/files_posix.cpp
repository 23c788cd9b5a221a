// The POSIX side of whole-file reading and safe replacing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

// Closes the descriptor on every path out of a function.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// Makes a rename durable; a folder that cannot be opened or synced costs only that guarantee.
void syncFolder(const std::string& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

bool NativeSystem::readFile(const std::string& path, std::string& bytes, std::string& error) const {
    bytes.clear();
    // Without O_NONBLOCK a pipe of that name would hold the window until something writes to it.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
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
    return true;
}

bool NativeSystem::writeFileReplacing(const std::string& path, const std::string& bytes,
                                      std::string& error) const {
    if (path.empty()) {
        error = reason(ENOENT);
        return false;
    }
    // Write through a link to the file it names, so the link itself stays in place.
    std::string target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) target = resolved;
    }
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

    const auto cut = target.find_last_of('/');
    const std::string folder =
        cut == std::string::npos ? "." : (cut == 0 ? "/" : target.substr(0, cut));
    const std::string name = cut == std::string::npos ? target : target.substr(cut + 1);
    // The temporary name stays within the length a name may have, however long the target's is.
    std::string temp =
        (folder == "/" ? std::string() : folder) + "/." + name.substr(0, 200) + ".XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        error = reason(errno);
        return false;
    }
    auto fail = [&](int err) {
        ::close(fd.release());
        ::unlink(temp.c_str());
        error = reason(err);
        return false;
    };
    // The new file gets the permissions (and, where allowed, the owner) of the one it replaces,
    // or those of a new file.
    mode_t mode = 0;
    if (exists) {
        mode = existing.st_mode & 07777;
        if (::fchown(fd.get(), existing.st_uid, existing.st_gid) != 0) {
            // Only the owner's group or root may keep them; the file is ours then, as a new one.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) return fail(errno);

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (::close(fd.release()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        error = reason(err);
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        error = reason(err);
        return false;
    }
    syncFolder(folder);
    return true;
}

}  // namespace wegnetz
