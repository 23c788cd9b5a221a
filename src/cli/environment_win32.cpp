/*
 * Looks a variable up through the wide-character API and returns its value as UTF-8, retrying with
 * a larger buffer until it fits.
 */
#include <windows.h>

#include "cli/environment.h"
#include "core/os/utf16_win32.h"

namespace wegnetz::cli {

std::optional<std::string> environmentVariable(const std::string& name) {
    const auto wide = win32::toWide(name);
    if (!wide || wide->empty()) return std::nullopt;
    std::wstring value(64, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n = ::GetEnvironmentVariableW(wide->c_str(), value.data(),
                                                  static_cast<DWORD>(value.size()));
        if (n == 0) {
            // An empty value is set; a missing one says so by its error.
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (n < value.size()) return win32::toUtf8(value.data(), n);
        // When the buffer is too small, n counts the closing NUL too: a value of 100 characters
        // gives 101, and the next call returns 100.
        value.assign(n, L'\0');
    }
}

}  // namespace wegnetz::cli
