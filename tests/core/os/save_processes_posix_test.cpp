// Saves of one list file by many processes at once, and saves killed at any moment: the file
// always holds one writer's whole list (or, after a kill in the middle of an in-place save,
// the copy beside it holds the whole old one).
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/os/native_system.h"
#include "support/temp_tree.h"

namespace wegnetz {
namespace {

using testing::TempTree;

// A complete list, told apart from every other writer's by its lines and its length.
std::string listOf(int writer, int lines) {
    std::string bytes;
    for (int i = 0; i < lines; ++i)
        bytes +=
            "/srv/cad/schreiber" + std::to_string(writer) + "/teil" + std::to_string(i) + "\r\n";
    return bytes;
}

// The two ways of saving: a file with one name is replaced by a rename, one with a second
// name is written in place.
struct Way {
    const char* name;
    bool secondName;
};
const Way kWays[] = {{"rename", false}, {"in_place", true}};

void makeTarget(const TempTree& tree, bool secondName, const std::string& bytes) {
    tree.writeFile("wegnetz.lst", bytes);
    if (secondName) {
        ASSERT_EQ(::link(tree.path("wegnetz.lst").c_str(), tree.path("zweiter.lst").c_str()), 0);
    }
}

// Starts a process that runs `body` and ends with its result as exit code.
template <class Body>
pid_t startProcess(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SaveProcesses, ManyWritersOfOneFileLeaveExactlyOneWritersList) {
    constexpr int kWriters = 30, kRounds = 20;
    std::vector<std::string> lists;
    // Lengths from a few lines to a few thousand, so a short list follows a long one.
    for (int w = 0; w < kWriters; ++w) lists.push_back(listOf(w, 40 + (w * 613) % 3000));
    const std::set<std::string> whole(lists.begin(), lists.end());
    for (const Way& way : kWays) {
        TempTree tree;
        makeTarget(tree, way.secondName, listOf(99, 500));
        const std::string target = tree.path("wegnetz.lst");
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(way.name) + ", round " + std::to_string(round));
            // Every writer waits at the pipe until all are there, then they save at once.
            int gate[2];
            ASSERT_EQ(::pipe(gate), 0);
            std::vector<pid_t> writers;
            for (int w = 0; w < kWriters; ++w) {
                writers.push_back(startProcess([&] {
                    ::close(gate[1]);
                    char c;
                    if (::read(gate[0], &c, 1) != 0) return 3;
                    std::string error;
                    return NativeSystem().writeFileReplacing(target, lists[w], error) ? 0 : 1;
                }));
                ASSERT_GT(writers.back(), 0);
            }
            ::close(gate[0]);
            ::close(gate[1]);  // opens the gate
            for (const pid_t pid : writers) EXPECT_EQ(exitCodeOf(pid), 0);
            const std::string now = tree.readFile("wegnetz.lst");
            EXPECT_TRUE(whole.count(now)) << "a mixed file of " << now.size() << " bytes";
            if (way.secondName) {
                EXPECT_EQ(tree.readFile("zweiter.lst"), now);
            }
            EXPECT_FALSE(tree.exists("wegnetz.lst.vor-dem-speichern"));
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Every writer looked at the file before any saved: the first to take the lock saves, every
// other one sees the file changed since its look (created, renamed over or rewritten) and
// writes nothing.
TEST(SaveProcesses, OfManySavesExpectingTheFileTheySawOnlyTheFirstSaves) {
    constexpr int kWriters = 20, kRounds = 10;
    constexpr int kSaved = 0, kChanged = 4;
    struct Start {
        const char* name;
        bool exists, secondName;
    };
    for (const Start& start : {Start{"absent", false, false}, Start{"rename", true, false},
                               Start{"in_place", true, true}}) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(start.name) + ", round " + std::to_string(round));
            TempTree tree;
            if (start.exists) makeTarget(tree, start.secondName, listOf(99, 300));
            const std::string target = tree.path("wegnetz.lst");
            // Each writer says when it has looked; the gate opens when all have.
            int gate[2], looked[2];
            ASSERT_EQ(::pipe(gate), 0);
            ASSERT_EQ(::pipe(looked), 0);
            std::vector<pid_t> writers;
            for (int w = 0; w < kWriters; ++w) {
                writers.push_back(startProcess([&] {
                    ::close(gate[1]);
                    NativeSystem os;
                    SaveCheck check;
                    std::string error;
                    check.expected = os.fileStamp(target);
                    char c = 'x';
                    if (::write(looked[1], &c, 1) != 1) return 3;
                    if (check.expected->exists != start.exists || ::read(gate[0], &c, 1) != 0)
                        return 3;
                    if (os.writeFileReplacing(target, listOf(w, 200), error, &check)) return kSaved;
                    return check.changed ? kChanged : 1;
                }));
                ASSERT_GT(writers.back(), 0);
            }
            ::close(looked[1]);
            for (int w = 0; w < kWriters; ++w) {
                char c;
                ASSERT_EQ(::read(looked[0], &c, 1), 1);
            }
            ::close(looked[0]);
            ::close(gate[0]);
            ::close(gate[1]);
            int saved = 0, winner = -1;
            for (int w = 0; w < kWriters; ++w) {
                const int code = exitCodeOf(writers[w]);
                EXPECT_TRUE(code == kSaved || code == kChanged) << code;
                if (code == kSaved) {
                    ++saved;
                    winner = w;
                }
            }
            ASSERT_EQ(saved, 1);
            EXPECT_EQ(tree.readFile("wegnetz.lst"), listOf(winner, 200));
        }
    }
}

