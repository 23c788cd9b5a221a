// The Windows side of the operating system layer: paths, attributes, listings and drives.
// Texts are UTF-8 inside the program and UTF-16 at every system call.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

#include "core/os/handles_win32.h"
#include "core/os/native_system.h"
#include "core/os/paths.h"
#include "core/os/utf16_win32.h"

namespace wegnetz {

namespace {

using win32::FindHandle;
using win32::KernelHandle;
using win32::systemPath;
using win32::toUtf8;
using win32::toWide;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Which file or directory a path leads to, after every link on the way: the volume and the
// file's number on it.
struct Identity {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const Identity& o) const {
        return volume == o.volume && high == o.high && low == o.low;
    }
};

std::optional<Identity> identityOf(const std::wstring& path) {
    // No access rights are needed to read the identity; backup semantics open directories.
    const KernelHandle h(CreateFileW(path.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    return Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The folder a path lies in: "C:\p" for "C:\p\a", "C:\" for "C:\p"; "" at a root or where no
// folder is left ("\\server\share" has none above it).
std::string parentOf(const std::string& path) {
    if (path.size() <= 3 && beginsWithDrive(path)) return std::string();
    const auto cut = path.find_last_of("\\/");
    if (cut == std::string::npos || cut < 2) return std::string();
    if (cut == 2 && beginsWithDrive(path)) return path.substr(0, 3);
    std::string parent = path.substr(0, cut);
    // "\\server" is no folder.
    if (parent.size() > 2 && kWindowsStyle.isSeparator(parent[0]) &&
        kWindowsStyle.isSeparator(parent[1]) && parent.find_first_of("\\/", 2) == std::string::npos)
        return std::string();
    return parent;
}

// A directory entry that is a link (symbolic link or junction) another directory could be
// reached through, so that it can lead in a circle. Other reparse points (cloud placeholders,
// deduplicated files) are ordinary directories. A listing that reports no tag at all (Wine
// shows the Linux links of its drives so) is taken for a link.
bool isDirectoryLink(const WIN32_FIND_DATAW& e) {
    if ((e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
    return e.dwReserved0 == IO_REPARSE_TAG_SYMLINK || e.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT ||
           e.dwReserved0 == 0;
}

bool sameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// dir joined with a name; no second backslash after a root's.
std::string joined(const std::string& dir, const std::string& name) {
    if (!dir.empty() && kWindowsStyle.isSeparator(dir.back())) return dir + name;
    return dir + "\\" + name;
}

}  // namespace

void NativeSystem::injectDrives(std::vector<std::string> roots) {
    injectedRoots_ = std::move(roots);
}

// Windows keeps its process and device tables out of the file system.
bool NativeSystem::isPseudoFileSystem(const std::string& /*path*/) const { return false; }

std::string NativeSystem::programFolder() const {
    std::wstring buf(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return currentDirectory();
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        // Truncated: the path is longer than the buffer.
        buf.assign(buf.size() * 2, L'\0');
    }
    std::string exe = toUtf8(buf);
    const auto cut = exe.find_last_of('\\');
    if (cut == std::string::npos) return currentDirectory();
    std::string folder = exe.substr(0, cut);
    // "C:\wegnetz.exe" lies in the root "C:\", which keeps its backslash.
    if (folder.size() == 2 && beginsWithDrive(folder)) folder += '\\';
    return folder;
}

std::string NativeSystem::currentDirectory() const {
    const DWORD need = GetCurrentDirectoryW(0, nullptr);
    if (need == 0) return "C:\\";
    std::wstring buf(need, L'\0');
    const DWORD n = GetCurrentDirectoryW(need, buf.data());
    if (n == 0 || n >= need) return "C:\\";
    buf.resize(n);
    return toUtf8(buf);
}

std::optional<std::uint32_t> NativeSystem::attributes(const std::string& path) const {
    if (path.empty()) return std::nullopt;
    const auto wide = systemPath(path);
    if (!wide) return std::nullopt;
    const DWORD attrs = GetFileAttributesW(wide->c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return static_cast<std::uint32_t>(attrs);
}

namespace {

bool isDirectoryAt(const std::string& dir) {
    const auto wide = systemPath(dir);
    if (!wide) return false;
    const DWORD attrs = GetFileAttributesW(wide->c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// No handle to be had: the process or the system is out of handles or of the memory they
// take. Says nothing about the directory; the walk waits and tries again.
bool outOfHandles(DWORD err) {
    return err == ERROR_TOO_MANY_OPEN_FILES || err == ERROR_NO_SYSTEM_RESOURCES;
}

// The listing's reason for a directory that cannot be read, in the words of the window.
std::string listingReason(DWORD err) {
    switch (err) {
        case ERROR_ACCESS_DENIED:
            return "Zugriff verweigert";
        case ERROR_FILENAME_EXCED_RANGE:
            return "Der Pfad ist zu lang";
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
        case ERROR_BAD_NETPATH:
        case ERROR_NETWORK_UNREACHABLE:
            return "Die Netzwerkverbindung ist unterbrochen";
        case ERROR_NOT_READY:
            return "Das Gerät ist nicht bereit";
        default:
            return "Fehler " + std::to_string(err);
    }
}

// One listing: FindFirstFileExW on the full path (Windows offers no cheaper way to list a
// directory relative to an open one), with the basic information only and large fetches; the
// attributes are asked for only after a failure, to tell a directory that cannot be read from
// a name that names none. With a file filter the search returns files too (limiting it to
// directories is only a hint to the file system anyway, which most ignore).
void listWin32(const std::string& dir, const ListingRequest& request, Listing& out) {
    out.names.clear();
    out.files.clear();
    out.open.reset();
    out.reason.clear();
    out.status = ListingStatus::NotADirectory;
    if (dir.empty()) return;
    const auto pattern = systemPath(joined(dir, "*"));
    if (!pattern) return;
    WIN32_FIND_DATAW e{};
    const FileFilter* filter = request.files;
    const bool firstIsEnough = filter != nullptr && filter->firstIsEnough();
    const FindHandle find(
        FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &e,
                         filter != nullptr ? FindExSearchNameMatch : FindExSearchLimitToDirectories,
                         nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) {
        const DWORD err = GetLastError();
        if (outOfHandles(err)) {
            out.status = ListingStatus::NoDescriptor;
            return;
        }
        const bool isDir = isDirectoryAt(dir);
        // An empty root has not even "." and ".." to report.
        if (err == ERROR_FILE_NOT_FOUND && isDir) {
            out.status = ListingStatus::Listed;
            return;
        }
        if (isDir) {
            out.status = ListingStatus::Unreadable;
            out.reason = listingReason(err);
        }
        return;
    }

    // Identities of dir and its ancestors along the path, read only when a link turns up.
    std::vector<Identity> along;
    bool alongRead = false;
    bool noHandle = false;
    auto leadsBack = [&](const std::wstring& linkPath) {
        if (!alongRead) {
            alongRead = true;
            for (std::string p = dir; !p.empty(); p = parentOf(p)) {
                const auto wide = systemPath(p);
                if (!wide) continue;
                if (auto id = identityOf(*wide))
                    along.push_back(*id);
                else if (outOfHandles(GetLastError()))
                    noHandle = true;
            }
        }
        const auto target = identityOf(linkPath);
        // A link whose target cannot be reached lists nothing; leave it out. One that could
        // not be looked at for want of a handle is no such link: the listing is tried again.
        if (!target) {
            if (outOfHandles(GetLastError())) noHandle = true;
            return true;
        }
        return std::find(along.begin(), along.end(), *target) != along.end();
    };

    bool fileFound = false;
    do {
        const wchar_t* n = e.cFileName;
        if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            // A file (a link to one included: the search reports the link's own attributes,
            // and a link to a directory carries the directory mark).
            if (filter == nullptr || (firstIsEnough && fileFound)) continue;
            const std::string name = toUtf8(n, wcslen(n));
            if (name.empty() || !filter->wants(name)) continue;
            out.files.append(name);
            out.files.push_back('\0');
            fileFound = true;
            continue;
        }
        if (!request.subdirectories) continue;
        if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
        std::string name = toUtf8(n, wcslen(n));
        if (name.empty()) continue;
        if (isDirectoryLink(e)) {
            const auto linkPath = systemPath(joined(dir, name));
            if (!linkPath || leadsBack(*linkPath)) continue;
        }
        out.names.push_back(std::move(name));
    } while (FindNextFileW(find.get(), &e));
    // A listing cut short (a network drive gone in the middle) is no listing: half of the
    // subdirectories would pass for all of them.
    const DWORD err = GetLastError();
    if (err != ERROR_NO_MORE_FILES || noHandle) {
        out.names.clear();
        out.files.clear();
        if (noHandle || outOfHandles(err)) {
            out.status = ListingStatus::NoDescriptor;
            return;
        }
        out.status = ListingStatus::Unreadable;
        out.reason = listingReason(err);
        return;
    }
    out.status = ListingStatus::Listed;
}

class Win32Lister : public DirectoryLister {
  public:
    void list(const ListingRequest& request, Listing& out) const override {
        listWin32(std::string(request.path), request, out);
    }
};

}  // namespace

bool NativeSystem::subdirectoryNames(const std::string& dir,
                                     std::vector<std::string>& names) const {
    Listing l;
    listWin32(dir, ListingRequest{}, l);
    names = std::move(l.names);
    return l.status == ListingStatus::Listed;
}

std::shared_ptr<const DirectoryLister> NativeSystem::directoryLister() const {
    static const std::shared_ptr<const DirectoryLister> lister = std::make_shared<Win32Lister>();
    return lister;
}

std::vector<std::string> NativeSystem::filesNamed(const std::string& dir,
                                                  const std::string& name) const {
    std::vector<std::string> found;
    if (dir.empty() || name.empty()) return found;
    // The name is matched as it stands, never as a pattern.
    if (name.find_first_of("*?<>\"\\/:|") != std::string::npos) return found;
    const auto wanted = toWide(name);
    const auto pattern = systemPath(joined(dir, name));
    if (!wanted || !pattern) return found;
    WIN32_FIND_DATAW e{};
    const FindHandle find(
        FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &e, FindExSearchNameMatch, nullptr, 0));
    if (!find) return found;
    do {
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring got(e.cFileName);
        // The search also matches 8.3 short names; only the real name counts.
        if (!sameNameIgnoringCase(got, *wanted)) continue;
        found.push_back(toUtf8(got));
    } while (FindNextFileW(find.get(), &e));
    return found;
}

std::vector<std::string> NativeSystem::driveRoots() const {
    if (injectedRoots_) return *injectedRoots_;
    std::vector<std::string> roots;
    const DWORD need = GetLogicalDriveStringsW(0, nullptr);
    if (need == 0) return roots;
    std::wstring buf(need + 1, L'\0');
    const DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(buf.size()), buf.data());
    if (n == 0 || n > buf.size()) return roots;
    for (std::size_t i = 0; i < n && buf[i] != 0;) {
        const std::size_t len = wcslen(buf.c_str() + i);
        roots.push_back(toUtf8(buf.c_str() + i, len));
        i += len + 1;
    }
    return roots;
}

std::vector<std::string> NativeSystem::drives() const {
    std::vector<std::string> texts;
    for (const auto& r : driveRoots()) {
        if (!beginsWithDrive(r)) continue;
        std::string text{upper(r[0]), ':'};
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
    return texts;
}

std::string NativeSystem::driveOf(const std::string& text) const {
    if (!beginsWithDrive(text)) return std::string();
    const std::string drive{upper(text[0]), ':'};
    const auto all = drives();
    return std::find(all.begin(), all.end(), drive) != all.end() ? drive : std::string();
}

bool NativeSystem::isDriveText(const std::string& text) const {
    return text.size() == 2 && beginsWithDrive(text);
}

std::string NativeSystem::driveRoot(const std::string& driveText) const {
    if (!beginsWithDrive(driveText)) return std::string();
    return std::string{upper(driveText[0]), ':', '\\'};
}

std::string NativeSystem::drivePartOfPath(const std::string& path) const {
    return path.substr(0, 3);
}

}  // namespace wegnetz
