#include "qt/walk_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

#include "core/engine/generation.h"
#include "core/forms/walk_progress.h"

namespace wegnetz {

namespace {

class WalkProgressDialog : public QDialog {
  public:
    WalkProgressDialog(QWidget* parent, std::function<void()> cancel)
        : QDialog(parent), cancel_(std::move(cancel)) {
        setObjectName("walkProgress");
        setWindowTitle(QString::fromUtf8(walk_progress::kTitle));
        // Not modal: a modal dialog would make the system swallow the main window's close
        // box, which is to cancel the walk as on Windows. The input gate below keeps the other
        // windows from acting meanwhile, and as the window's child the dialog stays above it.
        found_ = new QLabel(this);
        found_->setObjectName("walkFound");
        reading_ = new QLabel(this);
        reading_->setObjectName("walkReading");
        reading_->setTextFormat(Qt::PlainText);
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 0);  // no end known: a busy bar
        bar->setTextVisible(false);
        bar->setFixedHeight(14);
        button_ = new QPushButton(QString::fromUtf8(walk_progress::kCancel), this);
        button_->setObjectName("walkCancel");
        button_->setDefault(true);
        connect(button_, &QPushButton::clicked, this, [this] { reject(); });

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(button_);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(found_);
        layout->addWidget(reading_);
        layout->addWidget(bar);
        layout->addLayout(buttons);
        setFixedWidth(420);
        show(WalkProgress{});
    }

    void show(const WalkProgress& p) {
        found_->setText(QString::fromStdString(walk_progress::foundText(p.found)));
        const QString path =
            QString::fromUtf8(p.reading.data(), static_cast<int>(p.reading.size()));
        const int room = std::max(100, width() - 30);
        reading_->setText(QString::fromUtf8(walk_progress::kReading) +
                          reading_->fontMetrics().elidedText(path, Qt::ElideMiddle, room - 40));
        reading_->setToolTip(path);
    }

    // Shows the dialog and gives it the keyboard: without a window manager nobody else would,
    // and Escape would go to the main window, which drops it.
    void showWithFocus() {
        QDialog::show();
        activateWindow();
        button_->setFocus(Qt::ActiveWindowFocusReason);
    }

    // "Abbrechen", Escape and the close box.
    void reject() override {
        cancel_();
        QDialog::reject();
    }

  private:
    std::function<void()> cancel_;
    QLabel* found_ = nullptr;
    QLabel* reading_ = nullptr;
    QPushButton* button_ = nullptr;
};

// Drops the input made to every window but the progress dialog while the walk runs, so that
// no handler runs meanwhile and nothing is done afterwards that the user clicked in the wait.
// Closing the main window cancels the walk; the window stays.
class InputGate : public QObject {
  public:
    InputGate(QWidget* dialog, QWidget* window, std::function<void()> cancel)
        : dialog_(dialog), window_(window), cancel_(std::move(cancel)) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (isUserInput(*event)) return !inDialog(object);
        switch (event->type()) {
            case QEvent::Close: {
                auto* w = qobject_cast<QWidget*>(object);
                if (!w || !w->isWindow() || w == dialog_) return false;
                if (w == window_) cancel_();
                event->ignore();
                return true;
            }
            default:
                return false;
        }
    }

  private:
    bool inDialog(QObject* object) const {
        if (auto* w = qobject_cast<QWidget*>(object))
            return w == dialog_ || dialog_->isAncestorOf(w);
        // The dialog's own native window hands its input on to the dialog's widgets.
        if (auto* win = qobject_cast<QWindow*>(object)) return win == dialog_->windowHandle();
        return false;
    }

    QWidget* dialog_;
    QWidget* window_;
    std::function<void()> cancel_;
};

}  // namespace

bool isUserInput(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

void dropQueuedInput() {
    // The events waiting now are delivered, all but the user's input, which goes nowhere.
    struct Drop : QObject {
        bool eventFilter(QObject*, QEvent* event) override { return isUserInput(*event); }
    } drop;
    qApp->installEventFilter(&drop);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&drop);
}

void runWalkInWindow(ListWalk& walk, QWidget* window) {
    QEventLoop loop;
    QWidget* shown = nullptr;
    auto cancel = [&] {
        walk.cancel();
        // Gone at once, whichever way the walk was cancelled.
        if (shown) shown->hide();
        loop.quit();
    };
    WalkProgressDialog dialog(window, cancel);
    shown = &dialog;
    InputGate gate(&dialog, window, cancel);
    qApp->installEventFilter(&gate);
    // A pointer that says "busy, but you may click": the dialog's button stays in reach.
    QApplication::setOverrideCursor(Qt::BusyCursor);

    bool appeared = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(walk_progress::kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (walk.done()) {
            loop.quit();
            return;
        }
        if (!appeared && clock.elapsed() >= walk_progress::kDelayMs) {
            dialog.showWithFocus();
            appeared = true;
        }
        if (!dialog.isVisible()) return;
        dialog.show(walk.progress());
        // The keyboard stays with the dialog while the program's windows have it (without a
        // window manager no one hands it over; with one, a click on the main window takes it),
        // but is never taken from another program.
        QWidget* active = QApplication::activeWindow();
        if (active && active != &dialog) dialog.activateWindow();
    });
    walk.start();
    poll.start();
    loop.exec();
    poll.stop();
    // The program is quitting (the loop was told to end from outside): the walk goes too.
    if (!walk.done()) walk.cancel();
    dialog.hide();
    // The keyboard goes back to the window the dialog took it from.
    if (appeared && window && window->isVisible()) window->activateWindow();
    // Input that reached the program up to now belongs to the wait: let the gate drop it.
    QApplication::processEvents();
    qApp->removeEventFilter(&gate);
    QApplication::restoreOverrideCursor();
}

}  // namespace wegnetz
