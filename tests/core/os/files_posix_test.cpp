// Whole-file reading and safe replacing, and the code page conversions, of the real system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/os/native_system.h"
#include "support/temp_tree.h"
#include "support/test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace wegnetz {
namespace {

using testing::runningAsRoot;
using testing::TempTree;

// Everything in the folder, so a test sees a temporary file left behind.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    // The UTF-8 bytes go through u8string so that the path keeps umlauts whatever the narrow
    // encoding of the system is; the names come back the same way.
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(std::u8string(folder.begin(), folder.end())))) {
        const auto u = e.path().filename().u8string();
        names.emplace_back(u.begin(), u.end());
    }
    // A directory iterator gives its entries in no set order, so the names are sorted to let tests
    // compare them with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadFile, ReadsEveryByte) {
    TempTree tree;
    std::string bytes;
    // 7 and 256 share no factor, so the bytes run through all 256 values before they repeat (i =
    // 256 gives 1792, which is 0 again). Zero bytes, CR and LF are among them, so a read that
    // stops at a zero or translates line ends fails here.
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
    // Two kinds of failure: a path that names nothing, and one that names a folder.
    for (const std::string& path : {tree.path("missing.lst"), tree.path("folder")}) {
        // The output starts filled, so the check below shows that a failed read empties it and a
        // caller cannot take old bytes for the file's.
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
    // An empty list is still a file. The exists check tells it apart from a target that was
    // removed instead of emptied.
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
    // Four targets that cannot be written: an existing folder, a file in a missing folder, a path
    // that runs through a plain file, and the empty path.
    for (const std::string& target : {tree.path("keep/folder.lst"), tree.path("keep/missing/x.lst"),
                                      tree.path("keep/wegnetz.lst/x.lst"), std::string()}) {
        std::string error;
        EXPECT_FALSE(os.writeFileReplacing(target, "new\r\n", error)) << target;
        EXPECT_FALSE(error.empty()) << target;
    }
    EXPECT_EQ(tree.readFile("keep/wegnetz.lst"), "old\r\n");
    // The failed saves ran in or below this folder or nowhere, so a temporary file left by one of
    // them would show as a third name.
    EXPECT_EQ(namesIn(tree.path("keep")), (std::vector<std::string>{"folder.lst", "wegnetz.lst"}));
}

// What happened to the target between its first look and the save.
struct MeanwhileCase {
    const char* name;
    // False means the first look finds no file; the test then takes its stamp from fileStamp
    // instead of readFile.
    bool existsAtFirst;
    // A plain function pointer is enough because the lambdas capture nothing: the tree they change
    // is handed in, fresh for every run.
    void (*meanwhile)(const TempTree&);
    // The expected SaveCheck::changed. The save must succeed exactly where this is false.
    bool changed;
};

std::filesystem::path fsPathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

const MeanwhileCase kMeanwhile[] = {
    {"unchanged", true, [](const TempTree&) {}, false},
    // Same size, same time: only the bytes tell.
    {"edited_in_the_same_moment", true,
     [](const TempTree& t) {
         const auto p = fsPathOf(t.path("wegnetz.lst"));
         // The time is read before the write and put back after it, and "ALT" is as long as "alt",
         // so size and time match the first look.
         const auto time = std::filesystem::last_write_time(p);
         t.writeFile("wegnetz.lst", "ALT\r\n");
         std::filesystem::last_write_time(p, time);
     },
     true},
    // Same bytes and time in another file: only the identity tells.
    {"replaced_by_another_file", true,
     [](const TempTree& t) {
         const auto p = fsPathOf(t.path("wegnetz.lst"));
         const auto time = std::filesystem::last_write_time(p);
         // The second file exists beside the first one before the rename, so it cannot have the
         // same identity. Its time is set before it takes the target's name.
         t.writeFile("andere.tmp", "alt\r\n");
         std::filesystem::last_write_time(fsPathOf(t.path("andere.tmp")), time);
         // The rename takes the extra name away again, so the folder lists the same names as
         // before.
         std::filesystem::rename(fsPathOf(t.path("andere.tmp")), p);
     },
     true},
    {"deleted", true,
     [](const TempTree& t) { std::filesystem::remove(fsPathOf(t.path("wegnetz.lst"))); }, true},
    {"absent_and_still_absent", false, [](const TempTree&) {}, false},
    {"created_meanwhile", false, [](const TempTree& t) { t.writeFile("wegnetz.lst", "fremd\r\n"); },
     true},
};

// Both ways of saving where the system has them: a second name makes the save write in place.
std::vector<bool> secondNameChoices() {
#ifdef _WIN32
    // The hard links of these tests are made with a POSIX call, so here the list has one name in
    // every run.
    return {false};
#else
    return {false, true};
#endif
}

