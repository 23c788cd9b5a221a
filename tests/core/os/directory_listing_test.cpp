// The system's listing for the walk: it takes no attribute query before it lists, so its own
// outcome must tell what DirExists would have told (a directory, or none), and a directory
// listed through its open parent must give what its full path gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/engine/dir_exists.h"
#include "core/os/descriptors.h"
#include "core/os/native_system.h"
#include "support/listing.h"
#include "support/row_names.h"
#include "support/temp_tree.h"
#include "support/test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#endif

namespace wegnetz {
namespace {

using testing::listed;
using testing::runningAsRoot;
using testing::TempTree;
using Names = std::vector<std::string>;

// One row of the parameterised test. The rows are filled by position, so a new field belongs at
// the end, and a row that sets asDirExists must also spell out reason and needsNonRoot. The
// defaults let the plain rows stop after names.
struct ListingCase {
    const char* name;
    // Builds what the row needs below the tree's root, and gives the path to list.
    std::function<std::string(TempTree&)> make;
    ListingStatus status;
    Names names;  // sorted
    const char* reason = "";
    // Set for rows built on chmod: root passes over the permission bits, so the outcome they
    // expect could not arise.
    bool needsNonRoot = false;
    // False where the listing knows more than the attribute query can tell.
    bool asDirExists = true;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row prints its name instead of
// the raw bytes of the struct.
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class DirectoryListing : public ::testing::TestWithParam<ListingCase> {};

// Each row is listed up to twice: by its full path, then by its last name through the open parent.
// Status, names and reason must agree with the row both times, so neither way can drift from the
// other.
TEST_P(DirectoryListing, TellsWhatTheAttributeQueryWouldAndGivesTheSameThroughTheParent) {
    const ListingCase& c = GetParam();
    if (c.needsNonRoot && runningAsRoot()) GTEST_SKIP() << "root reads every directory";
    TempTree t;
    // Every row starts from this tree, p with the folders a and B and one file. The row's make
    // then adds to it, so it has to run afterwards.
    t.mkdirs("p/a");
    t.mkdirs("p/B");
    t.writeFile("p/datei.txt", "x");
    const std::string path = c.make(t);
    NativeSystem os;
    const auto lister = os.directoryLister();

    const Listing byPath = listed(*lister, path);
    EXPECT_EQ(byPath.status, c.status);
    EXPECT_EQ(byPath.names, c.names);
    EXPECT_EQ(byPath.reason, c.reason);
    // Listed or unreadable exactly where DirExists finds a directory (a path the system does
    // not take is no directory to the query, yet one its parent lists).
    if (c.asDirExists) {
        // An unreadable directory still counts as existing. For MayBeEnteredButNotRead the status
        // is Unreadable, so DirExists must say true; NotADirectory is the one status that goes
        // with false.
        EXPECT_EQ(DirExists(os, path), c.status != ListingStatus::NotADirectory);
    }

    // The same directory opened by its name in its parent, held open by the parent's listing.
    const auto cut = path.find_last_of(os.separator());
    // The row with the empty path ends here, as there is no parent to go through.
    if (path.empty() || cut == std::string::npos) return;
    const std::string parentPath = path.substr(0, cut);
    const Listing parent = listed(*lister, parentPath);
    // A parent that gave no open directory, such as the file in BelowAFile, leaves nothing to
    // compare.
    if (!parent.open) return;
    // For a path ending in "p/a" the parent is the part up to p and the name is "a". The view
    // points into path, which outlives the call.
    const Listing byName =
        listed(*lister, path, parent.open.get(), std::string_view(path).substr(cut + 1));
    EXPECT_EQ(byName.status, c.status);
    EXPECT_EQ(byName.names, c.names);
    EXPECT_EQ(byName.reason, c.reason);
}

std::string at(TempTree& tree, const char* relative) { return tree.path(relative); }

#ifndef _WIN32
// The target is stored as given, so a relative one such as "fehlt" is looked up from the link's
// own folder. ASSERT needs a function returning void and leaves just this helper; the row's make
// goes on with the failure recorded.
void symlinkAt(TempTree& tree, const std::string& target, const char* relative) {
    ASSERT_EQ(::symlink(target.c_str(), tree.path(relative).c_str()), 0) << relative;
}

// A directory whose path is longer than the system takes, made one name at a time.
std::string tooLong(TempTree& tree) {
    std::string path = tree.root();
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string name(200, 'x');
    // mkdirat and openat get a single name of 200 characters, so no call passes the long path
    // itself. Each round adds 201 characters: with a PATH_MAX of 4096 and a root of 30, the loop
    // ends after 21 rounds at 4251.
    while (path.size() < PATH_MAX + 10u) {
        EXPECT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        // The child is opened before its parent is closed, as openat needs the parent; from here
        // one descriptor is held again, however deep the path gets.
        fd = next;
        path += "/" + name;
    }
    ::close(fd);
    return path;
}
#endif

// Building the rows touches no file system, because each make runs later in its own test with its
// own tree.
std::vector<ListingCase> listingCases() {
    std::vector<ListingCase> cases = {

        ListingCase{"ADirectory",
                    [](TempTree& tree) { return at(tree, "p"); },
                    ListingStatus::Listed,
                    {"B", "a"}},
        ListingCase{"AnEmptyDirectory",
                    [](TempTree& tree) {
                        tree.mkdirs("p/a/leer");
                        return at(tree, "p/a");
                    },
                    ListingStatus::Listed,
                    {"leer"}},
        ListingCase{"ADirectoryWithoutSubdirectories",
                    [](TempTree& tree) { return at(tree, "p/B"); },
                    ListingStatus::Listed,
                    {}},
        ListingCase{"AFile",
                    [](TempTree& tree) { return at(tree, "p/datei.txt"); },
                    ListingStatus::NotADirectory,
                    {}},
        ListingCase{"Missing",
                    [](TempTree& tree) { return at(tree, "p/fehlt"); },
                    ListingStatus::NotADirectory,
                    {}},
        ListingCase{"BelowAFile",
                    [](TempTree& tree) { return at(tree, "p/datei.txt/x"); },
                    ListingStatus::NotADirectory,
                    {}},
        ListingCase{"TheEmptyText",
                    [](TempTree&) { return std::string(); },
                    ListingStatus::NotADirectory,
                    {}}};
#ifndef _WIN32
    const std::vector<ListingCase> posix = {
        ListingCase{"ALinkToADirectoryIsListedAndCountsAsOne",
                    [](TempTree& tree) {
                        symlinkAt(tree, tree.path("p"), "p/a/zu-p");  // leads back to an ancestor
                        // Of the five links this alone is expected in the names: its target is a
                        // directory that lies neither at p/a nor above it.
                        symlinkAt(tree, tree.path("p/B"), "p/a/zu-B");
                        symlinkAt(tree, "fehlt", "p/a/kaputt");
                        symlinkAt(tree, tree.path("p/datei.txt"), "p/a/zur-datei");
                        // A link to the listed directory itself is left out like one to an
                        // ancestor, since following it would lead a walk back to p/a again and
                        // again.
                        symlinkAt(tree, tree.path("p/a"), "p/a/selbst");
                        return at(tree, "p/a");
                    },
                    ListingStatus::Listed,
                    {"zu-B"}},
        ListingCase{"ThroughALink",
                    [](TempTree& tree) {
                        // The link is now the listed directory itself, so the names are those of
                        // its target p. The second listing opens the link by name from the tree's
                        // root and must follow it too.
                        symlinkAt(tree, tree.path("p"), "weiter");
                        return at(tree, "weiter");
                    },
                    ListingStatus::Listed,
                    {"B", "a"}},
        ListingCase{"ADanglingLink",
                    [](TempTree& tree) {
                        symlinkAt(tree, "fehlt", "kaputt");
                        return at(tree, "kaputt");
                    },
                    ListingStatus::NotADirectory,
                    {}},
        ListingCase{"APathLongerThanTheSystemTakes",
                    tooLong,
                    ListingStatus::Unreadable,
                    {},
                    "Der Pfad ist zu lang",
                    false,
                    false},
        ListingCase{"MayBeEnteredButNotRead",
                    [](TempTree& tree) {
                        // Mode 0300 lets the owner enter and write but not read. The folder is
                        // therefore known to be a directory while its entries cannot be fetched,
                        // which makes it Unreadable with a reason.
                        tree.mkdirs("zu/innen");
                        ::chmod(tree.path("zu").c_str(), 0300);
                        return at(tree, "zu");
                    },
                    ListingStatus::Unreadable,
                    {},
                    "Zugriff verweigert",
                    true},
        ListingCase{"BelowADirectoryThatMayNotBeEntered",
                    [](TempTree& tree) {
                        // The inner folder is made before the mode drops to 0600, which would
                        // forbid creating it. Without the right to enter zu, nothing can be
                        // learned about innen, so it counts as no directory and carries no reason.
                        tree.mkdirs("zu/innen");
                        ::chmod(tree.path("zu").c_str(), 0600);
                        return at(tree, "zu/innen");
                    },
                    ListingStatus::NotADirectory,
                    {},
                    "",
                    true}};
    cases.insert(cases.end(), posix.begin(), posix.end());
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryListing, ::testing::ValuesIn(listingCases()),
                         testing::RowName());

#ifndef _WIN32
// Every descriptor below a lowered soft limit taken, for the life of the object: the process
// is out of descriptors as one that has opened too many files is.
class DescriptorsTaken {
  public:
    explicit DescriptorsTaken(const std::string& folder) {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &old_), 0);
        const int base = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(base, 0);
        taken_.push_back(base);
        rlimit low = old_;
        low.rlim_cur = static_cast<rlim_t>(base) + 4;
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        for (int fd; (fd = ::fcntl(base, F_DUPFD_CLOEXEC, 0)) >= 0;) taken_.push_back(fd);
        EXPECT_EQ(errno, EMFILE);
    }
    ~DescriptorsTaken() {
        for (const int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &old_);
    }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

