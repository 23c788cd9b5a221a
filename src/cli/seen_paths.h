// The paths the duplicate test of a list check has seen, each with its first line: every key
// is kept once, packed into large blocks, so that a check of millions of lines holds little
// more than the distinct paths' own characters.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace wegnetz::cli {

class SeenPaths {
  public:
    struct First {
        long long line;
        // What the caller told of the path's spelling there (a hash of the text as written).
        std::uint32_t spelling;
    };

    // The first line of `key` when it was seen before; else nothing, and `key` is kept with
    // this line and spelling.
    std::optional<First> insert(std::string_view key, long long line, std::uint32_t spelling);

  private:
    struct Entry {
        std::uint64_t position;  // block << kBlockBits | offset
        long long line;
        std::uint32_t length;
        std::uint32_t spelling;
    };
    static constexpr unsigned kBlockBits = 20;

    std::string_view keyOf(const Entry& e) const;
    std::uint64_t store(std::string_view key);
    void grow();

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;  // bytes used in the last block
    // A deque grows without moving what it holds, so its peak stays near its size.
    std::deque<Entry> entries_;
    // Open addressing: an entry's index + 1, 0 for a free slot; the size is a power of two.
    std::vector<std::uint32_t> slots_;
};

}  // namespace wegnetz::cli
