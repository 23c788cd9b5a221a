// The POSIX side of the operating system layer: paths, attributes, listings and drives.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/os/handles_posix.h"
#include "core/os/native_system.h"

namespace wegnetz {

namespace {

// Suffix that turns a mount point into its drive text: "." is the current directory of the
// drive, as "C:" (without a backslash) is on Windows, so that a drive text stays apart from
// the path of the drive's root.
constexpr const char* kDriveSuffix = "/.";

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string driveTextOfRoot(const std::string& root) {
    return root == "/" ? std::string(kDriveSuffix) : root + kDriveSuffix;
}

std::string rootOfDriveText(const std::string& text) {
    std::string root = text.substr(0, text.size() - 2);
    return root.empty() ? std::string("/") : root;
}

// True when `root` is `path` or an ancestor of it at a component boundary.
bool isUnder(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || path[root.size()] == '/';
}

// "\040" and the like, as /proc/self/mounts escapes blanks in mount points.
std::string unescapeMountField(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string oct = s.substr(i + 1, 3);
            if (oct.size() == 3 &&
                std::all_of(oct.begin(), oct.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(oct, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// File systems that hold users' files: block devices, network shares and the like. Kernel
// pseudo file systems (proc, sysfs, cgroup, tmpfs under /run, ...) are no drives.
bool isRealFileSystem(const std::string& source, const std::string& type) {
    static const char* const kNetwork[] = {"nfs",        "nfs4", "cifs",     "smb3",       "smbfs",
                                           "fuse.sshfs", "9p",   "virtiofs", "fuse.rclone"};
    for (const char* t : kNetwork)
        if (type == t) return true;
    return source.rfind("/dev/", 0) == 0 && type != "squashfs";
}

#ifdef __linux__
// The kernel's own file systems, by the number statfs reports for them (f_type). Their folders
// are tables of processes, devices and settings, made up as they are read; some (proc, sysfs)
// hold links that lead round without end. tmpfs is not among them: users keep files there;
// devtmpfs reports tmpfs's number and is told apart by the mount table, and a tmpfs below /sys
// (where the cgroup hierarchies are mounted) by its place.
constexpr unsigned long kPseudoFileSystems[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0xde5e81e4,  // efivarfs
    0x42494e4d,  // binfmt_misc
    0x6e736673,  // nsfs
    0xf97cff8c,  // selinuxfs
    0x43415d53,  // smackfs
    0x07655821,  // resctrl
};
constexpr unsigned long kTmpfs = 0x01021994;

// The type of the file system mounted last at the longest mount point that holds `path` (a
// path without links), as /proc/self/mounts lists it; "" when the table cannot be read.
std::string mountTypeOf(const std::string& path) {
    std::ifstream mounts("/proc/self/mounts");
    std::string line, found;
    std::size_t longest = 0;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string source, point, type;
        if (!(fields >> source >> point >> type)) continue;
        point = unescapeMountField(point);
        if (point.empty() || !isUnder(path, point) || point.size() < longest) continue;
        longest = point.size();
        found = type;
    }
    return found;
}
#endif

}  // namespace

void NativeSystem::injectDrives(std::vector<std::string> roots) {
    injectedRoots_ = std::move(roots);
}

std::string NativeSystem::programFolder() const {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return currentDirectory();
    std::string exe(buf, static_cast<std::size_t>(n));
    const auto cut = exe.find_last_of('/');
    return cut == 0 ? std::string("/") : exe.substr(0, cut);
}

std::string NativeSystem::currentDirectory() const {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf) == nullptr) return "/";
    return buf;
}

std::optional<std::uint32_t> NativeSystem::attributes(const std::string& path) const {
    if (path.empty()) return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return S_ISDIR(st.st_mode) ? kAttributeDirectory : 128u;  // 128: a normal file
}

bool NativeSystem::isPseudoFileSystem(const std::string& path) const {
#ifdef __linux__
    struct statfs fs {};
    if (path.empty() || ::statfs(path.c_str(), &fs) != 0) return false;
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xffffffffUL;
    for (unsigned long magic : kPseudoFileSystems)
        if (type == magic) return true;
    if (type != kTmpfs) return false;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;
    const std::string resolved(real);
    std::free(real);
    // A tmpfs below /sys only holds the mount points of the cgroup hierarchies.
    return isUnder(resolved, "/sys") || mountTypeOf(resolved) == "devtmpfs";
#else
    (void)path;
    return false;
#endif
}

namespace {

// No descriptor to be had: the process is at its limit (EMFILE) or the system at its own
// (ENFILE). Says nothing about the directory; the walk waits and tries again.
bool outOfDescriptors(int err) { return err == EMFILE || err == ENFILE; }

// The listing's reason for a directory that cannot be read, in the words of the window.
std::string listingReason(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return "Zugriff verweigert";
        case EIO:
            return "Ein-/Ausgabefehler";
        case ENAMETOOLONG:
            return "Der Pfad ist zu lang";
        default:
            return std::strerror(err);
    }
}

// A directory held open by its descriptor, so that its subdirectories open by their name
// alone: the system then looks up one name instead of every component of a long path.
class PosixOpenDirectory : public OpenDirectory {
  public:
    explicit PosixOpenDirectory(Descriptor fd) : fd_(std::move(fd)) {}
    int fd() const { return fd_.get(); }