// Every run takes a first look, lets the case change the folder, and then saves with the stamp of
// that look as the expected one. A refused save is compared with a picture of the folder taken
// just before it; a successful one is followed by a second save that expects the stamp the first
// one reported.
TEST(SaveCheck, ASaveRefusesATargetChangedSinceItsFirstLookAndStampsWhatItWrote) {
    for (const MeanwhileCase& c : kMeanwhile) {
        for (const bool secondName : secondNameChoices()) {
            // A hard link needs a file to point at, so the two cases without one run once. That
            // makes 4 x 2 + 2 = 10 runs on POSIX.
            if (secondName && !c.existsAtFirst) continue;
            SCOPED_TRACE(std::string(c.name) + (secondName ? ", in place" : ", renamed"));
            TempTree tree;
            NativeSystem os;
            const std::string target = tree.path("wegnetz.lst");
            SaveCheck check;
            std::string bytes, error;
            if (c.existsAtFirst) {
                tree.writeFile("wegnetz.lst", "alt\r\n");
#ifndef _WIN32
                if (secondName) {
                    // A second hard link to the same file. Replacing by rename would cut it off
                    // from the new list.
                    ASSERT_EQ(::link(target.c_str(), tree.path("zweiter.lst").c_str()), 0);
                }
#endif
                FileStamp read;
                // The stamp comes out of the same call as the bytes. It must carry a hash, because
                // the case edited_in_the_same_moment differs from the first look in nothing else.
                ASSERT_TRUE(os.readFile(target, bytes, error, &read)) << error;
                EXPECT_TRUE(read.hash.has_value());
                check.expected = read;
            } else {
                // An absent file has a stamp too, with exists false. Expecting that stamp is what
                // lets a save notice a file created meanwhile.
                check.expected = os.fileStamp(target);
                EXPECT_FALSE(check.expected->exists);
            }
            c.meanwhile(tree);
            // Taken after the change and before the save: a refused save has to leave the other
            // writer's state, be it foreign bytes or no file at all.
            const bool present = tree.exists("wegnetz.lst");
            const std::string left = present ? tree.readFile("wegnetz.lst") : "";
            const auto namesBefore = namesIn(tree.root());

            const bool saved = os.writeFileReplacing(target, "neu\r\n", error, &check);
            // The flag tells a refusal because of a change from other failures, which return false
            // with changed still false.
            EXPECT_EQ(check.changed, c.changed);
            EXPECT_EQ(saved, !c.changed) << error;
            if (c.changed) {
                // The message must tell the user that the file changed in the meantime
                // ("inzwischen").
                EXPECT_NE(error.find("inzwischen"), std::string::npos) << error;
                EXPECT_EQ(tree.exists("wegnetz.lst"), present);
                EXPECT_EQ(present ? tree.readFile("wegnetz.lst") : "", left);
                EXPECT_EQ(namesIn(tree.root()), namesBefore) << "nothing written, nothing left";
                continue;
            }
            EXPECT_EQ(tree.readFile("wegnetz.lst"), "neu\r\n");
            // The stamp the save reports is the file as it is now, and the next save may take
            // it as expected.
            const FileStamp now = os.fileStamp(target);
            EXPECT_TRUE(check.written.exists);
            EXPECT_TRUE(check.written.hash.has_value());
            // The comparison is asked both ways round, so it must not matter which of the two
            // stamps is the older one.
            EXPECT_TRUE(check.written.unchangedSince(now));
            EXPECT_TRUE(now.unchangedSince(check.written));
            EXPECT_TRUE(check.written.sameFileAs(now));
            // A save by rename gives the target a new identity. The next save is accepted only if
            // the reported stamp describes the new file, not the one it replaced.
            check.expected = check.written;
            ASSERT_TRUE(os.writeFileReplacing(target, "neuer\r\n", error, &check)) << error;
            EXPECT_FALSE(check.changed);
            EXPECT_EQ(tree.readFile("wegnetz.lst"), "neuer\r\n");
        }
    }
}

// Bytes given in the pieces named, or failing at one of them, as a list that meets an entry it
// cannot write.
class PieceSource final : public ByteSource {
  public:
    // The source fails when it is asked for the piece with index failsAt: 0 fails before any piece
    // is out, 2 after two of them. The default -1 matches no index, so such a source does not
    // fail.
    PieceSource(std::vector<std::string> pieces, int failsAt = -1)
        : pieces_(std::move(pieces)), failsAt_(failsAt) {}
    // Starts again at the first piece, so one source can be read more than once.
    void rewind() override { next_ = 0; }
    bool next(std::string_view& piece, std::string& error) override {
        // Checked before a piece is handed out and without moving on, so asking again fails again
        // until a rewind, and for failsAt 0 even after it.
        if (static_cast<int>(next_) == failsAt_) {
            error = "Eintrag nicht darstellbar";
            return false;
        }
        // An empty piece with a true result marks the end, so an empty string among the pieces
        // would be taken for the end as well. The view points into pieces_, which does not change
        // after construction, and stays valid as long as the source lives.
        piece = next_ < pieces_.size() ? std::string_view(pieces_[next_++]) : std::string_view();
        return true;
    }
    // The expected file content, put together without touching the reading position.
    std::string whole() const {
        std::string w;
        for (const auto& p : pieces_) w += p;
        return w;
    }

