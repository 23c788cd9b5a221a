// The Windows side of whole-file reading and safe replacing.
#include <aclapi.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/os/handles_win32.h"
#include "core/os/native_system.h"
#include "core/os/utf16_win32.h"

namespace wegnetz {

namespace {

using win32::FindHandle;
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

// The identity, size and time of an open file; `exists` false where the system does not tell.
FileStamp stampOf(HANDLE file) {
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return stamp;
    stamp.exists = true;
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

}  // namespace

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
        *stamp = stampOf(file.get());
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

// --- the save's lock -----------------------------------------------------------------------
// Windows keeps a byte range lock of a file apart from its bytes: the saves lock one byte far
// beyond the end of any list, so readers (the CAD system among them) read on undisturbed while
// two saves take turns. A lock is held through a handle, and no file can be renamed over while
// any handle on it is open (Windows, and Wine alike): so a save locks the file it replaces
// while it checks it and writes the new one, locks the new one before it lets go of the old,
// and renames the new one over the target only then. A second save that takes the old file's
// lock in that moment holds a handle on it, so the rename fails and the first save starts
// over, waiting its turn; what it waited for shows in the target's stamp afterwards.
constexpr DWORD kLockOffsetHigh = 1u << 30;  // at 2^62 bytes

// How long a save waits for its turn; a save takes moments, so beyond this something else
// holds the file (a program that keeps it open), and the save refuses.
constexpr ULONGLONG kTurnWaitMilliseconds = 60'000;

// Denied renames over a target that no other handle seemed to hold, before the save believes
// the denial.
constexpr int kUnexplainedDenials = 20;

constexpr const char* kBusy =
    "Die Datei ist seit einer Minute von einem anderen Vorgang gesperrt oder geöffnet";

bool lockSaveByte(HANDLE file, DWORD& err) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return true;
    err = GetLastError();
    return false;
}

enum class Turn { Locked, Busy, Absent, Failed };

// Opens the existing target and takes its lock, without waiting.
Turn lockTarget(const std::wstring& target, KernelHandle& file, DWORD& err) {
    file.reset(CreateFileW(target.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND) return Turn::Absent;
        return err == ERROR_SHARING_VIOLATION ? Turn::Busy : Turn::Failed;
    }
    if (lockSaveByte(file.get(), err)) return Turn::Locked;
    file.reset();
    return err == ERROR_LOCK_VIOLATION ? Turn::Busy : Turn::Failed;
}

// True when another handle holds the file open: a rename over it that failed may work later.
bool heldOpenElsewhere(const std::wstring& target) {
    const KernelHandle probe(CreateFileW(target.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

// The hash of an open file's bytes, read in pieces from where the file stands.
bool hashThrough(HANDLE file, std::uint64_t& hash, DWORD& err) {
    std::vector<char> buf(std::size_t{1} << 18);
    ContentHasher h;
    while (true) {
        DWORD n = 0;
        if (!ReadFile(file, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr)) {
            err = GetLastError();
            return false;
        }
        if (n == 0) break;
        h.add(std::string_view(buf.data(), n));
    }
    hash = h.value();
    return true;
}

// --- the new file ----------------------------------------------------------------------------

bool isTemporaryName(const std::wstring& entry, const std::wstring& name) {
    // "~" name "." pid "-" tick "-" counter ".tmp", the numbers in hexadecimal (tempName).
    const std::wstring prefix = L"~" + name + L".";
    const std::wstring suffix = L".tmp";
    if (entry.size() <= prefix.size() + suffix.size() ||
        CompareStringOrdinal(entry.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                             static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::wstring numbers =
        entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    int parts = 1;
    bool digit = false;
    for (const wchar_t c : numbers) {
        if (c == L'-') {
            if (!digit) return false;
            ++parts;
            digit = false;
        } else if ((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')) {
            digit = true;
        } else {
            return false;
        }
    }
    return parts == 3 && digit;
}

// Removes the new files that saves of this file left behind when they were killed, once they
// are ten minutes old: a younger one may belong to a save running right now in another
// instance. Best effort: a folder that cannot be listed, or a file that cannot go, costs nothing.
void removeStaleTemporaries(const std::wstring& folder, const std::wstring& name) {
    WIN32_FIND_DATAW found{};
    const FindHandle list(FindFirstFileExW((folder + L"~" + name + L".*.tmp").c_str(),
                                           FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                           0));
    if (!list) return;
    FILETIME nowTime{};
    GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    constexpr ULONGLONG kStale = 10ull * 60 * 10'000'000;  // ten minutes in FILETIME ticks
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        if (!isTemporaryName(found.cFileName, name)) continue;
        const ULONGLONG written = ticks(found.ftLastWriteTime);
        if (written > ticks(nowTime) || ticks(nowTime) - written < kStale) continue;
        DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(list.get(), &found));
}

// Writes the source's bytes into a new file beside the target (`temp` names it, `file` stays
// open on it) and makes them durable; `hash` is taken of the pieces as they go out. On failure
// nothing is left behind and `error` holds the system's reason or the source's.
bool writeTemporary(const std::wstring& folder, const std::wstring& name, ByteSource& bytes,
                    KernelHandle& file, std::wstring& temp, std::uint64_t& hash,
                    std::string& error) {
    for (unsigned attempt = 0; attempt < 16 && !file; ++attempt) {
        temp = tempName(folder, name, attempt);
        file.reset(CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file) {
        error = reasonText(GetLastError());
        return false;
    }
    auto drop = [&] {
        file.close();
        DeleteFileW(temp.c_str());
        return false;
    };
    auto fail = [&](DWORD e) {
        error = reasonText(e);
        return drop();
    };
    bytes.rewind();
    ContentHasher h;
    while (true) {
        std::string_view piece;
        if (!bytes.next(piece, error)) return drop();
        if (piece.empty()) break;
        h.add(piece);
        std::size_t done = 0;
        while (done < piece.size()) {
            const std::size_t left = piece.size() - done;
            const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
            DWORD n = 0;
            if (!WriteFile(file.get(), piece.data() + done, chunk, &n, nullptr))
                return fail(GetLastError());
            if (n == 0) return fail(ERROR_WRITE_FAULT);
            done += n;
        }
    }
    if (!FlushFileBuffers(file.get())) return fail(GetLastError());
    hash = h.value();
    DWORD ignored = 0;
    lockSaveByte(file.get(), ignored);  // a file no one else knows yet: it cannot be busy
    return true;
}

// What the replaced file had that users rely on and a renamed new file would not have: hidden
// and system marks and the creation time (best effort, as the system keeps them), and an
// access list of its own, which is carried over or the save refused: a list file someone
// closed to others does not open up by being saved. An access list only inherited from the
// folder the new file has already, being made in the same folder.
bool keepProperties(HANDLE old, HANDLE fresh, std::string& error) {
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(old, FileBasicInfo, &basic, sizeof basic)) {
        FILE_BASIC_INFO kept{};
        kept.CreationTime = basic.CreationTime;
        const DWORD marks = basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        kept.FileAttributes = marks != 0 ? marks | FILE_ATTRIBUTE_ARCHIVE : 0;
        SetFileInformationByHandle(fresh, FileBasicInfo, &kept, sizeof kept);
    }
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                        nullptr, &descriptor) != ERROR_SUCCESS)
        return true;  // a file system without access lists
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const bool isProtected = (control & SE_DACL_PROTECTED) != 0;
    bool ownEntries = false;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount && !ownEntries; ++i) {
        void* ace = nullptr;
        if (GetAce(dacl, i, &ace))
            ownEntries = (static_cast<ACE_HEADER*>(ace)->AceFlags & INHERITED_ACE) == 0;
    }
    DWORD result = ERROR_SUCCESS;
    if (dacl != nullptr && (isProtected || ownEntries)) {
        result = SetSecurityInfo(
            fresh, SE_FILE_OBJECT,
            DACL_SECURITY_INFORMATION | (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                     : UNPROTECTED_DACL_SECURITY_INFORMATION),
            nullptr, nullptr, dacl, nullptr);
    }
    LocalFree(descriptor);
    if (result == ERROR_SUCCESS) return true;
    error = "Die Zugriffsrechte der Datei lassen sich nicht auf die neue Liste übertragen: " +
            reasonText(result);
    return false;
}

// Gives the new file the target's name in one step of the file system (NTFS and SMB rename a
// file over another at once, so a crash leaves the old list or the new one, never none).
// Without `replace` only where no file has the name.
bool renameOver(HANDLE fresh, const std::wstring& temp, const std::wstring& target, bool replace,
                DWORD& err) {
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buf(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, target.data(), nameBytes);
    if (SetFileInformationByHandle(fresh, FileRenameInfo, info, static_cast<DWORD>(buf.size())))
        return true;
    err = GetLastError();
    if (err != ERROR_INVALID_PARAMETER && err != ERROR_NOT_SUPPORTED &&
        err != ERROR_INVALID_FUNCTION)
        return false;
    // A file system (an older server) that renames by name only.
    if (MoveFileExW(temp.c_str(), target.c_str(),
                    (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH))
        return true;
    err = GetLastError();
    return false;
}

}  // namespace

// A new file beside the target, put in its place: a failure at any point leaves the target as
// it was. Saving through a link replaces the file the link names.
bool NativeSystem::writeFileReplacing(const std::string& path, ByteSource& bytes,
                                      std::string& error, SaveCheck* check) const {
    if (check) {
        check->changed = false;
        check->written = FileStamp{};
    }
    const auto given = systemPath(path);
    if (path.empty() || !given) {
        error = reasonText(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return false;
    }
    const std::wstring target = throughLinks(*given);
    const auto cut = target.find_last_of(L"\\/:");
    const std::wstring folder =
        cut == std::wstring::npos ? std::wstring() : target.substr(0, cut + 1);
    const std::wstring name = cut == std::wstring::npos ? target : target.substr(cut + 1);
    if (name.empty()) {
        error = reasonText(ERROR_INVALID_NAME);
        return false;
    }
    removeStaleTemporaries(folder, name);

    const FileStamp* expected = check && check->expected ? &*check->expected : nullptr;
    auto refuseChanged = [&](const FileStamp& now) { return check->refuse(now, error); };

    const ULONGLONG began = GetTickCount64();
    DWORD pause = 1;
    int unexplainedDenials = 0;
    for (bool first = true;; first = false) {
        if (!first) {
            if (GetTickCount64() - began > kTurnWaitMilliseconds) {
                error = kBusy;
                return false;
            }
            Sleep(pause);
            pause = pause < 16 ? pause * 2 : 16;
        }
        const DWORD targetAttrs = GetFileAttributesW(target.c_str());
        if (!replaceable(targetAttrs, error)) return false;
        const bool exists = targetAttrs != INVALID_FILE_ATTRIBUTES;
        KernelHandle old;
        FileStamp now;
        if (exists) {
            DWORD err = 0;
            const Turn turn = lockTarget(target, old, err);
            if (turn == Turn::Busy || turn == Turn::Absent) continue;
            if (turn == Turn::Failed) {
                error = reasonText(err);
                return false;
            }
            if (expected) {
                std::uint64_t hash = 0;
                if (!hashThrough(old.get(), hash, err)) {
                    error = reasonText(err);
                    return false;
                }
                now = stampOf(old.get());
                now.exists = true;
                now.hash = hash;
            }
        }
        if (expected && !now.unchangedSince(*expected)) return refuseChanged(now);

        KernelHandle fresh;
        std::wstring temp;
        DWORD err = 0;
        std::uint64_t hash = 0;
        if (!writeTemporary(folder, name, bytes, fresh, temp, hash, error)) return false;
        auto dropFresh = [&] {
            fresh.close();
            DeleteFileW(temp.c_str());
        };
        if (old && !keepProperties(old.get(), fresh.get(), error)) {
            dropFresh();
            return false;
        }
        // The new file's lock holds the turn from here on.
        old.reset();
        if (renameOver(fresh.get(), temp, target, exists, err)) {
            FileStamp written = stampOf(fresh.get());
            written.exists = true;
            written.hash = hash;
            fresh.close();
            if (check) check->written = written;
            return true;
        }
        dropFresh();
        // Another save made the file meanwhile: its turn came first.
        if (!exists && (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)) {
            if (expected) return refuseChanged(fileStamp(path));
            continue;
        }
        // Another save or a reader holds the target open: wait for them. The holder may have
        // let go already when the save looks; a denial that stays with no holder in sight is
        // the file's own (no right to replace it).
        if (exists && (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION) &&
            (heldOpenElsewhere(target) || ++unexplainedDenials < kUnexplainedDenials))
            continue;
        error = reasonText(err);
        return false;
    }
}

FileStamp NativeSystem::fileStamp(const std::string& path) const {
    FileStamp stamp;
    const auto given = systemPath(path);
    if (path.empty() || !given) return stamp;
    // No access asked beyond the attributes: a file that cannot be read (locked, or closed by
    // its access list) still tells its identity, size and time.
    const KernelHandle file(CreateFileW(throughLinks(*given).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
    if (!file) return stamp;
    stamp = stampOf(file.get());
    // Hashed in pieces, as a reader of the list opens it: the look costs no memory of the
    // file's size. A folder does not open this way and keeps no hash.
    const KernelHandle readable(CreateFileW(given->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    std::uint64_t hash = 0;
    DWORD err = 0;
    if (!readable.valid() || !hashThrough(readable.get(), hash, err)) return stamp;
    stamp = stampOf(readable.get());
    stamp.exists = true;
    stamp.hash = hash;
    return stamp;
}

}  // namespace wegnetz
