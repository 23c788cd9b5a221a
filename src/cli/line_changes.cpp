/*
 * Compares two versions of a list as collections of lines in which repeats count, either from the
 * full texts or from sorted line hashes. LineHashingSource gathers such hashes while a save's
 * bytes pass through, so it must be read to its end before they are counted. digestOf reads a
 * source through for its size and hash.
 */
#include "cli/line_changes.h"

#include <algorithm>
#include <unordered_map>

#include "core/os/file_stamp.h"
#include "core/os/numbers.h"
#include "core/storage/list_file.h"

namespace wegnetz::cli {

bool LineHashingSource::next(std::string_view& piece, std::string& error) {
    if (!inner_.next(piece, error)) return false;
    // Each piece is split by itself: a line cut across two pieces would be hashed as two.
    for (const auto line : splitListFileLines(piece)) hashes.push_back(contentHash(line));
    return true;
}

// The result holds views into both texts, which must outlive it.
LineChanges changedLines(std::string_view before, std::string_view after) {
    const std::vector<std::string_view> old = splitListFileLines(before);
    std::unordered_map<std::string_view, std::size_t> left;
    for (const auto line : old) ++left[line];
    LineChanges changes;
    for (const auto line : splitListFileLines(after)) {
        const auto at = left.find(line);
        // Each match uses up one old copy: from a, a, b to a, c, c is added, and one a and b
        // remain as removed.
        if (at != left.end() && at->second > 0)
            --at->second;
        else
            changes.added.push_back(line);
    }
    for (const auto line : old) {
        auto& n = left[line];
        if (n == 0) continue;
        --n;
        changes.removed.push_back(line);
    }
    return changes;
}

std::string changeCounts(std::size_t added, std::size_t removed) {
    return germanCount(static_cast<long long>(added)) + " neu, " +
           germanCount(static_cast<long long>(removed)) + " entfernt";
}

std::string changeCounts(const LineChanges& c) {
    return changeCounts(c.added.size(), c.removed.size());
}

std::pair<std::size_t, std::size_t> changedCounts(std::vector<std::uint64_t> before,
                                                  std::vector<std::uint64_t> after) {
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::size_t same = 0;
    for (std::size_t i = 0, j = 0; i < before.size() && j < after.size();) {
        if (before[i] < after[j]) {
            ++i;
        } else if (after[j] < before[i]) {
            ++j;
        } else {
            ++same, ++i, ++j;
        }
    }
    // Hashes 1, 2, 2 before and 2, 3 after share one, giving 1 gained and 2 lost.
    return {after.size() - same, before.size() - same};
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> digestOf(ByteSource& source) {
    source.rewind();
    ContentHasher h;
    std::uint64_t size = 0;
    std::string error;
    for (std::string_view piece;;) {
        if (!source.next(piece, error)) return std::nullopt;
        // An empty piece marks the end, not a failure.
        if (piece.empty()) break;
        h.add(piece);
        size += piece.size();
    }
    return std::make_pair(size, h.value());
}

}  // namespace wegnetz::cli