  private:
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
    int failsAt_;
};

std::vector<std::string> threePieces() {
    // Three pieces of 3002 bytes, 9006 in all, each with its own letter so that a lost or swapped
    // piece shows. The sizes matter to the file size limit test below: the second piece covers the
    // offsets 3002 to 6003.
    return {std::string(3000, 'a') + "\r\n", std::string(3000, 'b') + "\r\n",
            std::string(3000, 'c') + "\r\n"};
}

// Every piece lands, in order, and the stamp of the save is the file's; a source that fails
// at a later piece leaves the old file and nothing beside it, in both ways of saving.
TEST(WriteFileReplacing, ASaveInPiecesWritesThemAllOrLeavesTheOldFile) {
    // No failure, a failure before the first byte, and a failure after 6004 bytes were handed out.
    for (const int failsAt : {-1, 0, 2}) {
        for (const bool secondName : secondNameChoices()) {
            SCOPED_TRACE(std::to_string(failsAt) + (secondName ? ", in place" : ", renamed"));
            TempTree tree;
            NativeSystem os;
            const std::string target = tree.path("wegnetz.lst");
            tree.writeFile("wegnetz.lst", "alt\r\n");
#ifndef _WIN32
            if (secondName) {
                ASSERT_EQ(::link(target.c_str(), tree.path("zweiter.lst").c_str()), 0);
            }
#endif
            const auto namesBefore = namesIn(tree.root());
            PieceSource source(threePieces(), failsAt);
            SaveCheck check;
            check.expected = os.fileStamp(target);
            std::string error;
            const bool saved = os.writeFileReplacing(target, source, error, &check);
            // Holds for success and failure alike: neither a temporary file nor a copy of the old
            // bytes may stay behind.
            EXPECT_EQ(namesIn(tree.root()), namesBefore);
            if (failsAt >= 0) {
                EXPECT_FALSE(saved);
                // A source that fails is no change of the target by someone else, and its own
                // message must come through word for word.
                EXPECT_FALSE(check.changed);
                EXPECT_EQ(error, "Eintrag nicht darstellbar");
                EXPECT_EQ(tree.readFile("wegnetz.lst"), "alt\r\n");
                continue;
            }
            ASSERT_TRUE(saved) << error;
            EXPECT_EQ(tree.readFile("wegnetz.lst"), source.whole());
            if (secondName) {
                // The other name sees the new bytes only if the save wrote into the existing file;
                // after a rename it would still show "alt".
                EXPECT_EQ(tree.readFile("zweiter.lst"), source.whole());
            }
            const FileStamp now = os.fileStamp(target);
            EXPECT_EQ(check.written.size, source.whole().size());
            // An optional equals a plain value only if it holds one, so this also checks that the
            // hash is there.
            EXPECT_EQ(check.written.hash, contentHash(source.whole()));
            EXPECT_TRUE(check.written.unchangedSince(now));
        }
    }
}

// The hash of the stamps does not depend on how the bytes are cut into pieces, and tells
// apart what a byte-wise hash of the same length might not.
TEST(ContentHash, IsTheSameForEveryCutOfTheBytes) {
    std::string bytes;
    // 37 is odd, so neighbouring bytes differ and the swaps below really change the text. The
    // length of 100 leaves 4 bytes over after twelve groups of eight.
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i * 37 + 11);
    const std::uint64_t whole = contentHash(bytes);
    // Every round cuts the bytes into three pieces at a and b. The first is empty for a = 0, the
    // second for b = a and the last for b = 100, so empty pieces must not change the hash either.
    for (std::size_t a = 0; a <= bytes.size(); a += 7)
        for (std::size_t b = a; b <= bytes.size(); b += 5) {
            ContentHasher h;
            h.add(std::string_view(bytes).substr(0, a));
            h.add(std::string_view(bytes).substr(a, b - a));
            h.add(std::string_view(bytes).substr(b));
            ASSERT_EQ(h.value(), whole) << a << " " << b;
        }
    // Trailing zero bytes and one byte swapped change it.
    EXPECT_NE(contentHash(bytes + std::string(1, '\0')), whole);
    // All bytes are zero on both sides, so the length alone has to make the difference.
    EXPECT_NE(contentHash(std::string(8, '\0')), contentHash(std::string(7, '\0')));
    std::string swapped = bytes;
    std::swap(swapped[3], swapped[4]);
    EXPECT_NE(contentHash(swapped), whole);
    // Whole words swapped, within a block and between blocks.
    for (const auto& [x, y] : {std::pair{0, 8}, std::pair{8, 40}, std::pair{0, 96}}) {
        std::string words = bytes;
        std::swap_ranges(words.begin() + x, words.begin() + x + 4, words.begin() + y);
        EXPECT_NE(contentHash(words), whole) << x << " " << y;
    }
}

