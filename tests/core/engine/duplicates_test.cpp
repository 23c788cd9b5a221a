/*
 * Checks withoutDuplicates in two ways: against a table of written-out results and, on random
 * lists, against a slow but simple reference. The table fixes which texts may repeat, since the
 * reference takes that answer from isExemptFromDuplicateRemoval. Both ways compare whole lists, so
 * a wrong order fails as well as a wrong entry.
 */
#include "core/engine/duplicates.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/row_names.h"

namespace wegnetz {
namespace {

using Texts = std::vector<std::string>;

struct DedupeCase {
    const char* name;
    Texts entries;
    Texts retained;
};

// An entry repeats in the expected list only where it is exempt: empty, or mapkey as a whole word
// in lower case at the very start. A bracket ends the word, so mapkey(continued) stays twice,
// while an s continues it, so mapkeys_alt\teile is kept once.
const DedupeCase kDedupeCases[] = {
    {"LaterCopiesGo", {"a", "a", "b", "a"}, {"a", "b"}},
    {"FirstOccurrencesInTheirOrder", {"b", "a", "b", "a"}, {"b", "a"}},
    {"EmptyEntriesRepeat", {"", "x", "", "x"}, {"", "x", ""}},
    {"MapkeyLinesRepeat",
     {"mapkey $F2 @MAPKEY_LABEL", "mapkey $F2 @MAPKEY_LABEL", "mapkey", "mapkey"},
     {"mapkey $F2 @MAPKEY_LABEL", "mapkey $F2 @MAPKEY_LABEL", "mapkey", "mapkey"}},
    {"MapkeyInOtherCaseOrAfterABlankIsNoException",
     {"Mapkey a", "Mapkey a", " mapkey a", " mapkey a", "MAPKEY", "MAPKEY"},
     {"Mapkey a", " mapkey a", "MAPKEY"}},
    {"FolderBeginningWithMapkeyIsNoException",
     {"mapkeys_alt\\teile", "mapkeys_alt\\teile", "mapkey(continued) ~ x", "mapkey(continued) ~ x"},
     {"mapkeys_alt\\teile", "mapkey(continued) ~ x", "mapkey(continued) ~ x"}},
    {"ShorterThanMapkeyIsNoException", {"mapke", "mapke", "map", "map"}, {"mapke", "map"}},
    {"ExemptCopiesKeepTheirPlaces",
     {"a", "mapkey x", "a", "", "b", "mapkey x", "b", ""},
     {"a", "mapkey x", "", "b", "mapkey x", ""}},
    {"ClosingBackslashMakesAnotherEntry",
     {"C:\\proe\\lib", "C:\\proe\\lib\\", "C:\\proe\\lib"},
     {"C:\\proe\\lib", "C:\\proe\\lib\\"}},
    {"LetterCaseMakesAnotherEntry",
     {"C:\\proe\\Lib", "C:\\proe\\lib", "c:\\proe\\lib", "C:\\proe\\lib"},
     {"C:\\proe\\Lib", "C:\\proe\\lib", "c:\\proe\\lib"}},
    {"BlanksMakeAnotherEntry", {"a", "a ", " a", "a "}, {"a", "a ", " a"}},
    {"OneEntry", {"C:\\proe"}, {"C:\\proe"}},
    {"NothingToRemove", {"x", "y", "z"}, {"x", "y", "z"}},
    {"NonAsciiComparedByteByByte", {"Maß", "MASS", "Maß", "Mass"}, {"Maß", "MASS", "Mass"}},
};

// GoogleTest finds this through the namespace of DedupeCase and prints the name for a failing case
// instead of raw bytes.
void PrintTo(const DedupeCase& c, std::ostream* os) { *os << c.name; }

class DedupeTable : public ::testing::TestWithParam<DedupeCase> {};

TEST_P(DedupeTable, KeepsFirstOccurrencesAndExemptEntries) {
    const auto& c = GetParam();
    const Texts once = withoutDuplicates(c.entries);
    EXPECT_EQ(once, c.retained);
    // A second run finds nothing more to remove.
    EXPECT_EQ(withoutDuplicates(once), once);
}

INSTANTIATE_TEST_SUITE_P(Cases, DedupeTable, ::testing::ValuesIn(kDedupeCases), testing::RowName());

// The plain reading of the removal: each entry searched among those retained so far.
Texts pairwiseReference(const Texts& snapshot) {
    Texts retained;
    for (const auto& e : snapshot) {
        bool found = false;
        for (const auto& r : retained) {
            if (r == e) {
                found = true;
                break;
            }
        }
        // For "", "x", "", "x" the second "" is found but exempt and goes in again, while the
        // second "x" is dropped, which leaves "", "x", "".
        if (!found || isExemptFromDuplicateRemoval(e)) retained.push_back(e);
    }
    return retained;
}

TEST(Dedupe, AgreesWithThePairwiseSearchOnMixedLists) {
    // Texts that are close to each other in every way the comparison must tell apart.
    const Texts pool = {"",         "a",        "A",          "a ",          "a\\",
                        "mapkey",   "mapkey a", "Mapkey a",   "mapke",       " mapkey a",
                        "C:\\p\\a", "C:\\p\\A", "C:\\p\\a\\", "C:\\p\\a\\b", "\xc3\xa4"};
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    // With 15 texts in the pool, a list longer than 15 entries must hold a repeat.
    std::uniform_int_distribution<int> length(1, 60);
    for (int round = 0; round < 200; ++round) {
        Texts entries;
        const int n = length(random);
        for (int k = 0; k < n; ++k) entries.push_back(pool[pick(random)]);
        ASSERT_EQ(withoutDuplicates(entries), pairwiseReference(entries)) << "round " << round;
    }
}

// The random lists have at least one entry, so the empty one is checked here.
TEST(Dedupe, EmptySnapshotGivesNothing) { EXPECT_TRUE(withoutDuplicates({}).empty()); }

}  // namespace
}  // namespace wegnetz
