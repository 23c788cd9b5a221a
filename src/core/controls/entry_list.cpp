/*
 * Keeps texts in order with at most one selected, -1 meaning none. Adding, removing and clearing
 * raise revision_; moving the selection alone does not.
 */
#include "core/controls/entry_list.h"

#include <stdexcept>

namespace wegnetz {

bool EntryList::AddItem(std::string text) {
    if (room() <= 0) return false;
    items_.push_back(std::move(text));
    ++revision_;
    return true;
}

bool EntryList::RemoveItem(std::int16_t i) {
    if (i < 0 || i >= ListCount()) return false;
    items_.erase(items_.begin() + i);
    // The selection follows its entry; removing the selected entry selects none.
    if (index_ == i) {
        index_ = -1;
    } else if (index_ > i) {
        // With entry 5 selected, removing entry 2 makes the selection 4, still the same text.
        --index_;
    }
    ++revision_;
    return true;
}

void EntryList::Clear() {
    items_.clear();
    index_ = -1;
    ++revision_;
}

const std::string& EntryList::List(std::int16_t i) const {
    if (i < 0 || i >= ListCount()) throw std::out_of_range("entry index");
    return items_[static_cast<std::size_t>(i)];
}

void EntryList::setListIndex(std::int16_t i) {
    // An index outside the list clears the selection, where List would throw.
    index_ = (i >= 0 && i < ListCount()) ? i : std::int16_t{-1};
}

}  // namespace wegnetz