#ifndef _WIN32

TEST(WriteFileReplacingPosix, KeepsThePermissionsOfTheFileItReplaces) {
    TempTree tree;
    tree.writeFile("wegnetz.lst", "old\r\n");
    // A mode set by hand, so that the check does not depend on what the umask gives to new files.
    ASSERT_EQ(::chmod(tree.path("wegnetz.lst").c_str(), 0640), 0);
    NativeSystem os;
    std::string error;
    ASSERT_TRUE(os.writeFileReplacing(tree.path("wegnetz.lst"), "new\r\n", error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(tree.path("wegnetz.lst").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits together with setuid, setgid and
    // sticky.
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
    // lstat looks at the link itself. stat would follow it and could not tell a kept link from a
    // plain file put in its place.
    ASSERT_EQ(::lstat(tree.path("elsewhere/wegnetz.lst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(tree.readFile("real/wegnetz.lst"), "new\r\n");
}

TEST(WriteFileReplacingPosix, NeverReplacesWhatIsNoPlainFile) {
    TempTree tree;
    // A pipe with no process at its other end. A plain blocking open for writing would wait there,
    // so the save has to find out what the target is without getting stuck.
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
    // A blocking open for reading waits for a writer, and there is none: a read that does not
    // refuse the pipe would hang this test rather than fail it.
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
    // In "ro" the folder still takes new files, so a rename would get past the read-only mode; the
    // save has to respect the mode of the file itself. In "closed" neither way is open.
    ASSERT_EQ(::chmod(tree.path("ro/wegnetz.lst").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(tree.path("closed/wegnetz.lst").c_str(), 0444), 0);
    // The folder is closed last, because no file could be created in it afterwards.
    ASSERT_EQ(::chmod(tree.path("closed").c_str(), 0555), 0);
    NativeSystem os;
    for (const std::string folder : {"ro", "closed"}) {
        std::string error;
        EXPECT_FALSE(os.writeFileReplacing(tree.path(folder + "/wegnetz.lst"), "new\r\n", error))
            << folder;
        EXPECT_EQ(error, "Zugriff verweigert") << folder;
        EXPECT_EQ(tree.readFile(folder + "/wegnetz.lst"), "old\r\n") << folder;
    }
}

// "struct" is needed because the function stat hides the type of the same name. lstat is used so
// that links are reported as links.
struct stat statOf(const std::string& path) {
    struct stat st {};
    // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(WriteFileReplacingPosix, ASecondNameOfTheFileSeesTheNewList) {
    TempTree tree;
    tree.writeFile("wegnetz.lst", "old\r\n");
    ASSERT_EQ(::link(tree.path("wegnetz.lst").c_str(), tree.path("shared.lst").c_str()), 0);
    // The inode stays the same when the file is written in place and would change with a rename.
    const ino_t inode = statOf(tree.path("wegnetz.lst")).st_ino;
    NativeSystem os;
    std::string error;
    // The list grows from 5 to 13 bytes and then, through the other name, shrinks to 3. The second
    // save therefore fails the check if it does not cut off the old tail.
    ASSERT_TRUE(os.writeFileReplacing(tree.path("wegnetz.lst"), "new, longer\r\n", error)) << error;
    EXPECT_EQ(tree.readFile("shared.lst"), "new, longer\r\n");
    EXPECT_EQ(statOf(tree.path("wegnetz.lst")).st_ino, inode);
    ASSERT_TRUE(os.writeFileReplacing(tree.path("shared.lst"), "s\r\n", error)) << error;
    EXPECT_EQ(tree.readFile("wegnetz.lst"), "s\r\n");
    EXPECT_EQ(namesIn(tree.root()), (std::vector<std::string>{"shared.lst", "wegnetz.lst"}));
}

// Sets an environment variable for as long as it lives.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before it is overwritten, since the pointer from getenv may not
        // outlive the setenv that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // Puts back the old value, or removes the variable if there was none. The optional keeps an
    // unset variable apart from one set to an empty value.
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    // Just the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WriteFileReplacingPosix, ACopyLeftByAnInterruptedSaveGoesOnlyWhereItHoldsTheTargetsBytes) {
    // A copy of old bytes already lies there when the save starts. Where it equals the target it
    // holds nothing extra and may go; where it differs the save must refuse and touch neither
    // file.
    struct Case {
        const char* name;
        bool secondName;
        std::string copy;  // beside the target; empty: in the state folder
        std::string copyBytes;
        // True exactly for the cases whose copyBytes are the target's own "alt\r\n".
        bool saved;
    };
    const std::vector<Case> cases = {
        {"in_place_equal", true, "wegnetz.lst.vor-dem-speichern", "alt\r\n", true},
        {"in_place_other", true, "wegnetz.lst.vor-dem-speichern", "die alte Liste\r\n", false},
        {"renamed_equal", false, "wegnetz.lst.vor-dem-speichern", "alt\r\n", true},
        {"renamed_other", false, "wegnetz.lst.vor-dem-speichern", "die alte Liste\r\n", false},
        {"in_the_state_folder", true, "", "die alte Liste\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        // Set before the save and pointing into the tree, so the user's real state folder plays no
        // part.
        const ScopedVariable state("XDG_STATE_HOME", tree.path("state"));
        tree.writeFile("liste/wegnetz.lst", "alt\r\n");
        const std::string target = tree.path("liste/wegnetz.lst");
        if (c.secondName) {
            ASSERT_EQ(::link(target.c_str(), tree.path("liste/zweiter.lst").c_str()), 0);
        }
        std::string copy = "liste/" + c.copy;
        if (c.copy.empty()) {
            // In the state folder the copy carries the whole target path as one file name, each
            // slash written as %2F: /a/wegnetz.lst becomes %2Fa%2Fwegnetz.lst.vor-dem-speichern.
            // Lists of the same name in different folders thus get different copies.
            copy = "state/wegnetz/";
            for (const char ch : target)
                copy += ch == '/' ? std::string("%2F") : std::string(1, ch);
            copy += ".vor-dem-speichern";
        }
        tree.writeFile(copy, c.copyBytes);
        NativeSystem os;
        std::string error;
        EXPECT_EQ(os.writeFileReplacing(target, "neu\r\n", error), c.saved) << error;
        if (c.saved) {
            EXPECT_EQ(tree.readFile("liste/wegnetz.lst"), "neu\r\n");
            // A save that goes through also clears the old copy away.
            EXPECT_FALSE(tree.exists(copy));
            continue;
        }
        EXPECT_EQ(tree.readFile("liste/wegnetz.lst"), "alt\r\n");
        EXPECT_EQ(tree.readFile(copy), c.copyBytes);
        // The message has to name both files in full and say that a save was interrupted
        // ("unterbrochen"), so the user can compare them and decide.
        EXPECT_NE(error.find(tree.path(copy)), std::string::npos) << error;
        EXPECT_NE(error.find(target), std::string::npos) << error;
        EXPECT_NE(error.find("unterbrochen"), std::string::npos) << error;
    }
}

TEST(FileStampPosix, FollowsLinksAsTheSaveDoesAndStampsAFileItCannotRead) {
    TempTree tree;
    tree.writeFile("echt/wegnetz.lst", "alt\r\n");
    tree.mkdirs("hier");
    // A relative link counts from the folder it lies in, so from "hier" both links lead into
    // "echt". The second one names a file that does not exist.
    ASSERT_EQ(::symlink("../echt/wegnetz.lst", tree.path("hier/wegnetz.lst").c_str()), 0);
    ASSERT_EQ(::symlink("../echt/fehlt.lst", tree.path("hier/fehlt.lst").c_str()), 0);
    NativeSystem os;
    const FileStamp real = os.fileStamp(tree.path("echt/wegnetz.lst"));
    const FileStamp linked = os.fileStamp(tree.path("hier/wegnetz.lst"));
    ASSERT_TRUE(real.exists);
    // The stamp describes the file at the end of the link: same identity, same hash, and the 5
    // bytes of "alt\r\n" as size, not the length of the link.
    EXPECT_TRUE(linked.sameFileAs(real));
    EXPECT_TRUE(linked.unchangedSince(real));
    EXPECT_EQ(linked.hash, real.hash);
    EXPECT_EQ(real.size, 5u);
    // A link to a file that does not exist names no file, as the save that creates it sees.
    EXPECT_FALSE(os.fileStamp(tree.path("hier/fehlt.lst")).exists);

    // A return and not a skip, because the first half of the test has already been checked.
    if (runningAsRoot()) return;  // root reads any file
    // Without read permission the system still tells size, time and identity, but the bytes cannot
    // be hashed. chmod leaves the modification time alone, so it must equal the one stamped
    // before.
    ASSERT_EQ(::chmod(tree.path("echt/wegnetz.lst").c_str(), 0), 0);
    const FileStamp closed = os.fileStamp(tree.path("hier/wegnetz.lst"));
    EXPECT_TRUE(closed.exists);
    EXPECT_TRUE(closed.sameFileAs(real));
    EXPECT_EQ(closed.size, 5u);
    EXPECT_EQ(closed.modified, real.modified);
    EXPECT_FALSE(closed.hash.has_value());
}

TEST(WriteFileReplacingPosix, FollowsLinksToTheFileTheyNameEvenWhereItIsMissing) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it names
        // "saved" is the path given to the save, "written" the path where the bytes must arrive.
        std::string saved, written;
    };
    // In the chain here/wegnetz.lst leads to here/second.lst and that one to there/wegnetz.lst.
    // Every step is read from the folder of the link at hand, and the file at the end does not
    // exist yet.
    const Case cases[] = {
        {"dangling",
         {{"here/wegnetz.lst", "../there/wegnetz.lst"}},
         "here/wegnetz.lst",
         "there/wegnetz.lst"},
        {"chain",
         {{"here/wegnetz.lst", "second.lst"}, {"here/second.lst", "../there/wegnetz.lst"}},
         "here/wegnetz.lst",
         "there/wegnetz.lst"},
    };
    for (const Case& c : cases) {
        TempTree tree;
        tree.mkdirs("here");
        tree.mkdirs("there");
        for (const auto& [link, value] : c.links)
            ASSERT_EQ(::symlink(value.c_str(), tree.path(link).c_str()), 0) << c.name;
        NativeSystem os;
        std::string error;
        ASSERT_TRUE(os.writeFileReplacing(tree.path(c.saved), "new\r\n", error))
            << c.name << ": " << error;
        EXPECT_EQ(tree.readFile(c.written), "new\r\n") << c.name;
        for (const auto& l : c.links)
            EXPECT_TRUE(S_ISLNK(statOf(tree.path(l.first)).st_mode)) << c.name;
    }
}

TEST(WriteFileReplacingPosix, ALoopOfLinksIsRefused) {
    TempTree tree;
    // Each link names the other, so following them reaches no file. The save must give up with a
    // message about the loop ("Schleife") and leave both links as they are.
    ASSERT_EQ(::symlink("b.lst", tree.path("wegnetz.lst").c_str()), 0);
    ASSERT_EQ(::symlink("wegnetz.lst", tree.path("b.lst").c_str()), 0);
    NativeSystem os;
    std::string error;
    EXPECT_FALSE(os.writeFileReplacing(tree.path("wegnetz.lst"), "new\r\n", error));
    EXPECT_NE(error.find("Schleife"), std::string::npos) << error;
    EXPECT_TRUE(S_ISLNK(statOf(tree.path("wegnetz.lst")).st_mode));
    EXPECT_EQ(namesIn(tree.root()), (std::vector<std::string>{"b.lst", "wegnetz.lst"}));
}

TEST(WriteFileReplacingPosix, RemovesOnlyTheStaleTemporaryFilesOfKilledSaves) {
    TempTree tree;
    // The names a save gives: a dot, the list's name, a dot and six letters or digits.
    const std::vector<std::string> stale = {".wegnetz.lst.Ab3xZ9", ".wegnetz.lst.000000"};
    const std::vector<std::string> kept = {
        ".wegnetz.lst.fresh1",  // young: another instance may be writing it
        ".wegnetz.lst.Ab3xZ",   // not the name a save gives
        ".wegnetz.lst.Ab3-Z9",  // not the name a save gives
        ".other.lst.Ab3xZ9",    // a temporary file of another list file
        "wegnetz.lst.Ab3xZ9",   // the user's own file
    };
    for (const auto& n : stale) tree.writeFile(n, "x");
    for (const auto& n : kept) tree.writeFile(n, "x");
    // utimensat takes the access time first and the modification time second; both are set an hour
    // back.
    const struct timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0},
                                        {std::time(nullptr) - 3600, 0}};
    for (const auto& n : stale)
        ASSERT_EQ(::utimensat(AT_FDCWD, tree.path(n).c_str(), hourAgo, 0), 0);
    // All but the fresh one are made old as well, so their names alone must protect them, while
    // the fresh one has a fitting name and is protected by its age alone.
    for (const auto& n : kept) {
        if (n != ".wegnetz.lst.fresh1") {
            ASSERT_EQ(::utimensat(AT_FDCWD, tree.path(n).c_str(), hourAgo, 0), 0);
        }
    }
    tree.mkdirs(".wegnetz.lst.dir123");  // an old folder of that name is no file of ours
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.path(".wegnetz.lst.dir123").c_str(), hourAgo, 0), 0);

    NativeSystem os;
    std::string error;
    // The cleaning is part of an ordinary save; no separate call asks for it.
    ASSERT_TRUE(os.writeFileReplacing(tree.path("wegnetz.lst"), "new\r\n", error)) << error;
    std::vector<std::string> expected = kept;
    expected.push_back(".wegnetz.lst.dir123");
    expected.push_back("wegnetz.lst");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(tree.root()), expected);
}

