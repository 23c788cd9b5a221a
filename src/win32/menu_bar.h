// The menu bar of a window, from its menus in the layout table, and the ids of its items.
#pragma once

#include <windows.h>

#include <string_view>

#include "core/forms/layout.h"

namespace wegnetz::win32 {

// The menu bar: the items of the menu at place m of the bar have the ids kFirstMenuId +
// m * kMenuStride + their index; a menu without items acts itself, under the id of index 0.
// An id up to kMenuStride / 2 either side of index 0 reaches the menu's handler with its
// index, which does nothing with an index it does not have.
inline constexpr int kFirstMenuId = 1000;
inline constexpr int kMenuStride = 100;
int menuItemId(const layout::Window& window, std::string_view array, int index);
// Fills a menu bar from the table.
HMENU createMenuBar(const layout::Window& window);
// The menu array (its `items`, or the name of a menu without items) and the index an id of
// the bar stands for; false for an id that belongs to no menu.
bool menuItemOf(const layout::Window& window, int id, std::string_view& array, int& index);

}  // namespace wegnetz::win32
