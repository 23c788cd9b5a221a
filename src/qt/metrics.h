// Units and the font of the program's windows: layouts are given in twips, and the dialog
// font is chosen so that every caption fits its control at the layout's size.
#pragma once

#include <QFont>

namespace wegnetz {

// On screen one logical pixel is 15 twips.
constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// The application's dialog font: small and narrow enough that every caption fits its control
// at the layout's size and the three tall buttons read on two lines.
QFont applicationFont();

// The face of the dialog font at the size a layout gives for the Windows dialog font
// ("MS Sans Serif" `points`), scaled as the dialog font itself is.
QFont dialogFont(double points);

}  // namespace wegnetz