// A file size limit makes the write fail part-way, as a full disk or a lost share does.
class FileSizeLimit {
  public:
    // Lowers the limit for the whole process, so objects of this class should live just around the
    // call under test.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead,
        // so this comes before the limit is set.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved_;
        // Only the soft limit goes down. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // The signal handling comes back after the limit, so no write can meet the limit with the
        // deadly default in force.
        std::signal(SIGXFSZ, previous_);
    }

  private:
    struct rlimit saved_ {};
    void (*previous_)(int) = nullptr;
};

TEST(WriteFileReplacingPosix, AFailedWriteLeavesTheOldBytesInBothWaysOfSaving) {
    for (const bool secondName : {false, true}) {
        TempTree tree;
        // The old 3000 bytes fit under the limit of 4096 and the new 20000 do not, so a copy of
        // the old list can still be written while the new one must fail.
        const std::string old(3000, 'o');
        tree.writeFile("wegnetz.lst", old);
        if (secondName) {
            ASSERT_EQ(::link(tree.path("wegnetz.lst").c_str(), tree.path("b.lst").c_str()), 0);
        }
        NativeSystem os;
        std::string error;
        // Starts true, so the test cannot pass without the call having returned false.
        bool saved = true;
        {
            // The block ends the limit before the checks, which may have to print.
            FileSizeLimit limit(4096);
            saved = os.writeFileReplacing(tree.path("wegnetz.lst"), std::string(20000, 'n'), error);
        }
        EXPECT_FALSE(saved) << secondName;
        EXPECT_FALSE(error.empty()) << secondName;
        EXPECT_EQ(tree.readFile("wegnetz.lst"), old) << secondName;
        // One name, or two with the hard link; a temporary file or copy left behind would add one.
        EXPECT_EQ(namesIn(tree.root()).size(), secondName ? 2u : 1u) << secondName;
    }
}

