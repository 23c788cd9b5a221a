// The system's ANSI code page, in which the list file is written and read.
#include <windows.h>

#include <climits>

#include "core/os/native_system.h"
#include "core/os/utf16_win32.h"

namespace wegnetz {

unsigned NativeSystem::ansiCodePage() const { return GetACP(); }

bool NativeSystem::toAnsi(const std::string& utf8, std::string& ansi) const {
    const auto wide = win32::toWide(utf8);
    if (!wide) return false;
    // A system whose ANSI code page is UTF-8 ("Beta: Unicode UTF-8" on Windows 10 and later)
    // writes the text as it is; the conversion would refuse the check for a default character.
    if (GetACP() == CP_UTF8) {
        ansi = utf8;
        return true;
    }
    if (wide->empty()) {
        ansi.clear();
        return true;
    }
    if (wide->size() > static_cast<std::size_t>(INT_MAX)) return false;
    const int inLen = static_cast<int>(wide->size());
    // No best fit: "Ж" must not turn into a look-alike or a question mark unnoticed.
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide->data(), inLen, nullptr, 0,
                                      nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return false;
    std::string out(static_cast<std::size_t>(n), '\0');
    usedDefault = FALSE;
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide->data(), inLen, out.data(), n,
                            nullptr, &usedDefault) != n ||
        usedDefault)
        return false;
    ansi = std::move(out);
    return true;
}

std::string NativeSystem::fromAnsi(const std::string& ansi) const {
    if (ansi.empty() || ansi.size() > static_cast<std::size_t>(INT_MAX)) return std::string();
    const int inLen = static_cast<int>(ansi.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), inLen, nullptr, 0);
    if (n <= 0) return std::string();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), inLen, wide.data(), n);
    return win32::toUtf8(wide);
}

}  // namespace wegnetz