  private:
    rlimit old_{};
    std::vector<int> taken_;
};

// No descriptor left is no unreadable directory, and no missing one: the walk must be told
// apart, so that it waits and tries again instead of passing over what lies below.
TEST(DirectoryListingOutOfDescriptors, SaysSoByPathAndThroughTheParent) {
    TempTree t;
    t.mkdirs("p/a/x");
    NativeSystem os;
    const auto lister = os.directoryLister();
    const Listing parent = listed(*lister, t.path("p"));
    ASSERT_TRUE(parent.open);
    // Once with descriptors to spare (a sanitizer's first check of the parent's type needs
    // one of its own).
    EXPECT_EQ(listed(*lister, t.path("p/a"), parent.open.get(), "a").names, Names{"x"});
    Listing byPath, byName;
    {
        const DescriptorsTaken taken(t.root());
        byPath = listed(*lister, t.path("p/a"));
        byName = listed(*lister, t.path("p/a"), parent.open.get(), "a");
    }
    for (const Listing* l : {&byPath, &byName}) {
        EXPECT_EQ(l->status, ListingStatus::NoDescriptor);
        EXPECT_TRUE(l->names.empty());
        EXPECT_FALSE(l->open);
    }
    // With descriptors back, the same listing succeeds.
    EXPECT_EQ(listed(*lister, t.path("p/a")).names, Names{"x"});
}

// What a walk fits its listings to: the descriptors the process may still open, which drop by
// one for every one it opens, and none where every one is taken.
TEST(DescriptorsLeft, CountsWhatTheProcessMayStillOpen) {
    TempTree t;
    const int before = descriptorsLeft();
    ASSERT_GT(before, 5);
    std::vector<int> opened;
    for (int k = 0; k < 5; ++k) opened.push_back(::open(t.root().c_str(), O_RDONLY | O_CLOEXEC));
    const int after = descriptorsLeft();
    for (const int fd : opened) ::close(fd);
    EXPECT_EQ(after, before - 5);
    const DescriptorsTaken taken(t.root());
    EXPECT_EQ(descriptorsLeft(), 0);
}

// The kernel's own tables are told from the folders users keep, by the file system they lie on.
// Only asked, never listed: the answer comes before any walk.
TEST(PseudoFileSystem, TellsTheKernelsTablesFromUsersFolders) {
    TempTree t;
    t.mkdirs("a/b");
    const NativeSystem os;
    EXPECT_FALSE(os.isPseudoFileSystem(t.path("a/b")));
    EXPECT_FALSE(os.isPseudoFileSystem(t.path("fehlt")));
    EXPECT_FALSE(os.isPseudoFileSystem(""));
#ifdef __linux__
    if (::access("/proc/self", F_OK) != 0) GTEST_SKIP() << "no /proc here";
    for (const char* p : {"/proc", "/proc/self", "/proc/self/task"})
        EXPECT_TRUE(os.isPseudoFileSystem(p)) << p;
    if (::access("/sys/kernel", F_OK) == 0) {
        EXPECT_TRUE(os.isPseudoFileSystem("/sys"));
    }
#endif
}
#endif

}  // namespace
}  // namespace wegnetz
