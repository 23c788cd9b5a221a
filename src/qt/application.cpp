#include "qt/application.h"

#include <QApplication>

#include "core/os/version.h"
#include "qt/message_boxes.h"
#include "qt/metrics.h"

namespace wegnetz {

void setUpApplication() {
    QApplication::setApplicationName(MessageBoxes::kTitle);
    QApplication::setApplicationVersion(kVersion);
    // The installed menu entry (wegnetz-generator.desktop): a desktop finds its name and icon.
    QApplication::setDesktopFileName("wegnetz-generator");
    QApplication::setFont(applicationFont());
}

}  // namespace wegnetz
