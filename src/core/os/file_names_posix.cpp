// The POSIX side of the file names of a directory: readdir with d_type, fstatat only where the
// type is not known or a link must be followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/os/file_names.h"
#include "core/os/handles_posix.h"

namespace wegnetz {

namespace {

// The reasons a user meets when a directory cannot be listed, in the program's language.
std::string listingReason(int err) {
    switch (err) {
        case ENOENT:
            return "Datei oder Verzeichnis nicht gefunden";
        case ENOTDIR:
            return "Der Pfad nennt kein Verzeichnis";
        case EACCES:
            return "Zugriff verweigert";
        case ELOOP:
            return "Zu viele Ebenen symbolischer Verknüpfungen";
        case ENAMETOOLONG:
            return "Der Pfad ist zu lang";
        case EIO:
            return "Ein-/Ausgabefehler";
        default:
            return std::strerror(err);
    }
}

}  // namespace

bool fileNamesIn(const std::string& dir, std::vector<std::string>& names, std::string& error) {
    names.clear();
    if (dir.empty()) {
        error = listingReason(ENOENT);
        return false;
    }
    const DirectoryStream d(::opendir(dir.c_str()));
    if (!d) {
        error = listingReason(errno);
        return false;
    }
    const int fd = ::dirfd(d.get());
    errno = 0;
    while (dirent* e = ::readdir(d.get())) {
        if (e->d_type == DT_REG) {
            names.emplace_back(e->d_name);
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
                names.emplace_back(e->d_name);
        }
        errno = 0;
    }
    // A listing cut short is no listing: the file that was missed may be the one asked for.
    if (errno != 0) {
        error = listingReason(errno);
        names.clear();
        return false;
    }
    return true;
}

}  // namespace wegnetz