// A write that fails in the middle of a later piece, after earlier pieces went out: the old
// bytes stay, in the target and every other name of it, and nothing is left beside them.
TEST(WriteFileReplacingPosix, AWriteFailingInsideALaterPieceLeavesTheOldBytes) {
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "renamed");
        TempTree tree;
        const std::string old(2000, 'o');
        tree.writeFile("wegnetz.lst", old);
        if (secondName) {
            ASSERT_EQ(::link(tree.path("wegnetz.lst").c_str(), tree.path("b.lst").c_str()), 0);
        }
        const auto namesBefore = namesIn(tree.root());
        NativeSystem os;
        // This source does not fail by itself, so the error can come from writing alone.
        PieceSource source(threePieces());
        std::string error;
        bool saved = true;
        {
            // The first 3002 bytes fit, and the second piece breaks off after 1498 of its 3002.
            FileSizeLimit limit(4500);  // in the middle of the second piece
            saved = os.writeFileReplacing(tree.path("wegnetz.lst"), source, error);
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.empty());
        // The message must not contain the word for "restored", in either way of saving.
        EXPECT_EQ(error.find("wiederhergestellt"), std::string::npos) << error;
        EXPECT_EQ(tree.readFile("wegnetz.lst"), old);
        if (secondName) {
            EXPECT_EQ(tree.readFile("b.lst"), old);
        }
        EXPECT_EQ(namesIn(tree.root()), namesBefore);
    }
}

