// The console on Windows: a console shows UTF-16 through WriteConsoleW; a file or a pipe gets
// UTF-8 bytes.
#include <windows.h>

#include "cli/console.h"
#include "core/os/utf16_win32.h"

namespace wegnetz::cli {

namespace {

bool isConsole(HANDLE h) {
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

void writeTo(DWORD which, const std::string& s) {
    HANDLE h = GetStdHandle(which);
    if (h == INVALID_HANDLE_VALUE || h == nullptr || s.empty()) return;
    if (isConsole(h)) {
        const auto wide = win32::toWide(s);
        if (!wide) return;
        DWORD written = 0;
        WriteConsoleW(h, wide->data(), static_cast<DWORD>(wide->size()), &written, nullptr);
        return;
    }
    std::size_t done = 0;
    while (done < s.size()) {
        DWORD n = 0;
        if (!WriteFile(h, s.data() + done, static_cast<DWORD>(s.size() - done), &n, nullptr) ||
            n == 0)
            return;
        done += n;
    }
}

}  // namespace

StdConsole::StdConsole() : errTerminal_(isConsole(GetStdHandle(STD_ERROR_HANDLE))) {}

// Text in files on Windows ends its lines with CR LF, as every other tool there writes them.
static std::string withCrLf(const std::string& text) {
    std::string s;
    s.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) s += '\r';
        s += text[i];
    }
    return s;
}

void StdConsole::out(const std::string& text) { writeTo(STD_OUTPUT_HANDLE, withCrLf(text)); }

void StdConsole::errLine(const std::string& line) {
    progress("");
    writeTo(STD_ERROR_HANDLE, line + "\r\n");
}

void StdConsole::writeError(const std::string& bytes) { writeTo(STD_ERROR_HANDLE, bytes); }

}  // namespace wegnetz::cli
