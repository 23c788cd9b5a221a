// The window's pictures and pointers, drawn in code: the window icon, the floppy disk, the
// power switch, the warning triangle, folder and drive icons and the two pointing hands.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace wegnetz::pictures {

QIcon windowIcon();     // 33 x 33: a square cut by its diagonals into four blue and cyan triangles
QPixmap savePicture();  // 48 x 48: a floppy disk
QPixmap exitPicture();  // 32 x 32: a round blue power switch
QPixmap warningPicture();  // 32 x 32: a yellow warning triangle with an exclamation mark
QCursor savePointer();     // white pointing hand, two colours, hot spot at the top-left corner
QCursor exitPointer();     // white pointing hand with a blue cuff, hot spot at the fingertip
QIcon folderIcon(bool open);
QIcon driveIcon();

}  // namespace wegnetz::pictures
