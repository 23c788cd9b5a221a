/*
 * Turns the menus of a layout table into a native menu bar and translates between command ids and
 * menu positions. All three functions compute ids from a menu's place in window.menus, so they
 * agree only when given the same table in the same order. createMenuBar assigns the ids, and
 * menuItemOf reverses them when a command arrives.
 */
#include "win32/menu_bar.h"

#include <cstdlib>
#include <string>

#include "win32/list_views.h"

namespace wegnetz::win32 {

namespace {

[[noreturn]] void missing(std::string_view array) {
    const std::wstring text = L"Das Fenster hat kein Menü " + wideText(std::string(array)) + L".";
    ::FatalAppExitW(0, text.c_str());
    // Keeps the [[noreturn]] promise should the call above come back; menuItemId has no return
    // after its loop.
    std::abort();
}

}  // namespace

int menuItemId(const layout::Window& window, std::string_view array, int index) {
    for (std::size_t m = 0; m < window.menus.size(); ++m) {
        const layout::Menu& menu = window.menus[m];
        if (array == (menu.items ? menu.items : menu.name))
            return kFirstMenuId + static_cast<int>(m) * kMenuStride + index;
    }
    missing(array);
}

bool menuItemOf(const layout::Window& window, int id, std::string_view& array, int& index) {
    for (std::size_t m = 0; m < window.menus.size(); ++m) {
        const int first = kFirstMenuId + static_cast<int>(m) * kMenuStride;
        // The ranges are half-open, so neighbouring menus never share an id: menu 0 takes 950 to
        // 1049 and menu 1 takes 1050 to 1149, where 1103 gives index 3 and 1050 gives -50.
        if (id < first - kMenuStride / 2 || id >= first + kMenuStride / 2) continue;
        const layout::Menu& menu = window.menus[m];
        array = menu.items ? menu.items : menu.name;
        index = id - first;
        return true;
    }
    return false;
}

HMENU createMenuBar(const layout::Window& window) {
    HMENU bar = ::CreateMenu();
    for (std::size_t m = 0; m < window.menus.size(); ++m) {
        const layout::Menu& menu = window.menus[m];
        const int first = kFirstMenuId + static_cast<int>(m) * kMenuStride;
        const std::wstring caption = wideText(menu.caption);
        if (!menu.items) {
            // An item of the bar itself: choosing it acts at once, with no item list.
            ::AppendMenuW(bar, MF_STRING, static_cast<UINT_PTR>(first), caption.c_str());
            continue;
        }
        // Once appended to the bar, the popup is destroyed along with it.
        HMENU items = ::CreatePopupMenu();
        for (std::size_t i = 0; i < menu.itemCaptions.size(); ++i)
            ::AppendMenuW(items, MF_STRING, static_cast<UINT_PTR>(first) + i,
                          wideText(menu.itemCaptions[i]).c_str());
        ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(items), caption.c_str());
    }
    return bar;
}

}  // namespace wegnetz::win32
