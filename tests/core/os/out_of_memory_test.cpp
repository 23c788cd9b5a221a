// The system calls of the os layer when memory runs out in the middle of them: the exception
// reaches the caller (the walk reports "Speicher voll !"), and no descriptor outlives the call.
// A walk over a large tree that leaked one descriptor per failed listing would run out of
// descriptors and report every further directory unreadable.
//
// Its own program: it replaces the global operator new to fail the n-th allocation of one
// call, which the rest of the suite (and the sanitizers' own checks there) should not share.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/os/file_names.h"
#include "core/os/native_system.h"
#include "support/listing.h"
#include "support/row_names.h"
#include "support/temp_tree.h"

namespace {

// Allocations of this thread still to succeed before one fails; negative: none fails.
thread_local long allocationsBeforeFailure = -1;

}  // namespace

void* operator new(std::size_t size) {
    if (allocationsBeforeFailure == 0) {
        // One failure only: the unwinding may allocate again.
        allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
// The library's other forms (arrays, nothrow) come down to these. The compiler takes the free
// of memory from operator new for a mismatch, not knowing that this operator new is malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace wegnetz {
namespace {

using testing::listed;
using testing::TempTree;

// Descriptors this process holds open (the one that reads /proc/self/fd counts in each count
// alike).
int openDescriptors() {
    DIR* d = ::opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    return n;
}

struct Call {
    const char* name;
    std::function<void(const NativeSystem&, const TempTree&)> run;
};

void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }

const Call kCalls[] = {
    {"ListingByPath",
     [](const NativeSystem& os, const TempTree& tree) {
         listed(*os.directoryLister(), tree.path("lib"));
     }},
    {"ListingThroughItsOpenParent",
     [](const NativeSystem& os, const TempTree& tree) {
         const auto lister = os.directoryLister();
         // The parent's listing fails in turn too, before the one through it.
         const Listing parent = listed(*lister, tree.root());
         listed(*lister, tree.path("lib"), parent.open.get(), "lib");
     }},
    {"SubdirectoryNames",
     [](const NativeSystem& os, const TempTree& tree) {
         std::vector<std::string> names;
         os.subdirectoryNames(tree.path("lib"), names);
     }},
    {"FileNames",
     [](const NativeSystem&, const TempTree& tree) {
         std::vector<std::string> names;
         std::string error;
         fileNamesIn(tree.path("lib"), names, error);
     }},
    {"FilesNamed", [](const NativeSystem& os,
                      const TempTree& tree) { os.filesNamed(tree.path("lib"), "wegnetz.lst"); }},
    {"ReadingAFile",
     [](const NativeSystem& os, const TempTree& tree) {
         std::string bytes, error;
         os.readFile(tree.path("lib/wegnetz.lst"), bytes, error);
     }},
    {"ReplacingAFile",
     [](const NativeSystem& os, const TempTree& tree) {
         std::string error;
         os.writeFileReplacing(tree.path("lib/wegnetz.lst"), std::string(100, 'x'), error);
     }},
};

class OutOfMemory : public ::testing::TestWithParam<Call> {};

TEST_P(OutOfMemory, LeavesNoDescriptorOpenWhereverTheAllocationFails) {
    TempTree tree;
    // Names too long for a string's inner buffer, so every name taken costs an allocation; a
    // link back to the folder itself, so the listing also reads the identities along the path.
    for (int i = 0; i < 40; ++i)
        tree.mkdirs("lib/Baugruppe mit einem langen Namen " + std::to_string(i));
    tree.writeFile("lib/wegnetz.lst", "C:\\a\r\n");
    tree.writeFile("lib/Teil mit einem langen Dateinamen.prt.1", "x");
    ASSERT_EQ(::symlink(".", tree.path("lib/zurueck zum Ordner selbst").c_str()), 0);
    const NativeSystem os;
    const int before = openDescriptors();
    ASSERT_GT(before, 0);

    bool completed = false;
    for (long failAt = 0; !completed && failAt < 100000; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
        allocationsBeforeFailure = failAt;
        try {
            GetParam().run(os, tree);
            completed = allocationsBeforeFailure >= 0;
        } catch (const std::bad_alloc&) {
        }
        allocationsBeforeFailure = -1;
        ASSERT_EQ(openDescriptors(), before);
    }
    EXPECT_TRUE(completed);
}

INSTANTIATE_TEST_SUITE_P(Calls, OutOfMemory, ::testing::ValuesIn(kCalls), testing::RowName());

}  // namespace
}  // namespace wegnetz
