// The list generation in the window (offscreen platform), on a slow stand-in for a network
// drive: the window stays alive during the walk, the progress dialog shows and cancels, and
// input made meanwhile is dropped, not done afterwards.
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "qt/form1_view.h"
#include "qt/metrics.h"
#include "support/fakes.h"
#include "support/slow_tree.h"

using namespace wegnetz;

class WalkWindowTest : public QObject {
    Q_OBJECT

  private:
    // The window over a slow start folder.
    struct Fixture {
        Fixture(int children, std::chrono::microseconds delay) : tree(children, delay) {
            tree.prepare(form);
            view.show();
        }
        ~Fixture() { tree.letGo(); }
        QPushButton* button(const char* name) { return view.findChild<QPushButton*>(name); }
        QWidget* progress() {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "walkProgress" && w->isVisible()) return w;
            return nullptr;
        }

        testing::SlowTree tree;
        NativeSystem os;
        testing::FakeDialogs dialogs;
        testing::MemorySettings settings;
        Form1 form{os, dialogs, settings};
        Form1View view{form};
    };

    // Runs `step` every few milliseconds while a handler runs, until it returns true.
    static void whileRunning(QObject* owner, const std::function<bool()>& step) {
        auto* t = new QTimer(owner);
        t->setInterval(20);
        QObject::connect(t, &QTimer::timeout, owner, [t, step] {
            if (step()) t->stop();
        });
        t->start();
    }

  private slots:
    void initTestCase() { QApplication::setFont(applicationFont()); }

    void theWindowLivesDuringAWalkAndTheDialogCancelsIt() {
        Fixture f(3, std::chrono::microseconds(0));
        f.tree.slow->hangAt(f.tree.child(1));
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(10);
        QString found, reading, title;
        whileRunning(this, [&] {
            QWidget* d = f.progress();
            if (!d) return false;
            title = d->windowTitle();
            found = d->findChild<QLabel*>("walkFound")->text();
            reading = d->findChild<QLabel*>("walkReading")->toolTip();
            QTest::mouseClick(d->findChild<QPushButton*>("walkCancel"), Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(f.button("Command1"), Qt::LeftButton);

        QVERIFY(ticks > 0);  // timers ran while the walk did: the window was not frozen
        QCOMPARE(title, QString("Liste erstellen"));
        QCOMPARE(found, QString("Verzeichnisse gefunden: 3"));
        QCOMPARE(reading, QString::fromStdString(f.tree.child(1)));
        QCOMPARE(f.form.List1.items(), std::vector<std::string>{"vorher"});
        QCOMPARE(f.view.findChild<QLabel*>("lblStatus")->text(), QString("Abgebrochen"));
        QVERIFY(!f.progress());
        QVERIFY(f.dialogs.shown.empty());
    }

    void inputDuringAWalkIsDroppedAndClosingTheWindowCancels() {
        Fixture f(2, std::chrono::microseconds(0));
        f.tree.slow->hangAt(f.tree.child(0));
        bool tried = false;
        whileRunning(this, [&] {
            if (!f.tree.slow->waitUntilHanging(std::chrono::seconds(0))) return false;
            // A second generation, a deletion and a key: none may run now or later.
            QTest::mouseClick(f.button("Command1"), Qt::LeftButton);
            QTest::mouseClick(f.button("cmd_del"), Qt::LeftButton);
            QTest::keyClick(&f.view, Qt::Key_Delete);
            tried = true;
            f.view.close();
            return true;
        });
        QTest::mouseClick(f.button("Command1"), Qt::LeftButton);
        QVERIFY(tried);
        QVERIFY(f.view.isVisible());
        QCOMPARE(f.form.lblStatus, std::string("Abgebrochen"));

        // Let the hung listing go: if a click had been kept, a generation would run now.
        f.tree.slow->release();
        QTest::qWait(200);
        QCOMPARE(f.form.List1.items(), std::vector<std::string>{"vorher"});
        QCOMPARE(f.form.lblStatus, std::string("Abgebrochen"));
    }

    // Escape pressed where the keyboard is, and the main window's close box as the window
    // system sends it: each cancels the walk while the progress dialog shows.
    void escapeAndTheCloseBoxCancelTheWalkWhileTheDialogShows_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Escape") << false;
        QTest::newRow("close box") << true;
    }
    void escapeAndTheCloseBoxCancelTheWalkWhileTheDialogShows() {
        QFETCH(bool, closeBox);
        Fixture f(2, std::chrono::microseconds(0));
        f.tree.slow->hangAt(f.tree.child(0));
        bool cancelled = false, keyboardInDialog = false, modal = true, mainActivated = false;
        int waited = 0;
        whileRunning(this, [&] {
            QWidget* d = f.progress();
            if (!d) return false;
            if (!mainActivated) {
                // Where X leaves the keyboard without a window manager: in the main window.
                f.view.activateWindow();
                mainActivated = true;
                return false;
            }
            keyboardInDialog = QGuiApplication::focusWindow() == d->windowHandle();
            // Not for ever: a dialog that never takes the keyboard fails below.
            if (!keyboardInDialog && !closeBox && ++waited < 50) return false;
            // The system drops a window's close box while a modal window blocks it.
            modal = QGuiApplication::modalWindow() != nullptr;
            if (closeBox) {
                QCloseEvent close;
                QApplication::sendEvent(f.view.windowHandle(), &close);
            } else if (QWindow* w = QGuiApplication::focusWindow()) {
                QTest::keyClick(w, Qt::Key_Escape);
            }
            cancelled = !f.progress();
            // Ends the walk either way, so that a failure does not hang the test.
            if (!cancelled)
                QTest::mouseClick(d->findChild<QPushButton*>("walkCancel"), Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(f.button("Command1"), Qt::LeftButton);
        if (!closeBox) QVERIFY(keyboardInDialog);
        QVERIFY(!modal);
        QVERIFY(cancelled);
        QVERIFY(f.view.isVisible());
        QCOMPARE(f.form.lblStatus, std::string("Abgebrochen"));
        QCOMPARE(f.form.List1.items(), std::vector<std::string>{"vorher"});
        // The keyboard is back in the main window.
        QTRY_COMPARE(QGuiApplication::focusWindow(), f.view.windowHandle());
    }

    void aClickDuringAWalkThatEndsIsNotDoneAfterwards() {
        Fixture f(4, std::chrono::milliseconds(150));
        bool clicked = false;
        whileRunning(this, [&] {
            QTest::mouseClick(f.button("Command1"), Qt::LeftButton);
            clicked = true;
            return true;
        });
        QTest::mouseClick(f.button("Command1"), Qt::LeftButton);
        QVERIFY(clicked);
        QTest::qWait(200);
        // One generation: the entry before and the four directories, once.
        QCOMPARE(f.form.List1.ListCount(), std::int16_t(5));
        QCOMPARE(f.form.lblStatus, std::string("Total: 5"));
    }
};

QTEST_MAIN(WalkWindowTest)
#include "walk_window_test.moc"
