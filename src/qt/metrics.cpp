#include "qt/metrics.h"

namespace wegnetz {

namespace {
// The size the Windows dialog font has in the layouts.
constexpr double kWindowsDialogPoints = 8;
}  // namespace

QFont applicationFont() {
#ifdef Q_OS_WIN
    QFont font("MS Sans Serif");
    font.setPointSizeF(kWindowsDialogPoints);
#else
    // DejaVu Sans Condensed (fonts-dejavu-extra) at 7 points is about as wide as the Windows
    // dialog font at 8.
    QFont font("DejaVu Sans Condensed");
    font.setPointSizeF(7);
#endif
    return font;
}

QFont dialogFont(double points) {
    QFont font = applicationFont();
    font.setPointSizeF(font.pointSizeF() * points / kWindowsDialogPoints);
    return font;
}

}  // namespace wegnetz
