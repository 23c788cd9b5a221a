// Seeded random folder trees with the names and links that break list generators: blanks,
// umlauts, case twins, commas, semicolons, quotes, trailing dots, very long names, line ends,
// links to an ancestor, a sibling, the folder itself, themselves, dangling links, and (for a
// user who is not root) folders that cannot be read. The same seed makes the same tree.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace wegnetz::testing {

// The name classes and options a run may hold are named; WEGNETZ_REFERENCE_LEAVE_OUT lists
// those to leave out, separated by commas (e.g. "lf,quote-name,only-with"), so a comparison
// can run green while a known fault is still open.
bool leftOut(std::string_view what);

// Numbers from a seed, the same on every system (no library distribution involved).
class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : engine_() % n; }
    bool chance(int inEvery) { return below(static_cast<std::uint64_t>(inEvery)) == 0; }
    template <class T>
    const T& pick(const std::vector<T>& from) {
        return from[below(from.size())];
    }

  private:
    std::mt19937_64 engine_;
};

class HostileTree {
  public:
    // Makes about `size` folders below `root` (an existing empty folder, this system's form).
    HostileTree(const std::string& root, std::uint64_t seed, int size);
    // Gives taken permissions back, so the folder can be removed.
    ~HostileTree();
    HostileTree(const HostileTree&) = delete;
    HostileTree& operator=(const HostileTree&) = delete;

    const std::string& root() const { return root_; }
    // Full paths of the real folders below the root, in the order they were made.
    const std::vector<std::string>& folders() const { return folders_; }
    // Every name given to a folder, for patterns that hit something.
    const std::vector<std::string>& names() const { return names_; }
    // Holds the chain of linked folders whose paths run past the list's bound.
    bool hasFan() const { return fan_; }
    // One line per folder, file and link, relative to the root, control characters escaped.
    std::string describe() const;

  private:
    void makeFolder(Random& rnd, const std::string& parent);
    void makeLink(Random& rnd, const std::string& in);
    void makeFan(Random& rnd);
    std::string freshName(Random& rnd, const std::string& parent);
    bool taken(const std::string& parent, const std::string& name) const;
    std::string relative(const std::string& path) const;

    std::string root_;
    std::vector<std::string> folders_;
    std::vector<std::string> names_;
    std::vector<std::string> lines_;
    std::vector<std::string> locked_;
    int lineEndsLeft_ = 0;
    bool fan_ = false;
};

// Control characters shown as \r, \n, \xNN, so that a report stays one line per item.
std::string escaped(const std::string& text);

}  // namespace wegnetz::testing

namespace wegnetz::testing {

// One random case: the tree's seed and its size.
struct CaseId {
    std::uint64_t seed = 0;
    int size = 0;
};

// Runs `one` on cases of growing size until `share` of the time budget is spent or a case
// fails (returns false), so the first failure found is a small one. The budget is
// WEGNETZ_REFERENCE_SECONDS (default 6; 10 under Wine, whose processes start slowly); the
// seeds come from WEGNETZ_REFERENCE_SEED, else fresh each run; WEGNETZ_REFERENCE_CASE=SEED:SIZE
// runs that one case alone. Returns how many cases ran.
int runGrowingCases(double share, bool underWine, const std::function<bool(const CaseId&)>& one);

}  // namespace wegnetz::testing

namespace wegnetz::testing {

// Lines of a list made before (a loaded file, typed entries): folders of the tree, one of them
// in the other letter case, a folder that is missing, mapkey lines (twice), empty lines, a
// comment, a line already quoted.
std::vector<std::string> randomListLines(Random& rnd, const HostileTree& tree);

}  // namespace wegnetz::testing
