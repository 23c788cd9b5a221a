// The Windows side of the file names of a directory: one FindFirstFileExW listing.
#include <windows.h>

#include <cwchar>

#include "core/os/file_names.h"
#include "core/os/handles_win32.h"
#include "core/os/paths.h"
#include "core/os/utf16_win32.h"

namespace wegnetz {

bool fileNamesIn(const std::string& dir, std::vector<std::string>& names, std::string& error) {
    names.clear();
    if (dir.empty()) {
        error = win32::reasonText(ERROR_PATH_NOT_FOUND);
        return false;
    }
    const bool endsWithSeparator = kWindowsStyle.isSeparator(dir.back());
    const auto pattern = win32::systemPath(dir + (endsWithSeparator ? "*" : "\\*"));
    if (!pattern) {
        error = win32::reasonText(ERROR_INVALID_NAME);
        return false;
    }
    WIN32_FIND_DATAW e{};
    // Held so that a name the list cannot take (out of memory) does not leave it open.
    const win32::FindHandle find(FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &e,
                                                  FindExSearchNameMatch, nullptr,
                                                  FIND_FIRST_EX_LARGE_FETCH));
    if (!find) {
        const DWORD err = GetLastError();
        // An empty root has not even "." and ".." to report; that is an empty listing.
        if (err == ERROR_FILE_NOT_FOUND) {
            const auto wide = win32::systemPath(dir);
            const DWORD attrs = wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
            if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return true;
        }
        error = win32::reasonText(err);
        return false;
    }
    do {
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        names.push_back(win32::toUtf8(e.cFileName, wcslen(e.cFileName)));
    } while (FindNextFileW(find.get(), &e));
    const DWORD err = GetLastError();
    // A listing cut short (a network drive gone in the middle) is no listing.
    if (err != ERROR_NO_MORE_FILES) {
        error = win32::reasonText(err);
        names.clear();
        return false;
    }
    return true;
}

}  // namespace wegnetz