  private:
    Descriptor fd_;
};

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

#ifdef __linux__
// The entries as the kernel hands them out (struct linux_dirent64): read raw, so that the
// listing costs one open, the reads and one close, and nothing else unless a type is unknown.
constexpr std::size_t kDirentReclenAt = 16;
constexpr std::size_t kDirentTypeAt = 18;
constexpr std::size_t kDirentNameAt = 19;
#endif

// Reads the names of the subdirectories of the open directory `fd` (its path is `path`) into
// out.names, as far as the request wants them, and the files its filter wants into out.files.
// Returns 0, or the error that cut the reading short.
int readEntries(int fd, const std::string& path, const ListingRequest& request, Listing& out) {
    std::vector<std::string>& names = out.names;
    const bool dirs = request.subdirectories;
    const FileFilter* filter = request.files;
    const bool firstIsEnough = filter != nullptr && filter->firstIsEnough();
    bool fileFound = false;
    // Whether a file of this name is still to be reported: asked before anything is looked up.
    auto wantsFile = [&](const char* name) {
        return filter != nullptr && !(firstIsEnough && fileFound) && filter->wants(name);
    };
    auto addFile = [&](const char* name) {
        out.files.append(name);
        out.files.push_back('\0');
        fileFound = true;
    };
    // Identities of the directory and its ancestors along the path, read only when a link
    // turns up (links are rare; a loop of them must not fill the list).
    std::vector<std::pair<dev_t, ino_t>> along;
    bool alongRead = false;
    auto leadsBack = [&](const struct stat& target) {
        if (!alongRead) {
            alongRead = true;
            std::string p = path;
            while (true) {
                struct stat st {};
                if (::stat(p.c_str(), &st) == 0) along.emplace_back(st.st_dev, st.st_ino);
                if (p == "/") break;
                const auto cut = p.find_last_of('/');
                if (cut == std::string::npos) break;
                p = cut == 0 ? std::string("/") : p.substr(0, cut);
            }
        }
        return std::any_of(along.begin(), along.end(), [&](const auto& id) {
            return id.first == target.st_dev && id.second == target.st_ino;
        });
    };
    auto consider = [&](const char* name, unsigned char type) {
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) return;
        if (type == DT_DIR) {
            if (dirs) names.emplace_back(name);
        } else if (type == DT_REG) {
            if (wantsFile(name)) addFile(name);
        } else if (type == DT_LNK || type == DT_UNKNOWN) {
            // Looked up only when it could be something the caller wants.
            const bool file = wantsFile(name);
            if (!dirs && !file) return;
            struct stat lst {};
            if (::fstatat(fd, name, &lst, AT_SYMLINK_NOFOLLOW) != 0) return;
            if (S_ISDIR(lst.st_mode)) {
                if (dirs) names.emplace_back(name);
            } else if (S_ISREG(lst.st_mode)) {
                if (file) addFile(name);
            } else if (S_ISLNK(lst.st_mode)) {
                struct stat st {};
                if (::fstatat(fd, name, &st, 0) != 0) return;
                if (S_ISDIR(st.st_mode)) {
                    if (dirs && !leadsBack(st)) names.emplace_back(name);
                } else if (S_ISREG(st.st_mode) && file) {
                    addFile(name);
                }
            }
        }
    };
#ifdef __linux__
    thread_local std::vector<char> buffer(std::size_t{32} * 1024);
    while (true) {
        const long n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (long at = 0; at < n;) {
            const char* e = buffer.data() + at;
            unsigned short reclen = 0;
            std::memcpy(&reclen, e + kDirentReclenAt, sizeof reclen);
            consider(e + kDirentNameAt, static_cast<unsigned char>(e[kDirentTypeAt]));
            at += reclen;
        }
    }
#else
    Descriptor own(::dup(fd));
    if (!own) return errno;
    DirectoryStream d(::fdopendir(own.get()));
    if (!d) return errno;
    // The stream closes the descriptor now.
    own.release();
    errno = 0;
    while (dirent* e = ::readdir(d.get())) consider(e->d_name, e->d_type);
    return errno;
#endif
}

void listPosix(const ListingRequest& request, Listing& out) {
    out.names.clear();
    out.files.clear();
    out.open.reset();
    out.reason.clear();
    out.status = ListingStatus::NotADirectory;
    if (request.path.empty()) return;
    const std::string path(request.path);
    // Too long for the system to take as a path: listing it through its parent would give
    // entries nobody can open by their path, and a list that depended on how the walk went.
    if (path.size() >= PATH_MAX) {
        out.status = ListingStatus::Unreadable;
        out.reason = listingReason(ENAMETOOLONG);
        return;
    }
    const auto* parent = dynamic_cast<const PosixOpenDirectory*>(request.parent);
    std::string name;
    if (parent != nullptr && !request.name.empty()) name.assign(request.name);
    const int at = name.empty() ? AT_FDCWD : parent->fd();
    const char* target = name.empty() ? path.c_str() : name.c_str();
    // Held so that a name the list cannot take (out of memory) does not leave it open.
    Descriptor fd(::openat(at, target, kOpenFlags));
    if (!fd) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return;
        if (outOfDescriptors(err)) {
            out.status = ListingStatus::NoDescriptor;
            return;
        }
        // The listing failed: only now ask whether a directory stands there, so that one that
        // exists but cannot be read is told from a name that is no directory.
        struct stat st {};
        const bool isDir = ::fstatat(at, target, &st, 0) == 0 && S_ISDIR(st.st_mode);
        const int statErr = isDir ? 0 : errno;
        if (isDir || statErr == EIO || statErr == ENAMETOOLONG) {
            out.status = ListingStatus::Unreadable;
            out.reason = listingReason(err);
        }
        return;
    }
    const int err = readEntries(fd.get(), path, request, out);
    if (err != 0) {
        // A listing cut short is no listing: half of the subdirectories would pass for all.
        out.names.clear();
        out.files.clear();
        if (outOfDescriptors(err)) {
            out.status = ListingStatus::NoDescriptor;
            return;
        }
        out.status = ListingStatus::Unreadable;
        out.reason = listingReason(err);
        return;
    }
    out.status = ListingStatus::Listed;
    // Kept for the subdirectories found, or, where none were asked for, because the walk knows
    // of folders in it.
    if (request.keepOpen && (!out.names.empty() || !request.subdirectories))
        out.open = std::make_shared<PosixOpenDirectory>(std::move(fd));
}