TEST(WriteFileReplacingPosix, AFolderClosedToNewFilesStillTakesTheWritableFile) {
    if (runningAsRoot()) GTEST_SKIP() << "root creates files in any folder";
    TempTree tree;
    tree.writeFile("closed/wegnetz.lst", "old\r\n");
    ASSERT_EQ(::chmod(tree.path("closed/wegnetz.lst").c_str(), 0640), 0);
    // Mode 0555 forbids making or renaming anything in the folder, while 0640 still lets the owner
    // write the file. That leaves writing in place.
    ASSERT_EQ(::chmod(tree.path("closed").c_str(), 0555), 0);
    // The copy of the old bytes goes to the user's state folder meanwhile, and away again.
    const ScopedVariable state("XDG_STATE_HOME", tree.path("state"));
    NativeSystem os;
    std::string error;
    ASSERT_TRUE(os.writeFileReplacing(tree.path("closed/wegnetz.lst"), "new\r\n", error)) << error;
    EXPECT_EQ(tree.readFile("closed/wegnetz.lst"), "new\r\n");
    EXPECT_EQ(statOf(tree.path("closed/wegnetz.lst")).st_mode & 07777, 0640u);
    // Listing a folder that does not exist throws, so this also shows that the save made the state
    // folder and emptied it again.
    EXPECT_TRUE(namesIn(tree.path("state/wegnetz")).empty());
    // A new file cannot be made there: that is refused with the system's reason.
    EXPECT_FALSE(os.writeFileReplacing(tree.path("closed/neu.lst"), "new\r\n", error));
    EXPECT_EQ(error, "Zugriff verweigert");
}

