// wegnetz-lst.exe writing into a pipe, as `| more` and a scheduled task's `>> log 2>&1` take
// its output: in the console's code page (the OEM code page without a console), which `type`
// and `more` show as meant, or in UTF-8 with --utf8. Windows only: elsewhere text is UTF-8.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/process.h"
#include "core/os/utf16_win32.h"

namespace wegnetz {
namespace {

struct PipeResult {
    DWORD exitCode = 0;
    std::string bytes;
};

// Runs wegnetz-lst with its standard output and error output into one pipe and reads the pipe
// while it runs. The program shares this process's console, if there is one, as a program
// started from cmd shares cmd's.
PipeResult runThroughPipe(const std::vector<std::string>& args) {
    PipeResult r;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe failed";
        return r;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    std::wstring cmd = L"\"" + *win32::toWide(testing::wegnetzLstProgram()) + L"\"";
    for (const auto& a : args) cmd += L" " + *win32::toWide(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);
    CloseHandle(input);
    if (!started) {
        CloseHandle(readEnd);
        ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        return r;
    }
    char buffer[4096];
    for (DWORD n = 0; ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0;)
        r.bytes.append(buffer, n);
    CloseHandle(readEnd);
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return r;
}

std::string withCrLf(const std::string& text) {
    std::string s;
    for (const char c : text) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}

std::string inCodePage(UINT page, const std::string& utf8) {
    const std::wstring wide = *win32::toWide(utf8);
    const int n = WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                      0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

class CliCodePage : public ::testing::Test {
  protected:
    void SetUp() override {
        // A German console where there is one; without one the program takes the OEM code
        // page, as the test does.
        before_ = GetConsoleOutputCP();
        if (before_ != 0) SetConsoleOutputCP(850);
        page_ = GetConsoleOutputCP();
        if (page_ == 0) page_ = GetOEMCP();
        if (page_ == CP_UTF8) GTEST_SKIP() << "the console's code page is UTF-8";
    }
    void TearDown() override {
        if (before_ != 0) SetConsoleOutputCP(before_);
    }
    UINT before_ = 0;
    UINT page_ = 0;
};

TEST_F(CliCodePage, RedirectedTextIsInTheConsolesCodePageOrInUtf8WhenAsked) {
    const std::string help = withCrLf(cli::helpText());
    const std::string wrong =
        "wegnetz-lst: unbekannte Option: --größe\r\nHilfe: wegnetz-lst --help\r\n";
    struct Row {
        std::vector<std::string> args;
        DWORD exitCode;
        std::string utf8;  // what is said, in UTF-8
        bool asUtf8;
    };
    const Row rows[] = {
        {{"--help"}, 0, help, false},
        {{"--help", "--utf8"}, 0, help, true},
        // The error output as well, and --utf8 counts for a wrong call too.
        {{"--größe"}, 2, wrong, false},
        {{"--utf8", "--größe"}, 2, wrong, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.back() + (row.asUtf8 ? " (UTF-8)" : ""));
        const PipeResult r = runThroughPipe(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode);
        EXPECT_EQ(r.bytes, row.asUtf8 ? row.utf8 : inCodePage(page_, row.utf8));
        // "für" as `type` shows it in the code page, not as "f├╝r": every umlaut and "ß" in
        // UTF-8 begins with the byte C3, which no line of this text holds in the code page.
        EXPECT_EQ(r.bytes.find('\xC3') != std::string::npos, row.asUtf8);
        if (page_ == 850 && !row.asUtf8) {
            const char* spelled = row.exitCode == 0 ? "f\x81r"
                                                    : "gr\x94\xE1"
                                                      "e";
            EXPECT_NE(r.bytes.find(spelled), std::string::npos) << spelled;
        }
    }
}

}  // namespace
}  // namespace wegnetz
#endif
