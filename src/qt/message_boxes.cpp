#include "qt/message_boxes.h"

#include <QCloseEvent>
#include <QKeyEvent>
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

// A box names its decorations itself: left to Qt, a box without a close button tells the window
// manager it may do anything (minimise and maximise too), and one with it gets whatever the
// window manager gives dialogs.
void setBoxFlags(QWidget* box, bool closeButton) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeButton) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    box->setWindowFlags(flags);
}

// A question with Ja and Nein has no way out but its two buttons. Left to itself a message box
// takes Escape and its close box for "Nein" (the button of the no role), so a stray key at
// shut-down would throw the list away; here both do nothing.
class QuestionBox : public QMessageBox {
  public:
    QuestionBox(const QString& text, QWidget* owner)
        : QMessageBox(QMessageBox::NoIcon, MessageBoxes::kTitle, text, QMessageBox::NoButton,
                      owner) {
        setBoxFlags(this, false);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

void MessageBoxes::message(const std::string& text, Icon icon) {
    QMessageBox box(qtIcon(icon), kTitle, qs(text), QMessageBox::NoButton, visibleOwner(owner_));
    box.setObjectName("messageBox");
    setBoxFlags(&box, true);
    QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool MessageBoxes::askYesNo(const std::string& text) {
    QuestionBox box(qs(text), visibleOwner(owner_));
    box.setObjectName("messageBox");
    QPushButton* yes = box.addButton("Ja", QMessageBox::YesRole);
    box.addButton("Nein", QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

bool MessageBoxes::askYesNoDefaultNo(const std::string& text) {
    // A plain box: Nein holds the escape role, so Escape and the close box answer it, as Enter
    // does on the default button. Only a click on Ja (or Space on it) gives Ja.
    QMessageBox box(QMessageBox::NoIcon, kTitle, qs(text), QMessageBox::NoButton,
                    visibleOwner(owner_));
    box.setObjectName("messageBox");
    setBoxFlags(&box, true);
    QPushButton* yes = box.addButton("Ja", QMessageBox::YesRole);
    QPushButton* no = box.addButton("Nein", QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace wegnetz