// Takes on another user's identity for as long as it lives; only root can.
class ActingAs {
  public:
    // The group comes first: once the effective user is no longer root, the process may not change
    // its group any more.
    ActingAs(uid_t uid, gid_t gid) { ok_ = ::setegid(gid) == 0 && ::seteuid(uid) == 0; }
    ~ActingAs() {
        // In the reverse order, since the right to set the group returns with the user. If that
        // fails the process stops, because all later tests would run as the wrong user.
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    // To be asked before anything relies on the new identity, as the constructor does not report a
    // failure in another way.
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

TEST(WriteFileReplacingPosix, AGroupMemberSavingAnotherUsersFileLeavesItTheirs) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs root to make a file of another user";
    // Owner and saver are made-up users; the saver acts with the file's group.
    constexpr uid_t kOwner = 61001, kSaver = 61002;
    constexpr gid_t kGroup = 61003;
    TempTree tree;
    tree.writeFile("shared/wegnetz.lst", "old\r\n");
    const std::string folder = tree.path("shared"), file = tree.path("shared/wegnetz.lst");
    ASSERT_EQ(::chown(folder.c_str(), kOwner, kGroup), 0);
    // The group may create files here, so a save by rename would be possible, but the new file
    // would belong to the saver, who cannot give it away. The owner check below catches that.
    ASSERT_EQ(::chmod(folder.c_str(), 0775), 0);
    ASSERT_EQ(::chown(file.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    // The saver is neither owner nor necessarily in the group of the root folder, so others need
    // the right to pass through it.
    ASSERT_EQ(::chmod(tree.root().c_str(), 0755), 0);
    NativeSystem os;
    std::string error;
    bool saved = false;
    {
        ActingAs saver(kSaver, kGroup);
        // A failing assertion leaves the test through the destructor, so root's identity comes
        // back on this way too.
        ASSERT_TRUE(saver.ok());
        saved = os.writeFileReplacing(file, "new\r\n", error);
    }
    // The checks run as root again, after the block has ended.
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(tree.readFile("shared/wegnetz.lst"), "new\r\n");
    const struct stat st = statOf(file);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST(FilesPosix, ReasonsAreGivenInTheWindowsLanguage) {
    TempTree tree;
    tree.mkdirs("folder");
    NativeSystem os;
    std::string bytes, error;
    EXPECT_FALSE(os.readFile(tree.path("missing.lst"), bytes, error));
    EXPECT_EQ(error, "Datei oder Verzeichnis nicht gefunden");
    // Even with nothing to write, a folder as target and a missing parent folder must be refused.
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
    // 0x80 and 0x8A are characters that Unicode keeps elsewhere (the euro sign is U+20AC). 0x81
    // has no character in Windows-1252 and becomes the control code U+0081, so that every byte can
    // go there and back. From 0xA0 on byte and code point are equal.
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
    // In order: a Greek letter the code page lacks; U+0080, whose byte belongs to the euro sign;
    // an overlong form of U+00E4; a lead byte with nothing after it; a byte that UTF-8 does not
    // use; a code point above U+10FFFF; and a surrogate behind valid text, which shows that not
    // even the good beginning reaches the output.
    for (const std::string text : {"\xCE\xA9", "\xC2\x80", "\xE0\x83\xA4", "\xC3", "\xFC",
                                   "\xF4\x90\x80\x80", "ok\xED\xA0\x80"}) {
        std::string ansi = "untouched";
        EXPECT_FALSE(os.toAnsi(text, ansi));
        EXPECT_EQ(ansi, "untouched");
    }
}

// Long runs of ASCII are copied in words: a character outside ASCII at any place of a word, or
// after one, is still converted or refused.
TEST(CodePagePosix, ConvertsAndRefusesAtEveryPlaceInALongText) {
    NativeSystem os;
    // The text has 29 characters, so the places 0 to 19 go through two full words of eight and
    // into a third, with at least 10 characters following.
    for (std::size_t at = 0; at < 20; ++at) {
        const std::string ascii = "Bibliothek Normteile/Variante";
        const std::string before = ascii.substr(0, at), after = ascii.substr(at);
        std::string ansi;
        ASSERT_TRUE(os.toAnsi(before + "\xC3\xA4" + after, ansi)) << at;
        EXPECT_EQ(ansi, before + "\xE4" + after) << at;
        // The conversion above filled the string, so it is set again before the refusal is
        // checked.
        ansi = "untouched";
        EXPECT_FALSE(os.toAnsi(before + "\xCE\xA9" + after, ansi)) << at;
        EXPECT_EQ(ansi, "untouched") << at;
    }
}

#endif  // _WIN32

}  // namespace
}  // namespace wegnetz
