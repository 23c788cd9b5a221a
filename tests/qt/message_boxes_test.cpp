// The message boxes on screen (offscreen platform): the Ja/Nein question is answered by its
// buttons alone, never by Escape or the close box; the question with Nein as its default is
// answered Nein by every way out but Ja.
#include "qt/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace wegnetz;

class MessageBoxesTest : public QObject {
    Q_OBJECT

    // Asks the question and lets `user` act on the box as soon as it is up; returns the answer.
    // The user's last step must answer it, or the test would wait for ever.
    static bool askAnd(const std::function<void(QMessageBox*)>& user, QStringList* buttons) {
        QTimer::singleShot(0, [user, buttons] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) qFatal("no message box came up");
            if (buttons)
                for (QAbstractButton* b : box->buttons()) *buttons << b->text();
            user(box);
        });
        MessageBoxes boxes;
        return boxes.askYesNo("Wollen Sie die Datei /x/wegnetz.lst speichern ?");
    }

  private slots:
    void aQuestionHasJaAsItsDefaultAndNoCancel_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("result");
        auto row = [](const char* name, const char* before, const char* answer, bool result) {
            QTest::newRow(name) << QString(before) << QString(answer) << result;
        };
        row("Enter is Ja", "", "Return", true);
        row("Escape does nothing, then Ja", "Escape", "Return", true);
        row("close box does nothing, then Nein", "close", "Nein", false);
        row("Escape does nothing, then Nein", "Escape", "Nein", false);
        row("both do nothing, then Ja", "both", "Ja", true);
    }

    void aQuestionHasJaAsItsDefaultAndNoCancel() {
        QFETCH(QString, before);
        QFETCH(QString, answer);
        QFETCH(bool, result);
        bool stayedOpen = true;
        QStringList buttons;
        const bool yes = askAnd(
            [&](QMessageBox* box) {
                if (before == "Escape" || before == "both") QTest::keyClick(box, Qt::Key_Escape);
                if (before == "close" || before == "both") box->close();
                stayedOpen = box->isVisible();
                if (answer == "Return") {
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == answer) b->click();
            },
            &buttons);
        QVERIFY(stayedOpen);
        QCOMPARE(yes, result);
        QCOMPARE(buttons.size(), 2);
        QVERIFY(buttons.contains("Ja") && buttons.contains("Nein"));
    }

    // The question whose Ja empties a file: Nein is the default, and every way out of the box
    // but a click on Ja answers Nein.
    void aQuestionWithNeinAsItsDefaultTakesEveryOtherWayOutForNein_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("result");
        QTest::newRow("Enter") << "Return" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("Nein") << "Nein" << false;
        QTest::newRow("Ja") << "Ja" << true;
    }

    void aQuestionWithNeinAsItsDefaultTakesEveryOtherWayOutForNein() {
        QFETCH(QString, action);
        QFETCH(bool, result);
        QStringList buttons;
        QString defaultButton;
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) qFatal("no message box came up");
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            if (box->defaultButton()) defaultButton = box->defaultButton()->text();
            if (action == "Return") QTest::keyClick(box, Qt::Key_Return);
            if (action == "Escape") QTest::keyClick(box, Qt::Key_Escape);
            if (action == "close") box->close();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == action) b->click();
            // Whatever did not close it: the test would wait for ever otherwise.
            stayedOpen = box->isVisible();
            if (stayedOpen) box->done(-1);
        });
        MessageBoxes boxes;
        const bool yes = boxes.askYesNoDefaultNo(
            "Die Liste ist leer. Soll die Datei /x/wegnetz.lst (12.345 Zeilen) wirklich geleert "
            "werden?");
        QVERIFY(!stayedOpen);
        QCOMPARE(yes, result);
        QCOMPARE(buttons, (QStringList{"Ja", "Nein"}));
        QCOMPARE(defaultButton, QString("Nein"));
    }

    // What a window manager is told: a title, no minimise or maximise button, and the close
    // box only where closing answers the box. Each flag given, none left to Qt's defaults for
    // dialogs (which, without a close button, let the window manager offer everything).
    void theBoxesNameTheirDecorationsWithoutMinimiseOrMaximise() {
        struct Seen {
            Qt::WindowFlags flags;
        } message, question, defaultNo;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) qFatal("no message box came up");
            message.flags = box->windowFlags();
            QTest::keyClick(box, Qt::Key_Return);
        });
        MessageBoxes boxes;
        boxes.message("Datei wegnetz.lst wurde unter /x gespeichert", Dialogs::Icon::None);
        askAnd(
            [&](QMessageBox* box) {
                question.flags = box->windowFlags();
                QTest::keyClick(box, Qt::Key_Return);
            },
            nullptr);
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) qFatal("no message box came up");
            defaultNo.flags = box->windowFlags();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        boxes.askYesNoDefaultNo("Soll die Datei /x/wegnetz.lst wirklich geleert werden?");
        for (const auto& [seen, closeBox] :
             {std::pair{message, true}, std::pair{question, false}, std::pair{defaultNo, true}}) {
            QVERIFY(seen.flags.testFlag(Qt::CustomizeWindowHint));
            QVERIFY(seen.flags.testFlag(Qt::WindowTitleHint));
            QVERIFY(!seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
            QCOMPARE(seen.flags.testFlag(Qt::WindowCloseButtonHint), closeBox);
        }
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
