// The info dialog's pictures, drawn in code.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace wegnetz::info_pictures {

// 32 x 32: a blue disc with a white "i".
QIcon dialogIcon();
// 100 x 79 on white: a folder tree whose folders are gathered into a list file.
QPixmap illustration();

}  // namespace wegnetz::info_pictures
