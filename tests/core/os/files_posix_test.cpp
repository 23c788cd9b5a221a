// Whole-file reading and safe replacing, and the code page conversions, of the real system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/os/native_system.h"
#include "support/temp_tree.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wegnetz {
namespace {

using testing::TempTree;

// Everything in the folder, so a test sees a temporary file left behind.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(std::u8string(folder.begin(), folder.end())))) {
        const auto u = e.path().filename().u8string();
        names.emplace_back(u.begin(), u.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadFile, ReadsEveryByte) {
    TempTree tree;
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
    tree.writeFile("wegnetz.lst", bytes);
    NativeSystem os;
    std::string read, error;
    ASSERT_TRUE(os.readFile(tree.path("wegnetz.lst"), read, error)) << error;
    EXPECT_EQ(read, bytes);
}

TEST(ReadFile, FailsWithTheSystemsReason) {
    TempTree tree;
    tree.mkdirs("folder");
    NativeSystem os;
    for (const std::string& path : {tree.path("missing.lst"), tree.path("folder")}) {
        std::string read = "stale", error;
        EXPECT_FALSE(os.readFile(path, read, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_TRUE(read.empty()) << path;
    }
}

TEST(WriteFileReplacing, CreatesAndReplacesLeavingNoTemporaryFile) {
    TempTree tree;
    NativeSystem os;
    const std::string target = tree.path("wegnetz.lst");
    std::string error;
    ASSERT_TRUE(os.writeFileReplacing(target, "first\r\n", error)) << error;
    EXPECT_EQ(tree.readFile("wegnetz.lst"), "first\r\n");
    ASSERT_TRUE(os.writeFileReplacing(target, "", error)) << error;
    EXPECT_TRUE(tree.exists("wegnetz.lst"));
    EXPECT_EQ(tree.readFile("wegnetz.lst"), "");
    EXPECT_EQ(namesIn(tree.root()), std::vector<std::string>{"wegnetz.lst"});
}

TEST(WriteFileReplacing, FailureLeavesTheOldFileAndNoTemporaryFile) {
    TempTree tree;
    tree.writeFile("keep/wegnetz.lst", "old\r\n");
    tree.mkdirs("keep/folder.lst");
    NativeSystem os;
    for (const std::string& target : {tree.path("keep/folder.lst"), tree.path("keep/missing/x.lst"),
                                      tree.path("keep/wegnetz.lst/x.lst"), std::string()}) {
        std::string error;
        EXPECT_FALSE(os.writeFileReplacing(target, "new\r\n", error)) << target;
        EXPECT_FALSE(error.empty()) << target;
    }
    EXPECT_EQ(tree.readFile("keep/wegnetz.lst"), "old\r\n");
    EXPECT_EQ(namesIn(tree.path("keep")), (std::vector<std::string>{"folder.lst", "wegnetz.lst"}));
}

#ifndef _WIN32

bool runningAsRoot() { return ::geteuid() == 0; }

TEST(WriteFileReplacingPosix, KeepsThePermissionsOfTheFileItReplaces) {
    TempTree tree;
    tree.writeFile("wegnetz.lst", "old\r\n");
    ASSERT_EQ(::chmod(tree.path("wegnetz.lst").c_str(), 0640), 0);
    NativeSystem os;
    std::string error;
    ASSERT_TRUE(os.writeFileReplacing(tree.path("wegnetz.lst"), "new\r\n", error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(tree.path("wegnetz.lst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(WriteFileReplacingPosix, WritesThroughALinkAndKeepsTheLink) {
    TempTree tree;
    tree.writeFile("real/wegnetz.lst", "old\r\n");
    tree.mkdirs("elsewhere");
    ASSERT_EQ(::symlink(tree.path("real/wegnetz.lst").c_str(),
                        tree.path("elsewhere/wegnetz.lst").c_str()),
              0);
    NativeSystem os;
    std::string error;
    ASSERT_TRUE(os.writeFileReplacing(tree.path("elsewhere/wegnetz.lst"), "new\r\n", error))
        << error;
    struct stat st {};
    ASSERT_EQ(::lstat(tree.path("elsewhere/wegnetz.lst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(tree.readFile("real/wegnetz.lst"), "new\r\n");
}

TEST(WriteFileReplacingPosix, NeverReplacesWhatIsNoPlainFile) {
    TempTree tree;
    ASSERT_EQ(::mkfifo(tree.path("wegnetz.lst").c_str(), 0600), 0);
    NativeSystem os;
    std::string error;
    EXPECT_FALSE(os.writeFileReplacing(tree.path("wegnetz.lst"), "new\r\n", error));
    struct stat st {};
    ASSERT_EQ(::lstat(tree.path("wegnetz.lst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(namesIn(tree.root()), std::vector<std::string>{"wegnetz.lst"});
}

TEST(ReadFilePosix, APipeIsRefusedAtOnce) {
    TempTree tree;
    ASSERT_EQ(::mkfifo(tree.path("wegnetz.lst").c_str(), 0600), 0);
    NativeSystem os;
    std::string read, error;
    EXPECT_FALSE(os.readFile(tree.path("wegnetz.lst"), read, error));
    EXPECT_FALSE(error.empty());
}

TEST(WriteFileReplacingPosix, RespectsWriteProtection) {
    if (runningAsRoot()) GTEST_SKIP() << "root writes whatever the modes say";
    TempTree tree;
    tree.writeFile("ro/wegnetz.lst", "old\r\n");
    tree.writeFile("closed/wegnetz.lst", "old\r\n");
    ASSERT_EQ(::chmod(tree.path("ro/wegnetz.lst").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(tree.path("closed").c_str(), 0555), 0);
    NativeSystem os;
    for (const std::string folder : {"ro", "closed"}) {
        std::string error;
        EXPECT_FALSE(os.writeFileReplacing(tree.path(folder + "/wegnetz.lst"), "new\r\n", error))
            << folder;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(tree.readFile(folder + "/wegnetz.lst"), "old\r\n") << folder;
    }
}

TEST(FilesPosix, ReasonsAreGivenInTheWindowsLanguage) {
    TempTree tree;
    tree.mkdirs("folder");
    NativeSystem os;
    std::string bytes, error;
    EXPECT_FALSE(os.readFile(tree.path("missing.lst"), bytes, error));
    EXPECT_EQ(error, "Datei oder Verzeichnis nicht gefunden");
    EXPECT_FALSE(os.writeFileReplacing(tree.path("folder"), "", error));
    EXPECT_EQ(error, "Der Pfad nennt ein Verzeichnis");
    EXPECT_FALSE(os.writeFileReplacing(tree.path("missing/wegnetz.lst"), "", error));
    EXPECT_EQ(error, "Datei oder Verzeichnis nicht gefunden");
}

TEST(CodePagePosix, IsWindows1252WithEveryByteMapped) {
    NativeSystem os;
    EXPECT_EQ(os.ansiCodePage(), 1252u);
    struct Pair {
        unsigned char byte;
        std::string utf8;
    };
    for (const Pair& p : {Pair{0x80, "\xE2\x82\xAC"}, Pair{0x81, "\xC2\x81"},
                          Pair{0x8A, "\xC5\xA0"}, Pair{0x9F, "\xC5\xB8"}, Pair{0xA0, "\xC2\xA0"},
                          Pair{0xDF, "\xC3\x9F"}, Pair{0xFC, "\xC3\xBC"}, Pair{0xFF, "\xC3\xBF"}}) {
        const std::string byte(1, static_cast<char>(p.byte));
        EXPECT_EQ(os.fromAnsi(byte), p.utf8) << int(p.byte);
        std::string back;
        ASSERT_TRUE(os.toAnsi(p.utf8, back)) << int(p.byte);
        EXPECT_EQ(back, byte);
    }
}

TEST(CodePagePosix, RefusesWhatItCannotHoldAndLeavesTheOutputAlone) {
    NativeSystem os;
    for (const std::string text : {"\xCE\xA9", "\xC2\x80", "\xE0\x83\xA4", "\xC3", "\xFC",
                                   "\xF4\x90\x80\x80", "ok\xED\xA0\x80"}) {
        std::string ansi = "untouched";
        EXPECT_FALSE(os.toAnsi(text, ansi));
        EXPECT_EQ(ansi, "untouched");
    }
}

#endif  // _WIN32

}  // namespace
}  // namespace wegnetz
