/*
 * Starts a program from one quoted command line, with its input taken from NUL and its outputs
 * sent to two files in the scratch folder, waits for it and reads the files back. The variables
 * are set in the test process itself, because the child inherits them from there, and are restored
 * before the result is returned.
 */
#include <windows.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "cli/process.h"
#include "core/os/native_system.h"
#include "core/os/utf16_win32.h"

namespace wegnetz::testing {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(win32::toWide(path)->c_str(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One argument as the C runtime of the started program splits it again: quotes around it,
// backslashes doubled only where a quote follows them.
std::wstring quoted(const std::wstring& a) {
    // An empty argument needs the quotes, or it would vanish between the blanks of the command
    // line.
    if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
    std::wstring q = L"\"";
    // Length of the current run of backslashes, held back until the next character decides whether
    // they are doubled.
    std::size_t slashes = 0;
    for (const wchar_t c : a) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Before a quote each held backslash is doubled and one more escapes the quote itself, so
        // one backslash and a quote become three backslashes and a quote.
        if (c == L'"')
            q.append(slashes * 2 + 1, L'\\');
        else
            q.append(slashes, L'\\');
        slashes = 0;
        q += c;
    }
    // Backslashes at the end come to stand before the closing quote: two of them are written as
    // four.
    q.append(slashes * 2, L'\\');
    q += L'"';
    return q;
}

HANDLE inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratch, const std::string& workingDirectory,
                         const std::map<std::string, std::string>& environment) {
    ProcessResult r;
    const std::string outPath = scratch + "\\stdout.txt";
    const std::string errPath = scratch + "\\stderr.txt";
    // A Windows command line holds characters; bytes that are no UTF-8 have none to stand
    // for, so the call is refused instead of passing on what an empty converted text holds.
    const auto wideProgram = win32::toWide(program);
    if (!wideProgram) {
        r.err = "runProcess: the program's path is no UTF-8";
        return r;
    }
    std::wstring cmd = quoted(*wideProgram);
    for (const auto& a : args) {
        const auto wide = win32::toWide(a);
        if (!wide) {
            r.err = "runProcess: an argument is no UTF-8: " + a;
            return r;
        }
        cmd += L" " + quoted(*wide);
    }

    // The started program inherits the test's environment; it is put back afterwards.
    std::map<std::wstring, std::optional<std::wstring>> before;
    // The refusals above return before this loop, so none of them leaves the environment changed.
    for (const auto& [name, value] : environment) {
        const std::wstring wname = *win32::toWide(name);
        wchar_t buf[32768];
        const DWORD n = GetEnvironmentVariableW(wname.c_str(), buf, 32768);
        // A nullopt makes the loop at the end remove the variable again.
        before[wname] =
            n > 0 && n < 32768 ? std::optional<std::wstring>(std::wstring(buf, n)) : std::nullopt;
        SetEnvironmentVariableW(wname.c_str(),
                                value.empty() ? nullptr : win32::toWide(value)->c_str());
    }

    HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable(*win32::toWide(outPath), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable(*win32::toWide(errPath), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const std::wstring cwd =
        workingDirectory.empty() ? std::wstring() : *win32::toWide(workingDirectory);
    // CreateProcessW may write into the command line, hence the writable buffer. With no program
    // name given apart, it takes the program from the first quoted part; the null environment
    // means the test's own, as just set.
    const BOOL started =
        CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
    // Read before the handles are closed, since those calls may replace the last error.
    const DWORD createError = started ? 0 : GetLastError();
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    // The exit code stays -1 here, and the reason stands where the program's error output would.
    if (!started) r.err = "CreateProcessW: " + win32::reasonText(createError);
    if (started) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        r.exitCode = static_cast<int>(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        r.out = slurp(outPath);
        r.err = slurp(errPath);
    }
    for (const auto& [name, value] : before)
        SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    return r;
}

bool runningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function, and the one of Windows does not.
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string wegnetzLstProgram() { return NativeSystem().programFolder() + "\\wegnetz-lst.exe"; }

}  // namespace wegnetz::testing
