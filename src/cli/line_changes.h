// What a new list changes in the old one, line by line as the CAD system reads them: for the
// dry run's lines and the summary's count of lines gained and lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/os/system.h"

namespace wegnetz::cli {

// The lines a list gains and loses when `after` replaces `before`, compared as the CAD system
// reads them: byte for byte, one line at a time. The order is not compared: a folder moved up
// is still searched, and a report of every line after a moved one would hide the folders that
// come and go. A line twice where it was once is one line gained.
struct LineChanges {
    std::vector<std::string_view> added;    // in the order of `after`
    std::vector<std::string_view> removed;  // in the order of `before`
};

LineChanges changedLines(std::string_view before, std::string_view after);

// "3 neu, 1 entfernt".
std::string changeCounts(std::size_t added, std::size_t removed);
std::string changeCounts(const LineChanges& c);

// A save's bytes passed on as they are made, the hash of each line kept: the summary counts
// the lines gained and lost without the new list held whole. The pieces end at line ends.
class LineHashingSource final : public ByteSource {
  public:
    explicit LineHashingSource(ByteSource& inner) : inner_(inner) {}
    void rewind() override {
        inner_.rewind();
        hashes.clear();
    }
    bool next(std::string_view& piece, std::string& error) override;

    std::vector<std::uint64_t> hashes;

  private:
    ByteSource& inner_;
};

// How many lines `after` has that `before` has not, and the other way round, compared by the
// hashes of the lines (as changedLines compares the lines).
std::pair<std::size_t, std::size_t> changedCounts(std::vector<std::uint64_t> before,
                                                  std::vector<std::uint64_t> after);

// The size and hash of what a source gives, or nothing where it cannot be made.
std::optional<std::pair<std::uint64_t, std::uint64_t>> digestOf(ByteSource& source);

}  // namespace wegnetz::cli