class PosixLister : public DirectoryLister {
  public:
    void list(const ListingRequest& request, Listing& out) const override {
        listPosix(request, out);
    }
};

}  // namespace

bool NativeSystem::subdirectoryNames(const std::string& dir,
                                     std::vector<std::string>& names) const {
    Listing l;
    ListingRequest request;
    request.path = dir;
    listPosix(request, l);
    names = std::move(l.names);
    return l.status == ListingStatus::Listed;
}

std::shared_ptr<const DirectoryLister> NativeSystem::directoryLister() const {
    static const std::shared_ptr<const DirectoryLister> lister = std::make_shared<PosixLister>();
    return lister;
}

std::vector<std::string> NativeSystem::filesNamed(const std::string& dir,
                                                  const std::string& name) const {
    std::vector<std::string> found;
    if (dir.empty() || name.empty()) return found;
    const Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return found;
    struct stat st {};
    if (::fstatat(fd.get(), name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode))
        found.push_back(name);
    return found;
}

std::vector<std::string> NativeSystem::driveRoots() const {
    if (injectedRoots_) return *injectedRoots_;
    std::lock_guard<std::mutex> lock(rootsMutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!cachedRoots_.empty() && now - rootsReadAt_ < std::chrono::seconds(1)) return cachedRoots_;
    std::vector<std::string> roots{"/"};
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string source, point, type;
        if (!(fields >> source >> point >> type)) continue;
        point = unescapeMountField(point);
        if (point == "/" || point.empty() || point[0] != '/') continue;
        if (point.rfind("/proc", 0) == 0 || point.rfind("/sys", 0) == 0 ||
            point.rfind("/dev", 0) == 0 || point.rfind("/run", 0) == 0)
            continue;
        if (!isRealFileSystem(source, type)) continue;
        if (std::find(roots.begin(), roots.end(), point) == roots.end()) roots.push_back(point);
    }
    std::sort(roots.begin() + 1, roots.end());
    cachedRoots_ = roots;
    rootsReadAt_ = now;
    return roots;
}

std::vector<std::string> NativeSystem::drives() const {
    std::vector<std::string> texts;
    for (const auto& r : driveRoots()) texts.push_back(driveTextOfRoot(r));
    return texts;
}

bool NativeSystem::isDriveText(const std::string& text) const {
    return endsWith(text, kDriveSuffix);
}

std::string NativeSystem::driveOf(const std::string& text) const {
    const std::string path = isDriveText(text) ? rootOfDriveText(text) : text;
    std::string best;
    for (const auto& r : driveRoots()) {
        const std::string root = r.size() > 1 && r.back() == '/' ? r.substr(0, r.size() - 1) : r;
        if (isUnder(path, root) && (best.empty() || root.size() > best.size())) best = root;
    }
    return best.empty() ? std::string() : driveTextOfRoot(best);
}

std::string NativeSystem::driveRoot(const std::string& driveText) const {
    if (isDriveText(driveText)) return rootOfDriveText(driveText);
    const std::string drive = driveOf(driveText);
    return drive.empty() ? std::string() : rootOfDriveText(drive);
}

std::string NativeSystem::drivePartOfPath(const std::string& path) const { return driveOf(path); }

}  // namespace wegnetz
