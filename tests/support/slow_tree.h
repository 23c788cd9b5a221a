// The start folder of both windows' walk tests: it exists on disk (the generation checks its
// start), and its listings come from memory, `children` folders d0, d1, ... below it, each
// listing slowed by `delay` as on a network drive; any one can be made to hang (slow->hangAt).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/forms/form1.h"
#include "support/slow_lister.h"
#include "support/temp_tree.h"
#include "support/tree_lister.h"

namespace wegnetz::testing {

class SlowTree {
  public:
    SlowTree(int children, std::chrono::microseconds delay) {
        tree_.mkdirs("s");
        start = tree_.path("s");
        auto listings = std::make_shared<TreeLister>();
        auto& names = listings->dirs[start].names;
        for (int k = 0; k < children; ++k) {
            listings->dirs[child(k)];
            names.push_back(childName(k));
        }
        slow = std::make_shared<SlowLister>(listings, delay);
    }
    ~SlowTree() { letGo(); }
    SlowTree(const SlowTree&) = delete;
    SlowTree& operator=(const SlowTree&) = delete;

    // The folder d`k` below the start, as the walk names it.
    std::string child(int k) const { return tree_.path("s/" + childName(k)); }

    // Lets `form` generate from here: through the slow listing, on one thread (so that the
    // walk reads the folders in their order), from Dir1 at the start, with one entry already
    // in the list.
    void prepare(Form1& form) const {
        form.setLister(slow);
        form.walkSettings.threads = 1;
        form.Dir1.setPath(start);
        form.List1.AddItem("vorher");
    }

    // Lets a hanging listing go and waits until none runs: a window torn down after this
    // leaves no walk behind that still reads.
    void letGo() const {
        slow->release();
        slow->waitUntilIdle();
    }

    std::string start;
    std::shared_ptr<SlowLister> slow;

  private:
    static std::string childName(int k) {
        // Appended, not "d" + ...: GCC 12 warns about that concatenation (-Wrestrict).
        std::string name(1, 'd');
        name += std::to_string(k);
        return name;
    }

    TempTree tree_;
};

}  // namespace wegnetz::testing
