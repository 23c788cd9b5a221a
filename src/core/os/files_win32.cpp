// The Windows side of whole-file reading and safe replacing.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "core/os/handles_win32.h"
#include "core/os/native_system.h"
#include "core/os/utf16_win32.h"

namespace wegnetz {

namespace {

using win32::KernelHandle;
using win32::reasonText;
using win32::systemPath;

// The system's text for a folder given where a file is wanted. Not every system has a text for
// the precise error; "access denied" is what opening a folder as a file reports anyway.
std::string folderReason() {
    constexpr DWORD kDirectoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
    const std::string text = reasonText(kDirectoryNotSupported);
    return text.rfind("Systemfehler", 0) == 0 ? reasonText(ERROR_ACCESS_DENIED) : text;
}

bool isFolder(const std::wstring& path) {
    const DWORD attrs = GetFileAttributesW(path.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file a symbolic link leads to, so that saving through a link replaces the file it names
// and keeps the link; the path itself when it names no file yet or its final path is not to
// be had. Every existing file is asked, not only those marked as reparse points: Wine shows
// the Linux links of its drives as plain files.
std::wstring throughLinks(const std::wstring& path) {
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return path;
    const KernelHandle h(CreateFileW(path.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return path;
    std::wstring buf(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<DWORD>(buf.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= buf.size()) {
        buf.assign(n + 1, L'\0');
        n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<DWORD>(buf.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (n == 0 || n >= buf.size()) return path;
    buf.resize(n);
    return buf;
}

// A name for the new file beside the target that no other save (of this or another process)
// picks at the same time.
std::wstring tempName(const std::wstring& folder, const std::wstring& name, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    wchar_t tail[64];
    std::swprintf(tail, sizeof tail / sizeof tail[0], L".%lx-%llx-%x.tmp", GetCurrentProcessId(),
                  GetTickCount64(), counter++ + attempt);
    return folder + L"~" + name + tail;
}

}  // namespace

FileStamp NativeSystem::fileStamp(const std::string& path) const {
    FileStamp stamp;
    std::string bytes, error;
    readFile(path, bytes, error, &stamp);
    return stamp;
}

bool NativeSystem::readFile(const std::string& path, std::string& bytes, std::string& error,
                            FileStamp* stamp) const {
    bytes.clear();
    const auto wide = systemPath(path);
    if (path.empty() || !wide) {
        error = reasonText(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return false;
    }
    if (isFolder(*wide)) {
        error = folderReason();
        return false;
    }
    const KernelHandle file(CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) {
        error = reasonText(GetLastError());
        return false;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0)
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buf[1 << 16];
    while (true) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buf, sizeof buf, &n, nullptr)) {
            error = reasonText(GetLastError());
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, n);
    }
    if (stamp) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(file.get(), &info)) {
            stamp->exists = true;
            stamp->volume = info.dwVolumeSerialNumber;
            stamp->file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
            stamp->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
            stamp->modified = static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                info.ftLastWriteTime.dwLowDateTime);
        }
        stamp->exists = true;
        stamp->hash = contentHash(bytes);
    }
    return true;
}

namespace {

// Refuses a target no save may replace: a folder, or a write-protected list file, which stays
// as it is. Windows refuses to rename over the latter anyway; asking first keeps the answer the
// same on every file system (Wine's renames would not refuse).
bool replaceable(DWORD targetAttrs, std::string& error) {
    if (targetAttrs == INVALID_FILE_ATTRIBUTES) return true;
    if (targetAttrs & FILE_ATTRIBUTE_DIRECTORY) {
        error = folderReason();
        return false;
    }
    if (targetAttrs & FILE_ATTRIBUTE_READONLY) {
        error = reasonText(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// Writes the bytes into a new file beside the target (`temp` names it) and makes them durable.
// On failure nothing is left behind and the error is the system's.
bool writeTemporary(const std::wstring& folder, const std::wstring& name, const std::string& bytes,
                    std::wstring& temp, DWORD& err) {
    KernelHandle file;
    for (unsigned attempt = 0; attempt < 16 && !file; ++attempt) {
        temp = tempName(folder, name, attempt);
        file.reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file) {
        err = GetLastError();
        return false;
    }
    auto fail = [&](DWORD e) {
        file.close();
        DeleteFileW(temp.c_str());
        err = e;
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!WriteFile(file.get(), bytes.data() + done, chunk, &n, nullptr))
            return fail(GetLastError());
        if (n == 0) return fail(ERROR_WRITE_FAULT);
        done += n;
    }
    if (!FlushFileBuffers(file.get())) return fail(GetLastError());
    // A late write error shows at the close.
    if (!file.close()) return fail(GetLastError());
    return true;
}

// A hidden or system list file stays so. Replacing keeps these and the file's permissions and
// creation time on Windows; the plain rename, and Wine, would drop them.
void keepAttributes(const std::wstring& target, DWORD targetAttrs) {
    const DWORD kept = targetAttrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    const DWORD now = GetFileAttributesW(target.c_str());
    if (kept != 0 && now != INVALID_FILE_ATTRIBUTES && (now & kept) != kept)
        SetFileAttributesW(target.c_str(), (now & ~FILE_ATTRIBUTE_NORMAL) | kept);
}

// Puts the written temporary file in the target's place. A failure leaves the target as it
// was and removes the temporary file, except where the target is gone already: then the new
// file, the only copy of the list on disk, stays under its temporary name and the error says so.
bool replaceByTemporary(const std::wstring& target, DWORD targetAttrs, const std::wstring& temp,
                        std::string& error) {
    const DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    auto fail = [&](DWORD err) {
        DeleteFileW(temp.c_str());
        error = reasonText(err);
        return false;
    };
    if (targetAttrs == INVALID_FILE_ATTRIBUTES) {
        if (!MoveFileExW(temp.c_str(), target.c_str(), moveFlags)) return fail(GetLastError());
        return true;
    }
    if (ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
        keepAttributes(target, targetAttrs);
        return true;
    }
    const DWORD replaceError = GetLastError();
    // Some file systems cannot replace; a plain rename over the target does the same for the
    // bytes. It fails in turn where the target is write-protected or in use.
    if (MoveFileExW(temp.c_str(), target.c_str(), moveFlags)) {
        keepAttributes(target, targetAttrs);
        return true;
    }
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = reasonText(replaceError) + " (Die Liste steht in " + win32::toUtf8(temp) + ")";
        return false;
    }
    return fail(replaceError);
}

}  // namespace

// A new file beside the target, put in its place: a failure at any point leaves the target as
// it was. Saving through a link replaces the file the link names.
bool NativeSystem::writeFileReplacing(const std::string& path, const std::string& bytes,
                                      std::string& error, SaveCheck* check) const {
    (void)check;
    const auto given = systemPath(path);
    if (path.empty() || !given) {
        error = reasonText(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return false;
    }
    const std::wstring target = throughLinks(*given);
    const DWORD targetAttrs = GetFileAttributesW(target.c_str());
    if (!replaceable(targetAttrs, error)) return false;
    const auto cut = target.find_last_of(L"\\/:");
    const std::wstring folder =
        cut == std::wstring::npos ? std::wstring() : target.substr(0, cut + 1);
    const std::wstring name = cut == std::wstring::npos ? target : target.substr(cut + 1);
    if (name.empty()) {
        error = reasonText(ERROR_INVALID_NAME);
        return false;
    }
    std::wstring temp;
    DWORD err = 0;
    if (!writeTemporary(folder, name, bytes, temp, err)) {
        error = reasonText(err);
        return false;
    }
    return replaceByTemporary(target, targetAttrs, temp, error);
}

}  // namespace wegnetz
