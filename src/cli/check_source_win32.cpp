#include <windows.h>

#include <memory>

#include "cli/check_source.h"
#include "cli/environment.h"
#include "core/os/utf16_win32.h"

namespace wegnetz::cli {

bool readFilePieces(const System& os, const std::string& path,
                    const std::function<void(std::string_view)>& onPiece, std::string& error) {
    const auto wide = win32::systemPath(path);
    HANDLE file =
        wide ? ::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)
             : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        // A folder or a missing file: the system's whole-file read names the reason.
        std::string bytes;
        if (!os.readFile(path, bytes, error)) return false;
        onPiece(bytes);
        return true;
    }
    const std::unique_ptr<void, decltype(&::CloseHandle)> owner(file, &::CloseHandle);
    // A pipe or a console device would be read for ever or wait for a writer.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        error = "Der Pfad nennt keine gewöhnliche Datei";
        return false;
    }
    const DWORD size = DWORD{1} << 20;
    const std::unique_ptr<char[]> piece(new char[size]);
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file, piece.get(), size, &n, nullptr)) {
            error = win32::reasonText(::GetLastError());
            return false;
        }
        if (n == 0) return true;
        onPiece(std::string_view(piece.get(), n));
    }
}

// Windows itself looks names up ignoring case.
std::optional<std::string> environmentVariableAnyCase(const std::string& name) {
    return environmentVariable(name);
}

}  // namespace wegnetz::cli
