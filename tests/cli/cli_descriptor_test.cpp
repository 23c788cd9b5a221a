// wegnetz-lst under a low limit on open descriptors: the walk waits for one where it runs out,
// so the run writes the whole list, or nothing and ends with 1; never a list that misses the
// folders below one it could not open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/process.h"
#include "core/os/native_system.h"
#include "core/storage/list_file.h"
#include "support/temp_tree.h"

namespace wegnetz {
namespace {

using testing::TempTree;

#ifndef _WIN32
TEST(CliDescriptors, UnderAnyLimitTheWholeListOrNothing) {
    TempTree tree;
    tree.mkdirs("scratch");
    // 1,210 folders in three levels: many held open at once, many listings in flight.
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 11; ++c)
                tree.mkdirs("lib/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" +
                            std::to_string(c));
    const std::vector<std::string> args = {tree.path("lib"), "-o", tree.path("out.lst")};
    const std::string program = testing::wegnetzLstProgram();

    auto r = testing::runProcess(program, args, tree.path("scratch"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string whole = tree.readFile("out.lst");
    NativeSystem os;
    ASSERT_EQ(decodeListFile(os, whole).size(), 1210u);

    const auto encoded = encodeListFile(os, {"P:\\alt\\liste"});
    ASSERT_TRUE(encoded.ok());
    const std::string old = encoded.bytes;
    for (const int limit : {24, 64, 200}) {
        tree.writeFile("out.lst", old);
        r = testing::runProcessWithDescriptorLimit(limit, program, args, tree.path("scratch"));
        const std::string written = tree.readFile("out.lst");
        if (r.exitCode == 1) {
            EXPECT_TRUE(written == old) << limit << " descriptors: " << r.err;
            EXPECT_NE(r.err, "") << limit << " descriptors";
        } else {
            EXPECT_EQ(r.exitCode, 0) << limit << " descriptors: " << r.err;
            // Compared whole, shown by the count of lines (a shorter list has fewer).
            EXPECT_TRUE(written == whole)
                << limit << " descriptors: " << decodeListFile(os, written).size() << " lines; "
                << r.err;
        }
    }
    // With room to spare, the walk's own fitting leaves the run nothing to refuse.
    EXPECT_EQ(r.exitCode, 0) << r.err;
}
#endif

}  // namespace
}  // namespace wegnetz
