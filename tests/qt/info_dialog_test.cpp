// The info dialog: its layout, the slide-open animation, the link, and how the main window
// opens and closes it.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "core/os/native_system.h"
#include "support/fakes.h"
#include "core/forms/about_texts.h"
#include "qt/form2_view.h"
#include "qt/form1_view.h"

using wegnetz::Form2;

namespace {

// A window system as the animation sees it: it rounds each width to whole pixels, keeps the
// window between a minimum and a maximum, and adds borders of its own.
class FakeWindowSystem : public Form2::WidthSource {
  public:
    FakeWindowSystem(int framePx, int minimumPx, int maximumPx)
        : framePx_(framePx),
          minimumPx_(minimumPx),
          maximumPx_(maximumPx),
          outerPx_(360 + framePx) {}
    int width() const override { return outerPx_ * 15; }
    void setWidth(int twips) override {
        sets.push_back(twips);
        reads.push_back(width());
        outerPx_ = std::clamp(static_cast<int>(std::lround(twips / 15.0)), minimumPx_, maximumPx_);
    }
    int laidOut() const { return (360 + framePx_) * 15; }

    std::vector<int> sets;
    std::vector<int> reads;  // the width read just before each set

  private:
    int framePx_, minimumPx_, maximumPx_, outerPx_;
};

// Counts the resizes of a window, to tell whether an animation ran.
class ResizeCounter : public QObject {
  public:
    int resizes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) ++resizes;
        return false;
    }
};

void deleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The program ends when no window is left open.
int openWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && w->isVisible() && w->windowType() != Qt::ToolTip) ++n;
    return n;
}

int form2Count() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Form2*>(w) && w->isVisible()) ++n;
    return n;
}

}  // namespace

class InfoDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setFont(wegnetz::applicationFont()); }

    // A test that failed half-way leaves no dialog behind for the next one.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<Form2*>(w)) {
                w->setAttribute(Qt::WA_DeleteOnClose);
                w->close();
            }
        }
        deleteClosedWindows();
    }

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
        Form2 dialog;
        QWidget* control = dialog.findChild<QWidget*>(name);
        QVERIFY(control);
        auto px = [](int t) { return static_cast<int>(std::lround(t / 15.0)); };
        QCOMPARE(control->geometry(),
                 QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
    }

    void windowAndTexts() {
        Form2 dialog;
        QCOMPARE(dialog.windowTitle(), QString("INFO"));
        QCOMPARE(dialog.size(), QSize(360, 283));
        QVERIFY(dialog.isWindow());
        QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(dialog.windowModality(), Qt::NonModal);
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::white));
        auto text = [&](const char* n) { return dialog.findChild<QLabel*>(n)->text(); };
        QCOMPARE(text("Label1"), QString("wegnetz.lst Generator"));
        QVERIFY(dialog.findChild<QLabel*>("Label1")->font().bold());
        QCOMPARE(text("Label2"),
                 QString("Die Pro/ENGINEER-Datei wegnetz.lst komfortabel erstellen"));
        QVERIFY(dialog.findChild<QLabel*>("Label2")->wordWrap());
        QCOMPARE(text("Label6"), QString("Details:"));
        QCOMPARE(dialog.findChild<QPushButton*>("Command1")->text(), QString("OK"));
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
        const QStringList lines = details.chopped(2).split("\r\n");
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[0].endsWith(". Das Programm erstellt die "));
        QCOMPARE(lines[1], QString("Pro/ENGINEER Datei wegnetz.lst. "));
        QCOMPARE(lines[2],
                 QString("Um auf die darin enthaltenen Pfade zuzugreifen, müssen Sie die "));
        QCOMPARE(lines[3],
                 QString("config-Option \"search_path_file >Pfad<\" in der config.pro definiert "));
        QVERIFY(lines[4].startsWith("haben. ") && lines[4].size() > 7);
        QVERIFY(!lines[5].isEmpty());

        Form2 dialog;
        QCOMPARE(dialog.findChild<QPlainTextEdit*>("Text1")->toPlainText(),
                 QString(details).replace("\r\n", "\n"));
        QVERIFY(!dialog.findChild<QPlainTextEdit*>("Text1")->isReadOnly());
    }

    void theAnimationEndsAsWideAsLaidOutAndLessThanAStepWider() {
        auto* dialog = new Form2();
        QPointer<Form2> guard(dialog);
        int pauses = 0;
        dialog->setPause([&](unsigned ms) {
            QCOMPARE(ms, 1u);
            ++pauses;
        });
        dialog->load();
        // Read after loading: the borders are known once the window exists.
        const int target = dialog->laidOutWidth();
        QVERIFY(dialog->isVisible());
        QVERIFY2(dialog->Width() >= target, qPrintable(QString::number(dialog->Width())));
        QVERIFY2(dialog->Width() < target + Form2::kStepTwips + Form2::kTwipsPerPixel,
                 qPrintable(QString::number(dialog->Width())));
        QVERIFY(dialog->width() >= 360);
        QVERIFY(pauses > 0);
        dialog->close();
        deleteClosedWindows();
        QVERIFY(guard.isNull());
    }

    void theAnimationStartsAtTheMinimumAndAddsTheStepToTheWidthReadBack_data() {
        QTest::addColumn<int>("framePx");
        QTest::addColumn<int>("minimumPx");
        QTest::newRow("no borders") << 0 << 112;
        QTest::newRow("borders and a wider minimum") << 8 << 136;
        QTest::newRow("minimum past a pixel boundary") << 3 << 121;
    }
    void theAnimationStartsAtTheMinimumAndAddsTheStepToTheWidthReadBack() {
        QFETCH(int, framePx);
        QFETCH(int, minimumPx);
        FakeWindowSystem windows(framePx, minimumPx, 10000);
        Form2 dialog;
        dialog.setPause([](unsigned) {});
        dialog.setWidthSource(&windows);
        dialog.load();

        QVERIFY(windows.sets.size() > 2);
        QCOMPARE(windows.sets.front(), 0);
        QCOMPARE(windows.sets[1], minimumPx * 15 + Form2::kStepTwips);
        for (std::size_t i = 1; i < windows.sets.size(); ++i)
            QCOMPARE(windows.sets[i], windows.reads[i] + Form2::kStepTwips);
        QVERIFY(windows.width() >= windows.laidOut());
        QVERIFY(windows.width() < windows.laidOut() + Form2::kStepTwips + 15);
        QVERIFY2(windows.reads.back() < windows.laidOut(), "stops at the first width wide enough");
    }

    void aWindowThatCannotGrowEndsTheAnimation() {
        FakeWindowSystem windows(0, 112, 200);  // never reaches 360
        Form2 dialog;
        dialog.setPause([](unsigned) {});
        dialog.setWidthSource(&windows);
        dialog.load();
        QCOMPARE(windows.width(), 200 * 15);
        QVERIFY(windows.sets.size() < 100);
    }

    void shellExecReportsSuccessAboveThirtyTwo_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("success");
        QTest::newRow("file not found") << 2 << false;
        QTest::newRow("32") << 32 << false;
        QTest::newRow("33") << 33 << true;
        QTest::newRow("negative") << -5 << false;
    }
    void shellExecReportsSuccessAboveThirtyTwo() {
        QFETCH(int, value);
        QFETCH(bool, success);
        Form2 dialog;
        std::string path, operation;
        std::int32_t style = 0;
        dialog.setShell([&](const std::string& p, std::int32_t s, const std::string& o) {
            path = p;
            style = s;
            operation = o;
            return value;
        });
        QCOMPARE(dialog.ShellExec("https://example.org/x", 1, "open"), success);
        QCOMPARE(path, std::string("https://example.org/x"));
        QCOMPARE(style, 1);
        QCOMPARE(operation, std::string("open"));
    }

    void aLinkThatCannotBeOpenedLeavesTheDialogAsItWas() {
        auto* dialog = new Form2();
        dialog->setPause([](unsigned) {});
        std::vector<std::string> calls;
        dialog->setShell([&](const std::string& p, std::int32_t s, const std::string& o) {
            calls.push_back(p + "|" + std::to_string(s) + "|" + o);
            return 2;
        });
        dialog->load();
        const QRect before = dialog->geometry();
        const int windows = QApplication::topLevelWidgets().size();
        QTest::mouseClick(dialog->findChild<QLabel*>("Label5"), Qt::LeftButton);
        QCOMPARE(calls,
                 std::vector<std::string>{std::string(wegnetz::about::kHomePage) + "|1|open"});
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->geometry(), before);
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);  // no message box
        delete dialog;
    }

    void okUnloadsTheDialog() {
        auto* dialog = new Form2();
        dialog->setPause([](unsigned) {});
        QPointer<Form2> guard(dialog);
        dialog->load();
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        deleteClosedWindows();
        QVERIFY(guard.isNull());
    }

    // --- with the main window ------------------------------------------------------------------

    void infoWhileOpenOpensNoSecondDialogAndRunsNoAnimation() {
        Main m;
        m.view.infoAction()->trigger();
        QPointer<Form2> first = m.view.infoDialog();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(first->Width() >= first->laidOutWidth());
        QCOMPARE(form2Count(), 1);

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
        QPointer<Form2> dialog = m.view.infoDialog();
        QVERIFY(dialog);
        m.dialogs.answers = {false};
        m.view.dateisAction(3)->trigger();
        deleteClosedWindows();
        QVERIFY(dialog.isNull());
        QVERIFY(!m.view.isVisible());
        QCOMPARE(openWindows(), 0);
        QCOMPARE(m.settings.writes.size(), 5u);
    }

    void exitWithoutAnInfoDialogOpensNone() {
        Main m;
        m.view.show();
        m.dialogs.answers = {false};
        m.view.dateisAction(3)->trigger();
        deleteClosedWindows();
        QVERIFY(!m.view.isVisible());
        QVERIFY(!m.view.infoDialog());
        QCOMPARE(form2Count(), 0);
    }

    void anInfoDialogLeftOpenKeepsTheProgramRunning() {
        Main m;
        m.view.show();
        m.view.infoAction()->trigger();
        QPointer<Form2> dialog = m.view.infoDialog();
        m.dialogs.answers = {false};
        QVERIFY(m.view.close());  // the close box
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(openWindows(), 1);
        dialog->close();
        deleteClosedWindows();
        QCOMPARE(openWindows(), 0);
    }

  private:
    struct Main {
        wegnetz::NativeSystem os;
        wegnetz::testing::FakeDialogs dialogs;
        wegnetz::testing::MemorySettings settings;
        wegnetz::Form1 form{os, dialogs, settings};
        wegnetz::Form1View view{form};
    };
};

QTEST_MAIN(InfoDialogTest)
#include "info_dialog_test.moc"