TEST(SaveProcesses, ASaveKilledAtAnyMomentLeavesAWholeListOrTheCopyOfTheOldOne) {
    constexpr int kRounds = 60;
    // Long enough that a kill often lands inside the write.
    const std::string a = listOf(1, 12000), b = listOf(2, 5000);
    std::mt19937 random(std::random_device{}());
    for (const Way& way : kWays) {
        TempTree tree;
        makeTarget(tree, way.secondName, a);
        const std::string target = tree.path("wegnetz.lst");
        int killedInTheMiddle = 0;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(way.name) + ", round " + std::to_string(round));
            int started[2];
            ASSERT_EQ(::pipe(started), 0);
            const pid_t saver = startProcess([&] {
                ::close(started[0]);
                NativeSystem os;
                std::string error;
                for (bool first = true;; first = !first) {
                    if (!os.writeFileReplacing(target, first ? b : a, error)) return 1;
                    if (started[1] >= 0) {
                        (void)!::write(started[1], "x", 1);
                        ::close(started[1]);
                        started[1] = -1;
                    }
                }
            });
            ASSERT_GT(saver, 0);
            ::close(started[1]);
            char c;
            ASSERT_EQ(::read(started[0], &c, 1), 1) << "the saver failed at once";
            ::close(started[0]);
            ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
            ::kill(saver, SIGKILL);
            ASSERT_EQ(exitCodeOf(saver), 128 + SIGKILL);

            const std::string now = tree.readFile("wegnetz.lst");
            if (tree.exists("wegnetz.lst.vor-dem-speichern")) {
                ++killedInTheMiddle;
                const std::string old = tree.readFile("wegnetz.lst.vor-dem-speichern");
                ASSERT_TRUE(old == a || old == b) << "a copy of " << old.size() << " bytes";
                // The next save goes on where the copy holds the target's bytes, and refuses
                // where it does not; then the list is put back by hand, as the refusal asks.
                std::string error;
                const bool saved = NativeSystem().writeFileReplacing(target, a, error);
                EXPECT_EQ(saved, now == old) << error;
                if (!saved) {
                    EXPECT_EQ(tree.readFile("wegnetz.lst"), now);
                    tree.writeFile("wegnetz.lst", old);
                    std::filesystem::remove(tree.path("wegnetz.lst.vor-dem-speichern"));
                }
            } else {
                ASSERT_TRUE(now == a || now == b) << "a mixed file of " << now.size() << " bytes";
            }
            if (way.secondName) {
                EXPECT_EQ(tree.readFile("zweiter.lst"), tree.readFile("wegnetz.lst"));
            }
        }
        // Not a condition of the test: how often the kill met the copy.
        RecordProperty(std::string(way.name) + "_killed_with_copy", killedInTheMiddle);
    }
}

}  // namespace
}  // namespace wegnetz

#endif  // _WIN32
