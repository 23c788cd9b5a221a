// The window's pictures and pointers, loaded from the program's resources (the files in
// data/pictures, which the Qt view shows too).
#pragma once

#include <windows.h>

namespace wegnetz::win32 {

enum class Picture {
    Program,
    Save,
    Exit,
    Warning,
    FolderOpen,
    FolderClosed,
    Drive,
    Info,
    Illustration
};
enum class Pointer { Save, Exit };

// The number of the picture's resource.
int pictureResource(Picture which);
// The picture at its own size; nullptr when the module carries no such resource.
HICON picture(Picture which);
// Its size in pixels as drawn in the file.
SIZE pictureSize(Picture which);
// Draws the picture stretched to the rectangle.
void drawPicture(HDC dc, Picture which, const RECT& where);
// The pointer, with its hot spot; the system's hand when the module carries none.
HCURSOR pointer(Pointer which);

}  // namespace wegnetz::win32
