/*
 * Remembers each distinct key once, with the line and spelling given at its first insert. A new
 * key's characters go into blocks_, its record into entries_ and the record's index + 1 into
 * slots_, which the key's hash searches. Nothing is ever removed, so stored positions and indexes
 * stay valid.
 */
#include "cli/seen_paths.h"

#include <cstring>
#include <functional>

namespace wegnetz::cli {

namespace {

std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

std::string_view SeenPaths::keyOf(const Entry& e) const {
    const char* block = blocks_[e.position >> kBlockBits].get();
    return {block + (e.position & ((std::uint64_t{1} << kBlockBits) - 1)), e.length};
}

std::uint64_t SeenPaths::store(std::string_view key) {
    constexpr std::size_t blockSize = std::size_t{1} << kBlockBits;
    if (key.size() > blockSize) {
        // A key longer than a block gets one of its own; the next key starts a new block.
        blocks_.push_back(std::make_unique<char[]>(key.size()));
        std::memcpy(blocks_.back().get(), key.data(), key.size());
        used_ = blockSize;
        const std::uint64_t block = blocks_.size() - 1;
        // The offset is 0, and keyOf takes the length from the entry, so the key may run past the
        // block size.
        return block << kBlockBits;
    }
    if (blocks_.empty() || used_ + key.size() > blockSize) {
        blocks_.push_back(std::make_unique<char[]>(blockSize));
        used_ = 0;
    }
    std::memcpy(blocks_.back().get() + used_, key.data(), key.size());
    const std::uint64_t block = blocks_.size() - 1;
    // Block 2 with 100 bytes used gives 2 * 1048576 + 100 = 2097252, which keyOf splits again by
    // shift and mask.
    const std::uint64_t at = (block << kBlockBits) | used_;
    used_ += key.size();
    return at;
}

void SeenPaths::grow() {
    std::vector<std::uint32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Entries hold no hash, so it is computed again from the stored characters; the larger
        // mask can move an entry to another slot.
        std::size_t at = hashOf(keyOf(entries_[i])) & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = static_cast<std::uint32_t>(i + 1);
    }
    slots_ = std::move(slots);
}

std::optional<SeenPaths::First> SeenPaths::insert(std::string_view key, long long line,
                                                  std::uint32_t spelling) {
    // At most three quarters full, so a search ends soon at a free slot.
    if ((entries_.size() + 1) * 4 > slots_.size() * 3) grow();
    // The first insert has already grown the table to 1024 slots, so the mask never comes from an
    // empty one.
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hashOf(key) & mask;
    for (; slots_[at] != 0; at = (at + 1) & mask) {
        const Entry& e = entries_[slots_[at] - 1];
        if (keyOf(e) == key) return First{e.line, e.spelling};
    }
    entries_.push_back(Entry{store(key), line, static_cast<std::uint32_t>(key.size()), spelling});
    // The size after the push is the new entry's index + 1, which keeps 0 free to mean an empty
    // slot.
    slots_[at] = static_cast<std::uint32_t>(entries_.size());
    return std::nullopt;
}

}  // namespace wegnetz::cli
