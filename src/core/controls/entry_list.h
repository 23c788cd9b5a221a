// The entry list box (List1): an unsorted list of texts addressed by a signed 16-bit index,
// so it holds at most 32,767 entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wegnetz {

class EntryList {
  public:
    static constexpr int kMaxEntries = 32767;

    // Appends the text as the last entry. Returns false, and appends nothing, when the list
    // already holds kMaxEntries entries.
    bool AddItem(std::string text);
    // Removes entry i; the entries behind it move up. Returns false for an index that names
    // no entry (nothing changes then).
    bool RemoveItem(std::int16_t i);
    void Clear();

    // The text of entry i, 0 <= i < ListCount(). Throws std::out_of_range otherwise.
    const std::string& List(std::int16_t i) const;
    std::int16_t ListCount() const { return static_cast<std::int16_t>(items_.size()); }
    // The selected entry, -1 when none is.
    std::int16_t ListIndex() const { return index_; }
    // Selects entry i (-1 for none); an index that names no entry selects none.
    void setListIndex(std::int16_t i);

    // How many more entries fit.
    int room() const { return kMaxEntries - static_cast<int>(items_.size()); }
    const std::vector<std::string>& items() const { return items_; }
    // Grows with every change, so a view refreshes only when the entries changed.
    std::uint64_t revision() const { return revision_; }

  private:
    std::vector<std::string> items_;
    std::int16_t index_ = -1;
    std::uint64_t revision_ = 0;
};

}  // namespace wegnetz
