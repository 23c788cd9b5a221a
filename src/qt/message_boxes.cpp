#include "qt/message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "qt/control_widgets.h"

namespace wegnetz {

namespace {

QMessageBox::Icon qtIcon(Dialogs::Icon icon) {
    switch (icon) {
        case Dialogs::Icon::Warning:
            return QMessageBox::Warning;
        case Dialogs::Icon::Error:
            return QMessageBox::Critical;
        case Dialogs::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QWidget* visibleOwner(QWidget* owner) { return owner && owner->isVisible() ? owner : nullptr; }

}  // namespace

void MessageBoxes::message(const std::string& text, Icon icon) {
    QMessageBox box(qtIcon(icon), kTitle, qs(text), QMessageBox::NoButton, visibleOwner(owner_));
    box.setObjectName("messageBox");
    QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool MessageBoxes::askYesNo(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, kTitle, qs(text), QMessageBox::NoButton,
                    visibleOwner(owner_));
    box.setObjectName("messageBox");
    QPushButton* yes = box.addButton("Ja", QMessageBox::YesRole);
    QPushButton* no = box.addButton("Nein", QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace wegnetz
