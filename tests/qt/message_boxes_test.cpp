// The message boxes on screen (offscreen platform): the Ja/Nein question is answered by its
// buttons alone, never by Escape or the close box.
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
};

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
