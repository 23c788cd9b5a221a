/*
 * Creates a window that must live on the heap, since closing it deletes it.
 */
#include "ui/info_dialog/form2.h"

namespace wegnetz {

Form2::Form2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("Form2");
    setWindowTitle("INFO");
}

void Form2::load() { show(); }

}  // namespace wegnetz
