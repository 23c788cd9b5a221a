// What only Windows shows: drive letters, "C:\" roots, backslashes, letter case in file names,
// links and the ANSI code page of the running system. Run under Wine, whose C: is its prefix
// folder and whose Z: is the Linux root; no test lists or writes anything on Z:.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <process.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/controls/directory_list.h"
#include "core/engine/dir_exists.h"
#include "core/engine/generation.h"
#include "core/os/native_system.h"
#include "support/form1_fixture.h"
#include "support/row_names.h"
#include "support/temp_tree.h"

namespace wegnetz {
namespace {

using testing::Form1Fixture;
using testing::TempTree;
using Texts = std::vector<std::string>;

// A drive letter that the system does not have, for an unavailable drive.
std::string unusedDriveLetter() {
    // Tries Q to Y first, then wraps to D and goes on to O; the loop ends on reaching P. A, B, C,
    // P and Z are never offered. The result is a letter and a colon with no backslash, or "" when
    // each letter tried is in use, so callers assert that it is not empty.
    const auto real = NativeSystem().drives();
    for (char c = 'Q'; c != 'P'; c = c == 'Y' ? 'D' : static_cast<char>(c + 1)) {
        std::string text{c, ':'};
        if (std::find(real.begin(), real.end(), text) == real.end()) return text;
    }
    return "";
}

std::filesystem::path fsPath(const std::string& utf8) {
    // On Windows a path built from a plain std::string is read in a narrow code page, not as
    // UTF-8. Copying the bytes into a u8string makes the library decode them as UTF-8, so a name
    // such as "Bücher Ж" survives whatever code page the system runs.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// --- paths and drives -----------------------------------------------------------------------

TEST(WindowsPaths, RootsDriveTextsAndDriveParts) {
    NativeSystem os;
    // The injected list replaces the system's own drives, so the rows below do not depend on the
    // machine. It is given with backslashes and one small letter on purpose: drives() has to
    // return "C:" and "Q:".
    os.injectDrives({"C:\\", "q:\\"});
    EXPECT_EQ(os.separator(), '\\');
    EXPECT_EQ(os.drives(), (Texts{"C:", "Q:"}));

    // The three text results differ in what they rely on. driveOf needs the drive to be in the
    // list, driveRoot needs only a letter and a colon, and drivePart is the first three characters
    // as typed. So "D:\work" gives "", "D:\" and "D:\", while "c:\" keeps its small letter only in
    // drivePart, and "\\server\share" is cut to "\\s".
    struct Case {
        std::string text;
        bool root, driveText;
        std::string driveOf, driveRoot, drivePart;
    };
    const std::vector<Case> cases = {
        {"C:\\", true, false, "C:", "C:\\", "C:\\"},
        {"c:\\", true, false, "C:", "C:\\", "c:\\"},
        {"C:", false, true, "C:", "C:\\", "C:"},
        {"q:", false, true, "Q:", "Q:\\", "q:"},
        {"C:\\temp", false, false, "C:", "C:\\", "C:\\"},
        {"D:\\work", false, false, "", "D:\\", "D:\\"},  // D: is no drive of the list
        {"C:\\temp\\", false, false, "C:", "C:\\", "C:\\"},
        {"\\\\server\\share", false, false, "", "", "\\\\s"},
        {"", false, false, "", "", ""},
        {"C", false, false, "", "", "C"},
        {"1:\\", false, false, "", "", "1:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(os.isRoot(c.text), c.root);
        EXPECT_EQ(os.isDriveText(c.text), c.driveText);
        EXPECT_EQ(os.driveOf(c.text), c.driveOf);
        EXPECT_EQ(os.driveRoot(c.text), c.driveRoot);
        EXPECT_EQ(os.drivePartOfPath(c.text), c.drivePart);
    }
}

TEST(WindowsPaths, TheSystemsDrivesAreLetterAndColon) {
    const auto drives = NativeSystem().drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C:"), drives.end());
    // Callers append a backslash or compare these texts directly, so each must be exactly two
    // characters with a capital letter, never "C:\" or "c:".
    for (const auto& d : drives) {
        EXPECT_EQ(d.size(), 2u) << d;
        EXPECT_EQ(d[1], ':') << d;
        EXPECT_TRUE(d[0] >= 'A' && d[0] <= 'Z') << d;
    }
}

TEST(WindowsPaths, DirExistsOfRootsDriveTextsFilesAndMissingDrives) {
    TempTree tree;
    tree.writeFile("datei.txt", "x");
    tree.mkdirs("Ordner");
    NativeSystem os;
    // Taken from the real drives, so the two rows built on it, with and without the backslash,
    // name a drive that is truly absent on this machine.
    const std::string missing = unusedDriveLetter();
    ASSERT_FALSE(missing.empty());
    struct Case {
        std::string path;
        bool expected;
    };
    // The false rows cover different ways to fail: a file where a folder is asked for, a name not
    // there, a drive not there, an empty text, a character Windows forbids in names, and bytes
    // that cannot be decoded. Each must give false and not throw.
    const std::vector<Case> cases = {
        {"C:\\", true},
        {"C:", true},  // the current directory of drive C:
        {"c:\\", true},
        {tree.root(), true},
        {tree.root() + "\\", true},
        {tree.path("ordner"), true},  // letter case does not matter on Windows
        {tree.path("datei.txt"), false},
        {tree.path("fehlt"), false},
        {missing + "\\", false},
        {missing, false},
        {"", false},
        {"C:\\a<b", false},
        {std::string("C:\\\xFF\xFE"), false},  // not UTF-8: names no file
    };
    for (const auto& c : cases) EXPECT_EQ(DirExists(os, c.path), c.expected) << c.path;
}

TEST(WindowsPaths, ProgramAndCurrentFolderAreFullPathsWithoutClosingBackslash) {
    NativeSystem os;
    for (const std::string& folder : {os.programFolder(), os.currentDirectory()}) {
        SCOPED_TRACE(folder);
        // Guards the two index reads below. The shortest full path is a root such as "C:\", three
        // characters long, and a root is also the one case where a closing backslash is allowed.
        ASSERT_GE(folder.size(), 3u);
        EXPECT_EQ(folder[1], ':');
        EXPECT_EQ(folder[2], '\\');
        EXPECT_TRUE(os.isRoot(folder) || folder.back() != '\\');
        EXPECT_TRUE(DirExists(os, folder));
    }
    // The test program itself lies there, found whatever case its name is asked in.
    EXPECT_EQ(os.filesNamed(os.programFolder(), "CORE_TESTS.EXE"), (Texts{"core_tests.exe"}));
}

// --- listings -------------------------------------------------------------------------------

TEST(WindowsListing, SubdirectoriesAreNamesOfDirectoriesOnly) {
    TempTree tree;
    // "a/tief" lands inside the "A" made before it, since Windows takes both names for one folder.
    // That is why four names are expected and not five, and why "tief", one level down, must not
    // show up.
    for (const char* d : {"b", "A", "c.d", "Bücher", "a/tief"}) tree.mkdirs(d);
    tree.writeFile("datei", "");
    tree.writeFile("x.lst", "");
    NativeSystem os;
    std::vector<std::string> names;
    ASSERT_TRUE(os.subdirectoryNames(tree.root(), names));
    // The system promises no order for a listing, so the test sorts. The comparison goes by bytes,
    // which puts the capitals of "A" and "Bücher" before "b".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Texts{"A", "Bücher", "b", "c.d"}));
    // A closing backslash changes nothing.
    ASSERT_TRUE(os.subdirectoryNames(tree.root() + "\\", names));
    // The vector still held four names from the first call. Four again, and not eight, shows that
    // a listing replaces the contents and does not append to them.
    EXPECT_EQ(names.size(), 4u);

    // An empty folder lists nothing and succeeds; a file or a missing folder cannot be listed.
    ASSERT_TRUE(os.subdirectoryNames(tree.path("c.d"), names));
    // Empty although four names stood in it before: a folder without subfolders must clear the
    // caller's vector, or old names would pass for new ones.
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(os.subdirectoryNames(tree.path("datei"), names));
    EXPECT_FALSE(os.subdirectoryNames(tree.path("fehlt"), names));
    EXPECT_FALSE(os.subdirectoryNames("", names));
}

TEST(WindowsListing, ADriveRootListsFullPathsWithOneBackslash) {
    NativeSystem os;
    DirectoryList dir(os);
    ASSERT_TRUE(dir.setPath("C:\\"));
    EXPECT_EQ(dir.Path(), "C:\\");
    ASSERT_GT(dir.ListCount(), 0);
    // The index is 16 bits wide like the list's own count. In each entry "C:\" fills positions 0
    // to 2, so position 3 must begin the folder's name; a backslash there would mean that the
    // root's own backslash and a separator were both written.
    for (std::int16_t i = 0; i < dir.ListCount(); ++i) {
        const std::string& p = dir.List(i);
        EXPECT_EQ(p.rfind("C:\\", 0), 0u) << p;
        EXPECT_NE(p[3], '\\') << p;
        EXPECT_TRUE(DirExists(os, p)) << p;
    }
    // The drive text shows a directory on the drive, too.
    ASSERT_TRUE(dir.setPath("C:"));
    // Only the beginning is checked, because "C:" stands for the current directory of that drive,
    // which depends on where the test was started.
    EXPECT_EQ(dir.Path().rfind("C:\\", 0), 0u);
}

TEST(WindowsListing, FilesNamedIgnoresCaseAndTakesTheNameLiterally) {
    TempTree tree;
    tree.writeFile("gross/WEGNETZ.LST", "");
    tree.writeFile("klein/wegnetz.lst", "");
    tree.writeFile("aehnlich/wegnetz.lst.bak", "");
    tree.writeFile("aehnlich/wegnetz.lstx", "");
    tree.mkdirs("ordner/wegnetz.lst");
    NativeSystem os;
    // The result is the name as stored on disk, not as asked for: "wegnetz.lst" finds
    // "WEGNETZ.LST". The later lines must find nothing: longer names that merely begin alike, a
    // folder of that name, and "*.lst", which Windows's own search would expand to match the file
    // in "klein".
    EXPECT_EQ(os.filesNamed(tree.path("gross"), "wegnetz.lst"), (Texts{"WEGNETZ.LST"}));
    EXPECT_EQ(os.filesNamed(tree.path("klein"), "wegnetz.lst"), (Texts{"wegnetz.lst"}));
    EXPECT_TRUE(os.filesNamed(tree.path("aehnlich"), "wegnetz.lst").empty());
    EXPECT_TRUE(os.filesNamed(tree.path("ordner"), "wegnetz.lst").empty());
    EXPECT_TRUE(os.filesNamed(tree.path("klein"), "*.lst").empty());
    EXPECT_TRUE(os.filesNamed(tree.path("fehlt"), "wegnetz.lst").empty());
}

TEST(WindowsListing, PathsLongerThanTheClassicLimitAreListedAndRead) {
    TempTree tree;
    std::string deep;
    // Twelve folder names of 28 characters with 11 separators make 12 * 28 + 11 = 347 characters
    // even before the temporary root, well past the classic limit of 260. Each single name stays
    // short, so only the length of the whole path is put to the test.
    for (int i = 0; i < 12; ++i)
        deep += (deep.empty() ? "" : "/") + std::string(28, static_cast<char>('a' + i));
    try {
        tree.mkdirs(deep + "/unten");
    } catch (const std::filesystem::filesystem_error&) {
        GTEST_SKIP() << "the C++ library here cannot make folders this deep";
    }
    tree.writeFile(deep + "/wegnetz.lst", "C:\\x\r\n");
    NativeSystem os;
    const std::string path = tree.path(deep);
    // Makes sure that the path is really long; without this the checks below could pass on an
    // ordinary path and prove nothing.
    ASSERT_GT(path.size(), 300u);
    EXPECT_TRUE(DirExists(os, path));
    std::vector<std::string> names;
    ASSERT_TRUE(os.subdirectoryNames(path, names));
    EXPECT_EQ(names, (Texts{"unten"}));
    EXPECT_EQ(os.filesNamed(path, "wegnetz.lst"), (Texts{"wegnetz.lst"}));
    std::string bytes, error;
    ASSERT_TRUE(os.readFile(path + "\\wegnetz.lst", bytes, error)) << error;
    EXPECT_EQ(bytes, "C:\\x\r\n");
    ASSERT_TRUE(os.writeFileReplacing(path + "\\wegnetz.lst", "neu", error)) << error;
    EXPECT_EQ(tree.readFile(deep + "/wegnetz.lst"), "neu");
}

// Makes `link` a link to `target` (relative to the link's folder), a directory or a file.
// Windows makes it itself (with developer mode or the right to make links). Wine's own call
// makes nothing, but Wine shows the Linux links in its drives as such links, so there a Linux
// `ln` makes one.
bool makeLink(const std::string& link, const std::string& target, bool directory = true) {
    NativeSystem os;
    std::error_code ec;
    // Windows keeps directory links and file links as two different kinds, and the kind is fixed
    // when the link is made. A link of the wrong kind would not open as its target, so the caller
    // has to say which it wants.
    if (directory) {
        std::filesystem::create_directory_symlink(fsPath(target), fsPath(link), ec);
    } else {
        std::filesystem::create_symlink(fsPath(target), fsPath(link), ec);
    }
    // A call without an error is not enough, as Wine may make nothing and report none. The link
    // counts as made only when the system can see it.
    if (!ec && os.attributes(link)) return true;
    using UnixName = char* (*)(const wchar_t*);
    // Wine's kernel32 exports this function and the one of real Windows does not. A null pointer
    // therefore means that the first attempt was the only way, and the caller gets false and skips
    // its test.
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr || !DirExists(os, "Z:\\bin")) return false;
    const std::wstring wideLink = fsPath(link).wstring();
    char* unixLink = unixName(wideLink.c_str());
    if (unixLink == nullptr) return false;
    std::string unixTarget = target;
    // The target goes to a Linux program as plain text, and there a backslash is an ordinary
    // character of a name. "..\listen\wegnetz.lst" must become "../listen/wegnetz.lst" or the link
    // would lead nowhere.
    std::replace(unixTarget.begin(), unixTarget.end(), '\\', '/');
    _spawnl(_P_WAIT, "Z:\\bin\\ln", "ln", "-s", unixTarget.c_str(), unixLink, nullptr);
    // The Linux name was allocated by Wine on the process heap and belongs to the caller, so it is
    // released here with HeapFree and not with free or delete.
    HeapFree(GetProcessHeap(), 0, unixLink);
    // Wine starts a Linux program without waiting for it.
    for (int i = 0; i < 500 && !os.attributes(link); ++i) Sleep(10);
    // The loop gives the link up to 500 waits of 10 ms, about five seconds, to appear. One not
    // seen by then counts as not made.
    return os.attributes(link).has_value();
}

TEST(WindowsListing, LinksCountAsDirectoriesExceptThoseLeadingBack) {
    TempTree tree;
    // Inside "p/a" the link "hoch" leads to "p", "selbst" to "p/a" itself, and "quer" up two
    // levels and over to "anderswo". Following either of the first two would bring a walk back to
    // where it had been, without end.
    tree.mkdirs("p/a/a1");
    tree.mkdirs("anderswo/x");
    if (!makeLink(tree.path("p/a/hoch"), "..") || !makeLink(tree.path("p/a/selbst"), ".") ||
        !makeLink(tree.path("p/a/quer"), "..\\..\\anderswo"))
        GTEST_SKIP() << "this system makes no directory links";
    NativeSystem os;
    std::vector<std::string> names;
    ASSERT_TRUE(os.subdirectoryNames(tree.path("p/a"), names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Texts{"a1", "quer"}));

    // The walk ends, and goes through the link that leads elsewhere.
    DirectoryList dir(os);
    ASSERT_TRUE(dir.setPath(tree.path("p")));
    EntryList list;
    // "quer/x" is listed under the link's own path and not under "anderswo": the walk goes through
    // the link without rewriting names to the place it leads to.
    const auto outcome = generateList(list, dir.Path(), os, os.directoryLister());
    EXPECT_FALSE(outcome.full);
    Texts entries;
    for (std::int16_t i = 0; i < list.ListCount(); ++i) entries.push_back(list.List(i));
    EXPECT_EQ(entries, (Texts{tree.path("p/a"), tree.path("p/a/a1"), tree.path("p/a/quer"),
                              tree.path("p/a/quer/x")}));
}

// --- files ----------------------------------------------------------------------------------

TEST(WindowsFiles, NamesBeyondAsciiReadAndReplace) {
    TempTree tree;
    tree.writeFile("Bücher Ж/wegnetz.lst", "alt");
    NativeSystem os;
    // Code page 1252 has no "Ж" and 1251 has no "ü", so this path fits neither. It can be opened
    // only if the UTF-8 text reaches Windows as UTF-16 all the way.
    const std::string file = tree.path("Bücher Ж/wegnetz.lst");
    std::string bytes, error;
    ASSERT_TRUE(os.readFile(file, bytes, error)) << error;
    EXPECT_EQ(bytes, "alt");
    ASSERT_TRUE(os.writeFileReplacing(file, "neu\r\n", error)) << error;
    EXPECT_EQ(tree.readFile("Bücher Ж/wegnetz.lst"), "neu\r\n");
    std::vector<std::string> names;
    ASSERT_TRUE(os.subdirectoryNames(tree.root(), names));
    EXPECT_EQ(names, (Texts{"Bücher Ж"}));
}

TEST(WindowsFiles, SavingThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
    TempTree tree;
    tree.writeFile("listen/wegnetz.lst", "alt");
    tree.mkdirs("projekt");
    if (!makeLink(tree.path("projekt/wegnetz.lst"), "..\\listen\\wegnetz.lst", false))
        GTEST_SKIP() << "this system makes no file links";
    NativeSystem os;
    std::string bytes, error;
    ASSERT_TRUE(os.readFile(tree.path("projekt/wegnetz.lst"), bytes, error)) << error;
    EXPECT_EQ(bytes, "alt");
    ASSERT_TRUE(os.writeFileReplacing(tree.path("projekt/wegnetz.lst"), "neu", error)) << error;
    // Read by the file's own path. Had the save put its new file in the link's place, "listen"
    // would still hold "alt" and the project folder would have a separate copy.
    EXPECT_EQ(tree.readFile("listen/wegnetz.lst"), "neu");
    // Still a link: a change of the file shows through it.
    tree.writeFile("listen/wegnetz.lst", "danach");
    EXPECT_EQ(tree.readFile("projekt/wegnetz.lst"), "danach");
}

TEST(WindowsFiles, FailedSavesLeaveTargetAndFolderAsTheyWere) {
    TempTree tree;
    tree.writeFile("schreibgeschuetzt/wegnetz.lst", "alt");
    tree.mkdirs("ordner/wegnetz.lst");
    NativeSystem os;
    ASSERT_TRUE(SetFileAttributesW(fsPath(tree.path("schreibgeschuetzt/wegnetz.lst")).c_str(),
                                   FILE_ATTRIBUTE_READONLY));
    // The folder is where leftovers are looked for after the failed save. It is "" for the rows
    // whose target has no existing folder to look into.
    struct Case {
        std::string target, folder;
    };
    const std::vector<Case> cases = {
        {tree.path("schreibgeschuetzt/wegnetz.lst"), "schreibgeschuetzt"},
        {tree.path("ordner/wegnetz.lst"), "ordner"},
        {tree.path("ordner") + "\\", "ordner"},
        {tree.path("fehlt/wegnetz.lst"), ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Fresh for each row, so a message found afterwards comes from this row's save and not
        // from the one before.
        std::string error;
        EXPECT_FALSE(os.writeFileReplacing(c.target, "neu", error));
        EXPECT_FALSE(error.empty());
        if (c.folder.empty()) continue;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(fsPath(tree.path(c.folder))))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, (Texts{"wegnetz.lst"})) << "no new file is left beside the target";
    }
    EXPECT_EQ(tree.readFile("schreibgeschuetzt/wegnetz.lst"), "alt");
    // Windows's DeleteFile refuses a read-only file, so the attribute is taken off again once the
    // checks on it are done; otherwise the file could outlive the test.
    SetFileAttributesW(fsPath(tree.path("schreibgeschuetzt/wegnetz.lst")).c_str(),
                       FILE_ATTRIBUTE_NORMAL);

    std::string bytes, error;
    EXPECT_FALSE(os.readFile(tree.path("ordner"), bytes, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(os.readFile(tree.path("fehlt.lst"), bytes, error));
    EXPECT_FALSE(error.empty());
}

TEST(WindowsFiles, ReplacingKeepsTheFilesAttributes) {
    TempTree tree;
    tree.writeFile("wegnetz.lst", "alt");
    const auto wide = fsPath(tree.path("wegnetz.lst")).wstring();
    // A new file put in the old one's place starts without its attributes, so a save that replaces
    // has to carry them over. Without that a hidden list would become visible after its first
    // save.
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    NativeSystem os;
    std::string error;
    ASSERT_TRUE(os.writeFileReplacing(tree.path("wegnetz.lst"), "neu", error)) << error;
    EXPECT_EQ(tree.readFile("wegnetz.lst"), "neu");
    // Tests the one bit, as Windows may set others on the file too, such as the archive bit.
    EXPECT_TRUE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// A save in a process of its own (save_helper.exe beside the test program): TARGET MARKER
// ROUNDS LIST...; see save_helper_win32.cpp.
class SaveProcess {
  public:
    explicit SaveProcess(const std::vector<std::string>& args) {
        std::wstring line =
            L"\"" + fsPath(NativeSystem().programFolder() + "\\save_helper.exe").wstring() + L"\"";
        // Each argument stands in quotes so that a path with spaces stays one argument. Nothing is
        // escaped: an argument must contain no quote mark and must not end in a backslash, which
        // would swallow the closing quote.
        for (const auto& a : args) line += L" \"" + fsPath(a).wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        // CreateProcessW may write into the command line it is given, so it gets the string's own
        // buffer and not a constant. On failure process_ stays null, which is what started()
        // reports; the other methods need a started process.
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &info)) {
            CloseHandle(info.hThread);
            process_ = info.hProcess;
        }
    }
    ~SaveProcess() {
        // Ends a helper that still runs when a test leaves early through an ASSERT. For one that
        // has already ended the call changes nothing. Waiting before closing the handle matters:
        // once the process is gone its files are closed, and the temporary tree, declared before
        // the helpers, can be removed.
        if (process_ == nullptr) return;
        TerminateProcess(process_, 9);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
    }
    SaveProcess(const SaveProcess&) = delete;
    SaveProcess& operator=(const SaveProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    void kill() {
        // TerminateProcess only asks for the end and returns at once. The wait makes sure that the
        // helper can no longer touch the list when the test reads it.
        TerminateProcess(process_, 9);
        WaitForSingleObject(process_, INFINITE);
    }
    DWORD exitCode() {
        // Waits without a limit, so this suits a helper that ends by itself; before that the exit
        // code would only say that it is still active.
        WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

  private:
    HANDLE process_ = nullptr;
};

std::string listOf(int writer, int lines) {
    std::string bytes;
    // The writer's number stands in each line, so no two writers' lists share a line. With writer
    // 1 the first line is "C:\cad\schreiber1\teil0" and a line end, 25 bytes; from "teil10" on a
    // line has 26.
    for (int i = 0; i < lines; ++i)
        bytes +=
            "C:\\cad\\schreiber" + std::to_string(writer) + "\\teil" + std::to_string(i) + "\r\n";
    return bytes;
}

TEST(WindowsSaves, ASaveKilledAtAnyMomentLeavesAWholeList) {
    constexpr int kRounds = 100;
    TempTree tree;
    // Short lists: the saver goes round fast, so many kills land inside the replace itself.
    const std::string a = listOf(1, 40), b = listOf(2, 15);
    // List a has 10 * 25 + 30 * 26 = 1030 bytes and list b 10 * 25 + 5 * 26 = 380. A file cut
    // short or mixed from both equals neither, which is what the comparison after each kill relies
    // on.
    tree.writeFile("a.txt", a);
    tree.writeFile("b.txt", b);
    tree.writeFile("liste/wegnetz.lst", a);
    const std::string target = tree.path("liste/wegnetz.lst"), marker = tree.path("gestartet");
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The marker of the round before must go first, or the wait below would end at once and
        // the kill could come before this round's helper has saved at all. In the first round
        // there is none, and the failed delete does no harm.
        DeleteFileW(fsPath(marker).c_str());
        SaveProcess saver({target, marker, "0", tree.path("a.txt"), tree.path("b.txt")});
        ASSERT_TRUE(saver.started());
        for (int i = 0; i < 20000 && !tree.exists("gestartet"); ++i) Sleep(1);
        ASSERT_TRUE(tree.exists("gestartet")) << "the saver did not save";
        // A random delay of 0 to 40 ms after the helper's sign of life spreads the kills over
        // different steps of a save. The seed changes from run to run, so a failure need not
        // repeat in the same round.
        Sleep(std::uniform_int_distribution<DWORD>(0, 40)(random));
        saver.kill();
        // Asked before the contents, since a save that removed the old list before moving the new
        // one in would leave a moment without a file, and a kill can hit just that moment.
        ASSERT_TRUE(tree.exists("liste/wegnetz.lst")) << "no list left";
        const std::string now = tree.readFile("liste/wegnetz.lst");
        ASSERT_TRUE(now == a || now == b) << "a file of " << now.size() << " bytes";
    }
}

TEST(WindowsSaves, ManySaversOfOneFileTakeTurnsAndAllSucceed) {
    constexpr int kSavers = 12;
    TempTree tree;
    std::vector<std::string> lists;
    for (int w = 0; w < kSavers; ++w) {
        // The lengths run from 30 lines for the first saver to 30 + 11 * 97 = 1097 for the last,
        // so a shorter list written over a longer one would leave a tail that shows.
        lists.push_back(listOf(w, 30 + w * 97));
        tree.writeFile("liste" + std::to_string(w) + ".txt", lists.back());
    }
    // Saver number 99 is not among the twelve, so this first content is in no list compared below.
    // A target left as it was would fail the test.
    tree.writeFile("ziel/wegnetz.lst", listOf(99, 10));
    const std::string target = tree.path("ziel/wegnetz.lst");
    std::vector<std::unique_ptr<SaveProcess>> savers;
    // Starts all helpers before waiting for one, so that their saves overlap. Waiting inside this
    // loop would run them one after another and test nothing about taking turns.
    for (int w = 0; w < kSavers; ++w) {
        savers.push_back(std::make_unique<SaveProcess>(
            std::vector<std::string>{target, tree.path("markiert" + std::to_string(w)), "10",
                                     tree.path("liste" + std::to_string(w) + ".txt")}));
        ASSERT_TRUE(savers.back()->started());
    }
    for (auto& s : savers) EXPECT_EQ(s->exitCode(), 0u);
    const std::string now = tree.readFile("ziel/wegnetz.lst");
    EXPECT_NE(std::find(lists.begin(), lists.end(), now), lists.end());
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(fsPath(tree.path("ziel"))))
        left.push_back(e.path().filename().string());
    // A single name left in the folder means that each saver also cleared away its own new file.
    EXPECT_EQ(left, (Texts{"wegnetz.lst"}));
}

TEST(WindowsSaves, RemovesOnlyTheStaleNewFilesOfKilledSaves) {
    TempTree tree;
    // The names a save gives are a tilde, the list's name, three hexadecimal groups joined by
    // dashes, and ".tmp". The second one shows that letter case does not matter and that the
    // groups may have other lengths.
    const Texts stale = {"~wegnetz.lst.1a2b-18f0c3d-0.tmp", "~WEGNETZ.LST.ff-1-a.tmp"};
    const Texts kept = {
        "~wegnetz.lst.1a2b-18f0c3d-1.tmp",  // young: another instance may be writing it
        "~wegnetz.lst.1a2b-18f0c3d.tmp",    // not the name a save gives
        "~wegnetz.lst.1a2b-xyz-0.tmp",      // not the name a save gives
        "~andere.lst.1a2b-18f0c3d-0.tmp",   // a new file of another list file
        "wegnetz.lst.1a2b-18f0c3d-0.tmp",   // the user's own file
    };
    for (const auto& n : stale) tree.writeFile(n, "x");
    for (const auto& n : kept) tree.writeFile(n, "x");
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& n : stale) std::filesystem::last_write_time(fsPath(tree.path(n)), hourAgo);
    // Every kept file but the first is made an hour old too, so that its name alone protects it.
    // The first has a fitting name and is protected by its age alone.
    for (const auto& n : kept) {
        if (n != kept.front()) std::filesystem::last_write_time(fsPath(tree.path(n)), hourAgo);
    }
    NativeSystem os;
    std::string error;
    ASSERT_TRUE(os.writeFileReplacing(tree.path("wegnetz.lst"), "neu", error)) << error;
    Texts left;
    for (const auto& e : std::filesystem::directory_iterator(fsPath(tree.root())))
        left.push_back(e.path().filename().string());
    // Left over must be the five kept files and the list itself, six names. Both sides are sorted
    // because a folder is listed in no promised order.
    Texts expected = kept;
    expected.push_back("wegnetz.lst");
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

TEST(WindowsSaves, AFileHeldOpenByAnotherStillHasItsStampAndWaitsForTheSave) {
    TempTree tree;
    tree.writeFile("wegnetz.lst", "alt\r\n");
    NativeSystem os;
    const std::string target = tree.path("wegnetz.lst");
    // The stamp taken while the file is free is the measure for the next one: existing, with a
    // hash and an identity other than 0. Without these checks two empty stamps could pass as
    // equal.
    const FileStamp before = os.fileStamp(target);
    ASSERT_TRUE(before.exists);
    ASSERT_TRUE(before.hash.has_value());
    EXPECT_NE(before.file, 0u);
    {
        // Another program holds the file, letting no one else read it.
        const HANDLE held = CreateFileW(fsPath(target).c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // Windows still tells a file's size, time and identity when another program shares
        // nothing, but its contents cannot be read. So the hash has to be absent while the rest
        // stays true; the size is that of "alt" with its line end, 5 bytes.
        const FileStamp stamp = os.fileStamp(target);
        CloseHandle(held);
        EXPECT_TRUE(stamp.exists);
        EXPECT_TRUE(stamp.sameFileAs(before));
        EXPECT_EQ(stamp.size, 5u);
        EXPECT_EQ(stamp.modified, before.modified);
        EXPECT_FALSE(stamp.hash.has_value());
    }
    // A second save's lock makes a save wait its turn; when the turn does not come, it
    // refuses and leaves the file. Here the turn comes after a moment.
    HANDLE locker = CreateFileW(fsPath(target).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locker, INVALID_HANDLE_VALUE);
    // The locked byte lies at offset 2^30 * 2^32 = 2^62, far beyond the end of the file, which
    // Windows allows. Such a lock blocks no reading of the contents; it holds up only those who
    // ask for the same byte, so the offset must match the one a save locks.
    OVERLAPPED at{};
    at.OffsetHigh = 1u << 30;
    ASSERT_TRUE(LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at));
    // Closing the handle gives up its lock, so the save's turn comes after about 200 ms. The
    // thread uses a local variable by reference and must be joined before the test returns.
    std::thread release([&] {
        Sleep(200);
        CloseHandle(locker);
    });
    std::string error;
    // Kept in a variable and asserted only after the join. An ASSERT that failed here would leave
    // the function with the thread still joinable, and its destructor would end the whole test
    // program.
    const bool saved = os.writeFileReplacing(target, "neu\r\n", error);
    release.join();
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(tree.readFile("wegnetz.lst"), "neu\r\n");
}

// The file's access list in its text form (SDDL), "" where it cannot be read.
std::wstring accessListOf(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring file = fsPath(path).wstring();
    if (GetNamedSecurityInfoW(file.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return L"";
    wchar_t* text = nullptr;
    std::wstring result;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    // The system allocates both the descriptor and its text form, and each is given back with
    // LocalFree. The text was copied into the result before its own release.
    LocalFree(descriptor);
    return result;
}

TEST(WindowsSaves, AnAccessListOfTheFilesOwnIsKept) {
    TempTree tree;
    tree.writeFile("wegnetz.lst", "alt");
    const std::string target = tree.path("wegnetz.lst");
    // The system may change it; everyone may read it; nothing comes from the folder.
    const std::wstring own = L"D:P(A;;FA;;;SY)(A;;FR;;;WD)";
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(own.c_str(), SDDL_REVISION_1,
                                                                     &wanted, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // The access list found here is no copy but points into the descriptor, so the descriptor may
    // be freed only after the list has been set on the file.
    ASSERT_TRUE(GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted));
    std::wstring file = fsPath(target).wstring();
    const DWORD set =
        SetNamedSecurityInfoW(file.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, dacl, nullptr);
    LocalFree(wanted);
    // Wine makes up a file's access list from its Linux permissions.
    if (set != ERROR_SUCCESS || accessListOf(target) != own)
        GTEST_SKIP() << "this file system keeps no access list of a file's own";
    NativeSystem os;
    std::string error;
    ASSERT_TRUE(os.writeFileReplacing(target, "neu", error)) << error;
    EXPECT_EQ(tree.readFile("wegnetz.lst"), "neu");
    // The text form shows the entries and whether inheritance is blocked. A new file would take
    // its list from the folder, so equal texts mean that the save carried the old file's list
    // over.
    EXPECT_EQ(accessListOf(target), own);
}

// --- the ANSI code page ---------------------------------------------------------------------

struct CodePageCase {
    // A row applies only when the system runs this code page and is skipped otherwise, so one run
    // checks the rows of one page at most. Where the text does not fit, the expected bytes stay
    // empty and are not compared.
    unsigned codePage;
    const char* name;
    std::string utf8;
    bool fits;
    std::string ansi;
};

// Shown in the test's name instead of the bytes of the struct.
void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }

class WindowsCodePage : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(WindowsCodePage, ConvertsOrRefusesNeverReplaces) {
    const auto& c = GetParam();
    NativeSystem os;
    if (os.ansiCodePage() != c.codePage)
        GTEST_SKIP() << "the system's code page is " << os.ansiCodePage();
    // A text of its own to start with, so that a refused conversion can be seen to leave the
    // caller's string alone instead of emptying it or writing half a result.
    std::string ansi = "unverändert";
    ASSERT_EQ(os.toAnsi(c.utf8, ansi), c.fits);
    if (!c.fits) {
        EXPECT_EQ(ansi, "unverändert");
        return;
    }
    EXPECT_EQ(ansi, c.ansi);
    EXPECT_EQ(os.fromAnsi(c.ansi), c.utf8);
}

// The path with "ü" is split in two literals because a hex escape takes every hex digit that
// follows: "\xFC" directly before "cher" would swallow the "c" as well. The "a" with macron
// matters because Windows can quietly turn it into a plain "a", which would name another file; it
// has to be refused.
INSTANTIATE_TEST_SUITE_P(Cases, WindowsCodePage,
                         ::testing::Values(CodePageCase{1252, "Cp1252_Umlaut", "ä", true, "\xE4"},
                                           CodePageCase{1252, "Cp1252_Euro", "€", true, "\x80"},
                                           CodePageCase{1252, "Cp1252_Path", "C:\\Bücher\\Maß",
                                                        true,
                                                        "C:\\B\xFC"
                                                        "cher\\Ma\xDF"},
                                           CodePageCase{1252, "Cp1252_Cyrillic", "Ж", false, ""},
                                           CodePageCase{1252, "Cp1252_NoBestFit", "C:\\\xC4\x81",
                                                        false, ""},  // a with macron
                                           CodePageCase{1252, "Cp1252_NotUtf8", "\xE4", false, ""},
                                           CodePageCase{1251, "Cp1251_Cyrillic", "Ж", true, "\xC6"},
                                           CodePageCase{1251, "Cp1251_Euro", "€", true, "\x88"},
                                           CodePageCase{1251, "Cp1251_Path", "C:\\Чертежи", true,
                                                        "C:\\\xD7\xE5\xF0\xF2\xE5\xE6\xE8"},
                                           CodePageCase{1251, "Cp1251_Umlaut", "ä", false, ""},
                                           CodePageCase{1251, "Cp1251_NotUtf8", "\xC6", false, ""}),
                         testing::RowName());

TEST(WindowsCodePageBytes, EveryByteReadsAndWritesBack) {
    NativeSystem os;
    std::string all;
    // Zero is left out, which leaves 255 bytes. Both pages have bytes with no character assigned,
    // such as 0x81 in 1252 and 0x98 in 1251, and even these must come back unchanged.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    if (os.ansiCodePage() != 1252 && os.ansiCodePage() != 1251)
        GTEST_SKIP() << "a code page with multi-byte characters";
    std::string back;
    ASSERT_TRUE(os.toAnsi(os.fromAnsi(all), back));
    EXPECT_EQ(back, all);
    EXPECT_TRUE(os.toAnsi("", back));
    EXPECT_EQ(back, "");
}

// --- the main window on Windows -------------------------------------------------------------

using WindowsForm1 = Form1Fixture<>;

TEST_F(WindowsForm1, GenerationExampleWithRealDrivePaths) {
    for (const char* d : {"p/a/a1", "p/a/a2", "p/b/b1"}) tree.mkdirs(d);
    ASSERT_EQ(tree.root().rfind("C:\\", 0), 0u) << tree.root();
    openForm();
    const std::string p = tree.path("p");
    ASSERT_TRUE(form->Dir1.setPath(p));
    // The entries come level by level: both folders directly under "p" first, then the children of
    // "a", then those of "b". The status counts all five, and the directory shown does not move
    // with the walk.
    form->Command1_Click();
    Texts entries;
    for (std::int16_t i = 0; i < form->List1.ListCount(); ++i)
        entries.push_back(form->List1.List(i));
    EXPECT_EQ(entries, (Texts{p + "\\a", p + "\\b", p + "\\a\\a1", p + "\\a\\a2", p + "\\b\\b1"}));
    EXPECT_EQ(form->lblStatus, "Total: 5");
    EXPECT_EQ(form->Dir1.Path(), p);
}

// The program as if it stood in a drive's root folder.
class SystemInRoot : public NativeSystem {
  public:
    // With its closing backslash, as a root has to be written; any other folder comes without one.
    std::string programFolder() const override { return "C:\\"; }
};

using WindowsForm1InARoot = Form1Fixture<::testing::Test, SystemInRoot>;

TEST_F(WindowsForm1InARoot, DefaultSaveTargetInARootFolderHasTwoBackslashes) {
    NativeSystem probe;
    std::string bytes, error;
    // Never overwrite a list that someone keeps in the root of C:.
    if (probe.readFile("C:\\wegnetz.lst", bytes, error))
        GTEST_SKIP() << "C:\\wegnetz.lst exists already";
    openForm();
    form->List1.AddItem("C:\\a");
    // An empty target makes the save fall back to the program's folder. A backslash and the file
    // name are added to "C:\", which gives "C:\\wegnetz.lst"; Windows reads the doubled backslash
    // as one, so the file is then found under the plain name.
    form->lbl_file.clear();
    // Writing to the root of C: may need rights that the test's user lacks. The target's text is
    // checked either way, the file only if the save worked, and it is deleted so that the next run
    // is not skipped.
    const bool saved = form->Speichern() == Form1::SaveResult::Saved;
    EXPECT_EQ(form->lbl_file, "C:\\\\wegnetz.lst");
    if (saved) {
        ASSERT_TRUE(probe.readFile("C:\\wegnetz.lst", bytes, error)) << error;
        EXPECT_EQ(bytes, "C:\\a\r\n");
        DeleteFileW(L"C:\\wegnetz.lst");
    }
}

TEST_F(WindowsForm1, AnUnavailableDriveLetterReturnsTheFilePanelToTheDriveShown) {
    tree.mkdirs("listen");
    const std::string missing = unusedDriveLetter();
    ASSERT_FALSE(missing.empty());
    // Puts a letter into the drive list that the system cannot open, as with a drive that went
    // away after the list was read.
    os.injectDrives({"C:\\", missing + "\\"});
    openForm();
    ASSERT_TRUE(form->Dir_file.setPath(tree.path("listen")));
    ASSERT_EQ(form->Drive_file.Drive(), "C:");
    EXPECT_FALSE(DirExists(os, missing + "\\"));

    // Choosing the drive is accepted, as it is in the list. Its folder cannot be shown, so the
    // form goes back to "C:" and keeps the folder shown before, and only the status line tells the
    // user.
    ASSERT_TRUE(form->Drive_file.setDrive(missing));
    EXPECT_EQ(form->Drive_file.Drive(), "C:");
    EXPECT_EQ(form->Dir_file.Path(), tree.path("listen"));
    EXPECT_EQ(form->lblStatus, "Laufwerk nicht verfügbar !");
}

}  // namespace
}  // namespace wegnetz

#endif  // _WIN32
