/*
 * Loads the program's icons and cursors from its resources on first use and hands out the cached
 * handles. The size query and the drawing both go through picture(), so they share its cache and
 * its null result for an icon that could not be loaded. The handles stay in the cache, so callers
 * must not destroy them.
 */
#include "win32/pictures.h"

#include "core/os/handles_win32.h"
#include "win32/resource_ids.h"

namespace wegnetz::win32 {

int pictureResource(Picture which) {
    switch (which) {
        case Picture::Program:
            return WEGNETZ_ICON_PROGRAM;
        case Picture::Save:
            return WEGNETZ_ICON_SAVE;
        case Picture::Exit:
            return WEGNETZ_ICON_EXIT;
        case Picture::Warning:
            return WEGNETZ_ICON_WARNING;
        case Picture::FolderOpen:
            return WEGNETZ_ICON_FOLDER_OPEN;
        case Picture::FolderClosed:
            return WEGNETZ_ICON_FOLDER_CLOSED;
        case Picture::Drive:
            return WEGNETZ_ICON_DRIVE;
        case Picture::Info:
            return WEGNETZ_ICON_INFO;
        case Picture::Illustration:
            return WEGNETZ_ICON_ILLUSTRATION;
    }
    return 0;
}

namespace {

// Must match the number of Picture values, since picture() uses the value itself as an index into
// arrays of this size.
constexpr int kPictures = 9;

}  // namespace

HICON picture(Picture which) {
    // Loaded once and kept for the life of the program, as the window's resources are.
    static HICON loaded[kPictures] = {};
    // Kept apart from the handle so that a failed load is remembered too: later calls return null
    // without trying again.
    static bool tried[kPictures] = {};
    const int i = static_cast<int>(which);
    if (!tried[i]) {
        tried[i] = true;
        // LR_DEFAULTSIZE off: the picture's own size (the first image of the file).
        loaded[i] = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                    MAKEINTRESOURCEW(pictureResource(which)),
                                                    IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    }
    return loaded[i];
}

SIZE pictureSize(Picture which) {
    SIZE size{0, 0};
    HICON icon = picture(which);
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info)) return size;
    // GetIconInfo makes copies of the icon's bitmaps for the caller to delete.
    const GdiObject<HBITMAP> colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    // An icon without a colour bitmap stacks its two masks in one bitmap of double height, so a 32
    // by 64 mask means a 32 by 32 picture.
    if (::GetObjectW(colour ? colour.get() : mask.get(), sizeof bm, &bm)) {
        size.cx = bm.bmWidth;
        size.cy = colour ? bm.bmHeight : bm.bmHeight / 2;
    }
    return size;
}

void drawPicture(HDC dc, Picture which, const RECT& where) {
    HICON icon = picture(which);
    if (!icon) return;
    ::DrawIconEx(dc, where.left, where.top, icon, where.right - where.left,
                 where.bottom - where.top, 0, nullptr, DI_NORMAL);
}

HCURSOR pointer(Pointer which) {
    static HCURSOR loaded[2] = {};
    const int i = static_cast<int>(which);
    if (!loaded[i]) {
        const int id = which == Pointer::Save ? WEGNETZ_CURSOR_SAVE : WEGNETZ_CURSOR_EXIT;
        loaded[i] =
            static_cast<HCURSOR>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                              IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR));
        // The system's hand fills the slot when the program's own cursor cannot be loaded, so
        // later calls find it there.
        if (!loaded[i]) loaded[i] = ::LoadCursorW(nullptr, IDC_HAND);
    }
    return loaded[i];
}

}  // namespace wegnetz::win32
