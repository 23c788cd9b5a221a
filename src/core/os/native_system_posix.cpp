// The POSIX side of the operating system layer: paths, attributes, listings and drives.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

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

}  // namespace

void NativeSystem::injectDrives(std::vector<std::string> roots) {
    injectedRoots_ = std::move(roots);
}

char NativeSystem::separator() const { return '/'; }

bool NativeSystem::isRoot(const std::string& path) const { return path == "/"; }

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

bool NativeSystem::subdirectoryNames(const std::string& dir,
                                     std::vector<std::string>& names) const {
    names.clear();
    if (dir.empty()) return false;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    const int fd = ::dirfd(d);
    // Identities of dir and its ancestors along the path, read only when a link turns up.
    std::vector<std::pair<dev_t, ino_t>> along;
    auto leadsBack = [&](const struct stat& target) {
        if (along.empty()) {
            std::string p = dir;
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
    while (dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        if (e->d_type == DT_DIR) {
            names.emplace_back(name);
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat lst {};
            if (::fstatat(fd, name, &lst, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(lst.st_mode)) {
                names.emplace_back(name);
            } else if (S_ISLNK(lst.st_mode)) {
                struct stat st {};
                if (::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode) && !leadsBack(st))
                    names.emplace_back(name);
            }
        }
    }
    ::closedir(d);
    return true;
}

std::vector<std::string> NativeSystem::filesNamed(const std::string& dir,
                                                  const std::string& name) const {
    std::vector<std::string> found;
    if (dir.empty() || name.empty()) return found;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return found;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) found.push_back(name);
    ::close(fd);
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
