// The info dialog on screen: its layout, the slide-open animation of the real window, the
// link, and how the main window opens and closes it.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "core/forms/about_texts.h"
#include "core/os/native_system.h"
#include "qt/form1_view.h"
#include "qt/form2_view.h"
#include "support/fakes.h"

using wegnetz::Form2;
using wegnetz::Form2View;
using wegnetz::InfoDialog;

namespace {

// Counts the resizes of a window, to tell whether an animation ran.
class ResizeCounter : public QObject {
  public:
    int resizes = 0;
    // Returning false passes the event on, so the watched window still handles its own resize.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) ++resizes;
        return false;
    }
};

// A window with WA_DeleteOnClose is deleted by a posted event, not inside close(). The tests do
// not go back to the event loop in between, so they send these events themselves; until then a
// QPointer to a closed window is not null.
void deleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The program ends when no window is left open.
int openWindows() {
    int n = 0;
    // A tooltip is a visible top-level widget too, but it is no window the user has left open, so
    // it is left out of the count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && w->isVisible() && w->windowType() != Qt::ToolTip) ++n;
    return n;
}

// Hidden dialogs are not counted, so one that is closed but not yet deleted does not falsify the
// number.
int form2Count() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Form2View*>(w) && w->isVisible()) ++n;
    return n;
}

}  // namespace

class InfoDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Set before the first widget is built, because the checks of text widths and heights depend
    // on the font.
    void initTestCase() { QApplication::setFont(wegnetz::applicationFont()); }

    // A test that failed half-way leaves no dialog behind for the next one.
    void cleanup() {
        // topLevelWidgets() returns a list of its own, so closing windows inside the loop does not
        // disturb it. The attribute is set before close(), which decides by it whether the window
        // is deleted.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<Form2View*>(w)) {
                w->setAttribute(Qt::WA_DeleteOnClose);
                w->close();
            }
        }
        deleteClosedWindows();
    }

    // Qt Test calls this first and then runs the test once per row. The values of a row must
    // follow the order of the columns.
    void layoutFollowsTheTwipsTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        QTest::newRow("Label1") << "Label1" << QRect(240, 120, 2895, 495);
        QTest::newRow("Label2") << "Label2" << QRect(240, 480, 2895, 495);
        QTest::newRow("Picture1") << "Picture1" << QRect(3000, 0, 1575, 1215);
        QTest::newRow("Label6") << "Label6" << QRect(240, 1200, 855, 255);
        QTest::newRow("Text1") << "Text1" << QRect(180, 1440, 5055, 1335);
        QTest::newRow("Label3") << "Label3" << QRect(3360, 2880, 1815, 255);
        QTest::newRow("Label4") << "Label4" << QRect(3360, 3120, 1815, 255);
        QTest::newRow("Label5") << "Label5" << QRect(840, 3420, 4395, 255);
        QTest::newRow("Command1") << "Command1" << QRect(2280, 3720, 1335, 375);
    }
    void layoutFollowsTheTwipsTable() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        InfoDialog info;
        Form2View dialog(info.form);
        QWidget* control = dialog.findChild<QWidget*>(name);
        QVERIFY(control);
        // 15 twips make one pixel: Label1 at 240, 120 with 2895 x 495 twips must stand at 16, 8
        // with 193 x 33 pixels. Each number in the table divides evenly, so the rounding changes
        // none of them.
        auto px = [](int t) { return static_cast<int>(std::lround(t / 15.0)); };
        QCOMPARE(control->geometry(),
                 QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
    }

    void windowAndTexts() {
        InfoDialog info;
        Form2View dialog(info.form);
        QCOMPARE(dialog.windowTitle(), QString("INFO"));
        // The view is built directly and the form's Show() is not called, so this is the size
        // before any animation has widened the window.
        QCOMPARE(dialog.size(), QSize(360, 283));
        QVERIFY(dialog.isWindow());
        QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(dialog.windowModality(), Qt::NonModal);
        // A title and the close box, as on Windows, and none of the buttons Qt gives a window
        // by default.
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::white));
        // The result of findChild is used unchecked, so only names of existing labels may be
        // passed.
        auto text = [&](const char* n) { return dialog.findChild<QLabel*>(n)->text(); };
        QCOMPARE(text("Label1"), QString("wegnetz.lst Generator"));
        QVERIFY(dialog.findChild<QLabel*>("Label1")->font().bold());
        QCOMPARE(text("Label2"),
                 QString("Die Pro/ENGINEER-Datei wegnetz.lst komfortabel erstellen"));
        QVERIFY(dialog.findChild<QLabel*>("Label2")->wordWrap());
        QCOMPARE(text("Label6"), QString("Details:"));
        QCOMPARE(dialog.findChild<QPushButton*>("Command1")->text(), QString("OK"));
        // The image is a little smaller than its control, which is 105 x 81 pixels by the table
        // above.
        QCOMPARE(dialog.findChild<QLabel*>("Picture1")->pixmap().size(), QSize(100, 79));

        QLabel* link = dialog.findChild<QLabel*>("Label5");
        QCOMPARE(link->text(), QString(wegnetz::about::kHomePage));
        QVERIFY(link->font().underline());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(link->cursor().hotSpot(), QPoint(12, 1));

        // Every label's text fits its label at the fallback fonts.
        for (const char* n : {"Label1", "Label3", "Label4", "Label5", "Label6"}) {
            QLabel* l = dialog.findChild<QLabel*>(n);
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), n);
            QVERIFY2(l->fontMetrics().height() <= l->height(), n);
        }
    }

    void detailsTextHasItsSixLines() {
        const QString details = QString::fromUtf8(wegnetz::about::kDetails);
        QVERIFY(details.endsWith("\r\n"));
        // The closing line end is cut off first; otherwise split() would give an empty seventh
        // line.
        const QStringList lines = details.chopped(2).split("\r\n");
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[0].endsWith(". Das Programm erstellt die "));
        QCOMPARE(lines[1], QString("Pro/ENGINEER Datei wegnetz.lst. "));
        QCOMPARE(lines[2],
                 QString("Um auf die darin enthaltenen Pfade zuzugreifen, müssen Sie die "));
        QCOMPARE(lines[3],
                 QString("config-Option \"search_path_file >Pfad<\" in der config.pro definiert "));
        // "haben. " is 7 characters long, so a longer line has text after it.
        QVERIFY(lines[4].startsWith("haben. ") && lines[4].size() > 7);
        QVERIFY(!lines[5].isEmpty());

        InfoDialog info;
        Form2View dialog(info.form);
        // The edit field gives its line ends back as a single LF, so the CR LF pairs of the
        // constant are replaced before comparing.
        QCOMPARE(dialog.findChild<QPlainTextEdit*>("Text1")->toPlainText(),
                 QString(details).replace("\r\n", "\n"));
        QVERIFY(!dialog.findChild<QPlainTextEdit*>("Text1")->isReadOnly());
    }

    void theAnimationEndsAsWideAsLaidOutAndLessThanAStepWider() {
        InfoDialog info;
        int pauses = 0;
        // Must be set before Show(), which runs the whole animation before it returns. The
        // replacement only counts, so the test does not wait. A failed QCOMPARE in here leaves
        // just the lambda, but the test is still marked as failed.
        info.form.setPause([&](unsigned ms) {
            QCOMPARE(ms, 1u);
            ++pauses;
        });
        info.form.Show();
        Form2View* dialog = info.window();
        QVERIFY(dialog);
        QPointer<Form2View> guard(dialog);
        // Read after loading: the borders are known once the window exists.
        const int target = dialog->laidOutWidth();
        QVERIFY(dialog->isVisible());
        QVERIFY2(dialog->Width() >= target, qPrintable(QString::number(dialog->Width())));
        // The window grows in steps until it reaches the target, so it may overshoot by less than
        // one step. One pixel more is allowed because a window is only whole pixels wide.
        QVERIFY2(dialog->Width() < target + Form2::kStepTwips + Form2View::kTwipsPerPixel,
                 qPrintable(QString::number(dialog->Width())));
        // The lower-case width() is Qt's own, in pixels; Width() above counts in twips.
        QVERIFY(dialog->width() >= 360);
        QVERIFY(pauses > 0);
        dialog->close();
        deleteClosedWindows();
        QVERIFY(guard.isNull());
    }

    void aLinkThatCannotBeOpenedLeavesTheDialogAsItWas() {
        InfoDialog info;
        info.form.setPause([](unsigned) {});
        std::vector<std::string> calls;
        // The fake opens nothing, notes its arguments joined by "|" and returns 2 as the failure.
        info.form.setShell([&](const std::string& p, std::int32_t s, const std::string& o) {
            calls.push_back(p + "|" + std::to_string(s) + "|" + o);
            return 2;
        });
        info.form.Show();
        Form2View* dialog = info.window();
        // Taken after Show(), since the animation has changed the width by then.
        const QRect before = dialog->geometry();
        // Hidden windows count here as well, so a message box that was created but not shown would
        // be noticed too.
        const qsizetype windows = QApplication::topLevelWidgets().size();
        QTest::mouseClick(dialog->findChild<QLabel*>("Label5"), Qt::LeftButton);
        QCOMPARE(calls,
                 std::vector<std::string>{std::string(wegnetz::about::kHomePage) + "|1|open"});
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->geometry(), before);
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);  // no message box
        QVERIFY(info.form.loaded());
    }

    void okUnloadsTheDialog() {
        InfoDialog info;
        info.form.setPause([](unsigned) {});
        info.form.Show();
        QPointer<Form2View> guard(info.window());
        QVERIFY(guard);
        QTest::mouseClick(guard->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        // The form counts as unloaded at once, while the window object lives on until the posted
        // deletion is sent below.
        QVERIFY(!info.form.loaded());
        deleteClosedWindows();
        QVERIFY(guard.isNull());
    }

    // The close box unloads the dialog as "OK" does: the next "INFO" loads a new one.
    void theCloseBoxUnloadsTheDialog() {
        InfoDialog info;
        info.form.setPause([](unsigned) {});
        info.form.Show();
        QPointer<Form2View> first(info.window());
        // close() returns true only if the window accepted the closing.
        QVERIFY(first->close());
        QVERIFY(!info.form.loaded());
        deleteClosedWindows();
        QVERIFY(first.isNull());
        // The same form object is shown again, so unloading must leave it able to build a new
        // window.
        info.form.Show();
        QVERIFY(info.window());
        QVERIFY(info.window()->isVisible());
    }

    // --- with the main window ------------------------------------------------------------------

    void infoWhileOpenOpensNoSecondDialogAndRunsNoAnimation() {
        Main m;
        m.view.infoAction()->trigger();
        QPointer<Form2View> first = m.view.infoDialog();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(first->Width() >= first->laidOutWidth());
        QCOMPARE(form2Count(), 1);

        // Installed after the first animation has ended, so that only resizes caused by the second
        // "INFO" are counted.
        ResizeCounter counter;
        first->installEventFilter(&counter);
        m.view.infoAction()->trigger();
        QCOMPARE(m.view.infoDialog(), first.data());
        QCOMPARE(form2Count(), 1);
        QCOMPARE(counter.resizes, 0);
        first->removeEventFilter(&counter);

        // After OK the next "INFO" loads a new dialog, with the animation again.
        QTest::mouseClick(first->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        deleteClosedWindows();
        QVERIFY(first.isNull());
        // The main window must not keep a pointer to the deleted dialog, or the next "INFO" would
        // use it instead of loading a new one.
        QVERIFY(!m.view.infoDialog());
        m.view.infoAction()->trigger();
        QVERIFY(m.view.infoDialog());
        QVERIFY(m.view.infoDialog()->Width() >= m.view.infoDialog()->laidOutWidth());
        QCOMPARE(form2Count(), 1);
        m.view.infoDialog()->close();
        deleteClosedWindows();
    }

    void exitClosesTheInfoDialogAndTheMainWindow() {
        Main m;
        m.view.show();
        m.view.infoAction()->trigger();
        QPointer<Form2View> dialog = m.view.infoDialog();
        QVERIFY(dialog);
        // The answer must be ready before the exit is triggered, because the closing asks for it.
        m.dialogs.answers = {false};
        m.view.dateisAction(wegnetz::DateisIndex::kExit)->trigger();
        deleteClosedWindows();
        QVERIFY(dialog.isNull());
        QVERIFY(!m.view.isVisible());
        QCOMPARE(openWindows(), 0);
        // Five is one write for each stored key, so the settings were saved exactly once; a second
        // save would make it ten.
        QCOMPARE(m.settings.writes.size(), 5u);
    }

    void exitWithoutAnInfoDialogOpensNone() {
        Main m;
        m.view.show();
        m.dialogs.answers = {false};
        m.view.dateisAction(wegnetz::DateisIndex::kExit)->trigger();
        deleteClosedWindows();
        QVERIFY(!m.view.isVisible());
        // Closing the info dialog on exit must not first load one that was never opened.
        QVERIFY(!m.view.infoDialog());
        QCOMPARE(form2Count(), 0);
    }

    void anInfoDialogLeftOpenKeepsTheProgramRunning() {
        Main m;
        m.view.show();
        m.view.infoAction()->trigger();
        QPointer<Form2View> dialog = m.view.infoDialog();
        m.dialogs.answers = {false};
        // Unlike the exit menu entry, closing the main window leaves the info dialog alone, and
        // the count of open windows stays at one.
        QVERIFY(m.view.close());  // the close box
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(openWindows(), 1);
        dialog->close();
        deleteClosedWindows();
        QCOMPARE(openWindows(), 0);
    }

  private:
    // The order of the members matters: the form is built from the three objects above it and the
    // view from the form. They are destroyed in reverse, so nothing outlives what it was built on.
    // Each test makes its own Main and so starts with empty settings.
    struct Main {
        wegnetz::NativeSystem os;
        wegnetz::testing::FakeDialogs dialogs;
        wegnetz::testing::MemorySettings settings;
        wegnetz::Form1 form{os, dialogs, settings};
        wegnetz::Form1View view{form};
    };
};

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(InfoDialogTest)
#include "info_dialog_test.moc"
