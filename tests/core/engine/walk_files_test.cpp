// The files a walk reports beside the folders: the listing that gives a folder's subdirectories
// gives the files a filter wants too, so a walk that keeps only the folders holding models,
// and a look at the files of every folder of a list, read each folder once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "core/engine/generation.h"
#include "core/os/native_system.h"
#include "support/memory_system.h"
#include "support/row_names.h"
#include "support/slow_lister.h"
#include "support/temp_tree.h"
#include "support/tree_lister.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace wegnetz {
namespace {

using testing::MemorySystem;
using testing::SlowLister;
using testing::TempTree;
using testing::TreeLister;
using Entries = std::vector<std::string>;
using Names = std::multiset<std::string>;

// Files ending in ".prt" (any case), or every file; optionally the first one is enough.
class SuffixFilter : public FileFilter {
  public:
    SuffixFilter(std::string suffix, bool first) : suffix_(std::move(suffix)), first_(first) {}
    bool wants(std::string_view name) const override {
        if (name.size() < suffix_.size()) return false;
        std::string tail(name.substr(name.size() - suffix_.size()));
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return tail == suffix_;
    }
    bool firstIsEnough() const override { return first_; }

  private:
    std::string suffix_;
    bool first_;
};

Names split(std::string_view packed) {
    Names n;
    for (std::size_t at = 0; at < packed.size();) {
        const std::size_t end = packed.find('\0', at);
        n.insert(std::string(packed.substr(at, end - at)));
        at = end + 1;
    }
    return n;
}

// A tree with files: some folders hold parts (of several cases and versions), some only other
// files, some nothing; a few are gone at their turn or cannot be read.
std::shared_ptr<TreeLister> treeWithFiles(unsigned seed, Entries& dirs) {
    std::mt19937 rng(seed);
    auto tree = std::make_shared<TreeLister>();
    const std::string root = "C:\\s";
    tree->dirs[root];
    dirs = {root};
    std::uniform_int_distribution<int> fan(0, 5), pct(0, 99), files(0, 4);
    const char* const kFiles[] = {"a.prt", "B.PRT", "c.asm", "d.prt.bak", "e.txt", "f.Prt"};
    for (std::size_t at = 0; at < dirs.size() && dirs.size() < 1500; ++at) {
        const std::string parent = dirs[at];
        for (int k = fan(rng); k > 0; --k) {
            std::string name = std::to_string(k);
            name.insert(0, 1, 'd');
            name += '_';
            name += std::to_string(at % 9);
            auto& names = tree->dirs[parent].names;
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
            const std::string path = parent + "\\" + name;
            if (pct(rng) < 3) continue;  // gone by the time it is listed
            auto& dir = tree->dirs[path];
            if (pct(rng) < 3) dir.status = ListingStatus::Unreadable;
            for (int f = files(rng); f > 0; --f) {
                std::string file = kFiles[(static_cast<std::size_t>(f) + at) % std::size(kFiles)];
                if (f % 2 == 0) {
                    file += '.';
                    file += std::to_string(f);
                }
                tree->files[path].push_back(file);
            }
            dirs.push_back(path);
        }
    }
    return tree;
}

// What the tree holds for `path` under the rules: the files the filter wants when the folder is
// listed, none otherwise; with firstIsEnough, one of them.
Names expectedFiles(const TreeLister& tree, const std::string& path, const FileFilter& filter,
                    bool& listed) {
    Names n;
    auto it = tree.dirs.find(path);
    listed = it != tree.dirs.end() && it->second.status == ListingStatus::Listed;
    if (!listed) return n;
    auto held = tree.files.find(path);
    if (held == tree.files.end()) return n;
    for (const auto& f : held->second)
        if (filter.wants(f)) n.insert(f);
    return n;
}

struct FilesCase {
    const char* name;
    bool firstIsEnough;
    int threads;
    std::chrono::microseconds delay;
};

void PrintTo(const FilesCase& c, std::ostream* os) { *os << c.name; }

class WalkFiles : public ::testing::TestWithParam<FilesCase> {};

// The list is the list of the walk without a filter; the files of every entry are the ones the
// filter wants, in list order; and every folder is listed once, whatever runs at once.
TEST_P(WalkFiles, ReportsEachEntrysFilesFromItsOneListing) {
    const FilesCase& c = GetParam();
    for (unsigned seed : {1u, 2u, 3u}) {
        Entries dirs;
        const auto tree = treeWithFiles(seed, dirs);
        MemorySystem os;
        const Entries before = {"C:\\s\\d1_0", "C:\\nirgends", ""};
        WalkSettings plain;
        plain.threads = c.threads;
        ListWalk bare(os, tree, before, "C:\\s", plain);
        bare.run();
        Entries expected = before;
        bare.appendTo(expected);

        auto filter = std::make_shared<SuffixFilter>(".prt", c.firstIsEnough);
        WalkSettings settings = plain;
        settings.files = filter;
        auto slow = std::make_shared<SlowLister>(tree, c.delay);
        ListWalk walk(os, slow, before, "C:\\s", settings);
        walk.run();
        Entries got = before;
        walk.appendTo(got);
        const FoundFiles found = walk.takeFoundFiles();
        ASSERT_EQ(got, expected) << "seed " << seed;
        ASSERT_EQ(found.size(), got.size()) << "seed " << seed;
        // The start, then every entry once.
        EXPECT_EQ(slow->listings(), static_cast<int>(got.size()) + 1) << "seed " << seed;
        for (std::size_t i = 0; i < got.size(); ++i) {
            bool listed = false;
            const Names want = expectedFiles(*tree, got[i], *filter, listed);
            const Names have = split(found.of(i));
            EXPECT_EQ(found.status[i] == ListingStatus::Listed, listed) << got[i];
            if (c.firstIsEnough) {
                EXPECT_EQ(have.size(), want.empty() ? 0u : 1u) << got[i] << " seed " << seed;
                if (!have.empty()) {
                    EXPECT_TRUE(want.count(*have.begin())) << got[i];
                }
            } else {
                EXPECT_EQ(have, want) << got[i] << " seed " << seed;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkFiles,
                         ::testing::Values(FilesCase{"AllFilesOneThread", false, 1, {}},
                                           FilesCase{"AllFilesManyThreads", false, 16, {}},
                                           FilesCase{"FirstIsEnoughManyThreads", true, 16, {}},
                                           FilesCase{"FirstIsEnoughSlowListings", true, 64,
                                                     std::chrono::microseconds(300)}),
                         testing::RowName());

// Without going below: the folders of a list, in its order, each listed once (a folder named
// twice is listed twice: the caller decides what is one folder), the start not at all, nothing
// appended, and each folder's own status.
TEST(WalkFiles, WithoutDescendingListsTheEntriesAloneInTheirOrder) {
    Entries dirs;
    const auto tree = treeWithFiles(7, dirs);
    tree->dirs["C:\\s\\d1_0"].status = ListingStatus::Unreadable;
    MemorySystem os;
    Entries folders(dirs.rbegin(), dirs.rend());
    folders.push_back("C:\\nirgends");
    folders.push_back("C:\\s\\d1_0");
    auto filter = std::make_shared<SuffixFilter>(".prt", false);
    for (int threads : {1, 32}) {
        WalkSettings settings;
        settings.threads = threads;
        settings.files = filter;
        settings.descend = false;
        auto slow = std::make_shared<SlowLister>(tree, std::chrono::microseconds(100));
        ListWalk walk(os, slow, folders, "", settings);
        walk.run();
        EXPECT_EQ(walk.outcome().appended, 0);
        EXPECT_FALSE(walk.outcome().failed);
        Entries after = folders;
        walk.appendTo(after);
        EXPECT_EQ(after, folders) << "nothing appended";
        const FoundFiles found = walk.takeFoundFiles();
        ASSERT_EQ(found.size(), folders.size());
        EXPECT_EQ(slow->listings(), static_cast<int>(folders.size())) << threads << " threads";
        for (std::size_t i = 0; i < folders.size(); ++i) {
            bool listed = false;
            const Names want = expectedFiles(*tree, folders[i], *filter, listed);
            EXPECT_EQ(split(found.of(i)), want) << folders[i];
            EXPECT_EQ(found.status[i] == ListingStatus::Listed, listed) << folders[i];
        }
        EXPECT_EQ(found.status[folders.size() - 2], ListingStatus::NotADirectory);
        EXPECT_EQ(found.status.back(), ListingStatus::Unreadable);
        EXPECT_GE(walk.outcome().unreadable, 1);
    }
}

// A cancelled walk hands out no files, as it appends no folders.
TEST(WalkFiles, ACancelledWalkHandsOutNothing) {
    Entries dirs;
    const auto tree = treeWithFiles(3, dirs);
    MemorySystem os;
    WalkSettings settings;
    settings.files = std::make_shared<SuffixFilter>(".prt", false);
    auto slow = std::make_shared<SlowLister>(tree);
    slow->hangAt(dirs[1]);
    ListWalk walk(os, slow, {}, "C:\\s", settings);
    walk.start();
    ASSERT_TRUE(slow->waitUntilHanging());
    walk.cancel();
    EXPECT_EQ(walk.takeFoundFiles().size(), 0u);
    slow->release();
    slow->waitUntilIdle();
}

#ifndef _WIN32
// The system's own listing: regular files and links to them are files; folders, links to
// folders, dangling links and pipes are not; names as they stand, of any bytes a name may hold.
TEST(WalkFilesOnDisk, TheSystemsListingTellsFilesFromEverythingElse) {
    namespace fs = std::filesystem;
    TempTree t;
    t.mkdirs("s/teil.prt");  // a folder named like a part
    t.mkdirs("s/unter");
    t.writeFile("s/a.prt", "x");
    t.writeFile("s/Gro\xC3\x9F.PRT.3", "x");
    t.writeFile("s/mit\nzeilenende.prt", "x");
    t.writeFile("s/nur.txt", "x");
    t.writeFile("s/unter/tief.prt", "x");
    fs::create_symlink(t.path("s/a.prt"), t.path("s/verweis.prt"));
    fs::create_symlink(t.path("s/fehlt"), t.path("s/tot.prt"));
    fs::create_directory_symlink(t.path("s/unter"), t.path("s/ordner.prt"));
    ASSERT_EQ(::mkfifo(t.path("s/rohr.prt").c_str(), 0600), 0);

    class AnyPart : public FileFilter {
      public:
        bool wants(std::string_view n) const override {
            std::string s(n);
            std::transform(s.begin(), s.end(), s.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            return s.find(".prt") != std::string::npos;
        }
    } filter;
    NativeSystem os;
    const auto lister = os.directoryLister();
    const std::string dir = t.path("s");
    for (bool subdirectories : {true, false}) {
        ListingRequest request;
        request.path = dir;
        request.files = &filter;
        request.subdirectories = subdirectories;
        Listing l;
        lister->list(request, l);
        ASSERT_EQ(l.status, ListingStatus::Listed);
        EXPECT_EQ(split(l.files),
                  (Names{"a.prt", "Gro\xC3\x9F.PRT.3", "mit\nzeilenende.prt", "verweis.prt"}));
        std::sort(l.names.begin(), l.names.end());
        const Entries dirsWanted =
            subdirectories ? Entries{"ordner.prt", "teil.prt", "unter"} : Entries{};
        EXPECT_EQ(l.names, dirsWanted);
    }
    // Without a filter, nothing of the files.
    ListingRequest plain;
    plain.path = dir;
    Listing l;
    lister->list(plain, l);
    EXPECT_TRUE(l.files.empty());
    EXPECT_EQ(l.names.size(), 3u);
}

// Without going below, a folder of the list whose parent is a folder of the list, listed before
// it was handed out, is opened through that parent (one look-up on a share, not one for every
// folder of its path); the files found are the same either way, with one thread or many.
TEST(WalkFilesOnDisk, WithoutDescendingAListedParentOpensItsFoldersOfTheList) {
    TempTree t;
    for (const char* d : {"L/a/b/c", "L/a/d", "L/e"}) t.mkdirs(d);
    for (const char* f : {"L/a/x.prt", "L/a/b/y.prt", "L/a/b/c/z.prt", "L/a/d/w.prt", "L/e/v.prt"})
        t.writeFile(f, "x");

    // The system's listing, each request noted: its path and the name it went by, where it
    // went through an open parent.
    class Noting : public DirectoryLister {
      public:
        explicit Noting(std::shared_ptr<const DirectoryLister> inner) : inner_(std::move(inner)) {}
        void list(const ListingRequest& request, Listing& out) const override {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                byName[std::string(request.path)] =
                    request.parent != nullptr ? std::string(request.name) : std::string();
            }
            inner_->list(request, out);
        }
        mutable std::mutex mutex_;
        mutable std::map<std::string, std::string> byName;

      private:
        std::shared_ptr<const DirectoryLister> inner_;
    };

    NativeSystem os;
    const Entries folders{t.path("L/a"),   t.path("L/e"),     t.path("L/a/b"),
                          t.path("L/a/d"), t.path("L/a/b/c"), t.path("L/fehlt/g")};
    const std::vector<Names> files{{"x.prt"}, {"v.prt"}, {"y.prt"}, {"w.prt"}, {"z.prt"}, {}};
    auto filter = std::make_shared<SuffixFilter>(".prt", false);
    for (int threads : {1, 16}) {
        auto noting = std::make_shared<Noting>(os.directoryLister());
        WalkSettings settings;
        settings.threads = threads;
        settings.files = filter;
        settings.descend = false;
        ListWalk walk(os, noting, folders, "", settings);
        walk.run();
        ASSERT_FALSE(walk.outcome().failed) << walk.outcome().failure;
        const FoundFiles found = walk.takeFoundFiles();
        ASSERT_EQ(found.size(), folders.size());
        for (std::size_t i = 0; i < folders.size(); ++i)
            EXPECT_EQ(split(found.of(i)), files[i]) << folders[i] << ", " << threads << " threads";
        EXPECT_EQ(found.status.back(), ListingStatus::NotADirectory);
        if (threads == 1) {
            // One at a time, every parent is listed before its folders are handed out.
            EXPECT_EQ(noting->byName, (std::map<std::string, std::string>{{folders[0], ""},
                                                                          {folders[1], ""},
                                                                          {folders[2], "b"},
                                                                          {folders[3], "d"},
                                                                          {folders[4], "c"},
                                                                          {folders[5], ""}}));
        }
    }
}
#endif

}  // namespace
}  // namespace wegnetz
