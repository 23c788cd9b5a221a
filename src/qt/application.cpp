#include "qt/application.h"

#include <QApplication>

#include "core/os/version.h"
#include "qt/message_boxes.h"
#include "qt/metrics.h"

namespace wegnetz {

void setUpApplication() {
    QApplication::setApplicationName(MessageBoxes::kTitle);
    QApplication::setApplicationVersion(kVersion);
    QApplication::setFont(applicationFont());
}

}  // namespace wegnetz
