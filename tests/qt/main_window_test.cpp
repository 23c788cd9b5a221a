// The main window on screen (offscreen platform): caption, size, places, texts, menus, and
// a generation started by a click.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>
#include <functional>

#include "core/forms/form1.h"
#include "core/forms/layout.h"
#include "core/os/native_system.h"
#include "core/storage/settings_keys.h"
#include "qt/application.h"
#include "qt/control_widgets.h"
#include "qt/form1_view.h"
#include "support/fakes.h"
#include "support/status_texts.h"
#include "support/temp_tree.h"

using namespace wegnetz;

namespace {

// A click put in the queue, as the window system delivers one made while the program was busy.
void postClick(QWidget* w) {
    // The middle of the widget in its own coordinates, halved as floating point: cmd_einzel, 101 x
    // 33, is hit at (50.5, 16.5).
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    // Press and release are both needed, in this order, for a button to count a click. The buttons
    // argument is the state after the event: left held after the press, none after the release.
    // postEvent takes ownership of the heap events, so nothing is deleted here.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            w, new QMouseEvent(type, at, global, Qt::LeftButton,
                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                               Qt::NoModifier));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // The order of the members matters: form is built from the three above it and view from form.
    // Members are constructed from top to bottom and destroyed from bottom to top, so the view
    // goes before the form, and the form before what it was given.
    struct Fixture {
        NativeSystem os;
        testing::FakeDialogs dialogs;
        testing::MemorySettings settings;
        Form1 form{os, dialogs, settings};
        Form1View view{form};
        template <typename W>
        W* find(const char* name) {
            // Searches the whole widget tree by object name and type. A wrong name or type ends
            // the run at once through qFatal, so callers use the pointer without a null check.
            W* w = view.findChild<W*>(name);
            if (!w) qFatal("no widget %s", name);
            return w;
        }
    };

  private slots:
    // Runs once before the first test. The tests that measure captions and status texts depend on
    // the font's widths, so they need the program's own font, not the platform's default.
    void initTestCase() { QApplication::setFont(applicationFont()); }

    void captionSizeAndPlaces() {
        Fixture f;
        f.view.show();
        QCOMPARE(f.view.windowTitle(), QString("wegnetz.lst-Generator 3.01"));
        QWidget* client = f.view.centralWidget();
        // At 15 twips to the pixel, 7545 / 15 = 503 and 5325 / 15 = 355.
        QCOMPARE(client->size(), QSize(503, 355));  // 7545 x 5325 twips
        QVERIFY(!f.view.menuBar()->isNativeMenuBar());

        // Geometry is relative to the widget's parent, in pixels. A null text means the text is
        // not compared, while "" demands an empty one, as for lblnumber.
        struct Expect {
            const char* name;
            QRect geometry;
            const char* text;
            bool visible;
        };
        const Expect expected[] = {
            {"Command1", QRect(360, 24, 129, 25), "2. Liste erstellen", true},
            {"cmd_startpos", QRect(208, 24, 129, 25), "1. Startposition einstellen", true},
            {"cmd_einzel", QRect(8, 300, 101, 33), "Einzelnen Eintrag hinzufügen", true},
            {"Command2", QRect(152, 300, 61, 33), "doppelte löschen", true},
            {"cmd_del", QRect(216, 300, 61, 33), "Eintrag löschen", true},
            {"cmd_saveplace", QRect(296, 304, 117, 21), "wegnetz.lst Speicherort", true},
            {"cmd_okeinzel", QRect(456, 272, 29, 21), "ok.", false},
            {"lblStatus", QRect(8, 336, 105, 17), "Status", true},
            {"lbl_file", QRect(168, 336, 329, 17), nullptr, true},
            {"lblnumber", QRect(116, 336, 49, 17), "", true},
            {"lbl_okornot", QRect(12, 32, 177, 21), "wegnetz.lst", true},
            {"Label4", QRect(8, 356, 493, 17), nullptr, false},
            {"frame_start", QRect(176, 52, 165, 217), nullptr, false},
            {"Dateiauswahl", QRect(4, 4, 193, 217), nullptr, false},
            {"List1", QRect(12, 56, 477, 212), nullptr, true},
            {"img_save", QRect(428, 300, 31, 29), nullptr, true},
            {"img_Exit", QRect(464, 300, 32, 32), nullptr, true},
            {"img_pathnotvalid", QRect(116, 300, 32, 32), nullptr, false},
        };
        for (const Expect& e : expected) {
            QWidget* w = f.find<QWidget>(e.name);
            QCOMPARE(w->geometry(), e.geometry);
            // Visibility is asked relative to the client area, so it tells whether the control
            // itself or a parent in between is hidden, whatever the state of the window.
            QCOMPARE(w->isVisibleTo(client), e.visible);
            if (!e.text) continue;
            // Text is compared for push buttons and labels; with any other type of widget both
            // casts give null and the text would go unchecked.
            if (auto* b = qobject_cast<QPushButton*>(w))
                QCOMPARE(b->text(), QString::fromUtf8(e.text));
            if (auto* l = qobject_cast<QLabel*>(w)) QCOMPARE(l->text(), QString::fromUtf8(e.text));
        }
        QCOMPARE(f.find<QWidget>("Command1")->toolTip(), QString("Listenerstellung starten"));
        QCOMPARE(f.find<QWidget>("img_save")->toolTip(), QString("Speichern"));
        // Label4 lies below the client area: never seen.
        QVERIFY(f.find<QWidget>("Label4")->geometry().top() >= client->height());
        // Both panels above the list, the start-position panel above the file panel.
        QWidget* start = f.find<QWidget>("frame_start");
        QWidget* file = f.find<QWidget>("Dateiauswahl");
        const QObjectList& kids = client->children();
        // Sibling widgets are stacked in the order of the parent's child list, later ones on top,
        // so a higher index means drawn above and first to get the mouse.
        QVERIFY(kids.indexOf(start) > kids.indexOf(file));
        QVERIFY(kids.indexOf(file) > kids.indexOf(f.find<QWidget>("List1")));
    }

    // Qt appends an application's display name to every caption on X11; none may be set, so
    // that the caption reads "wegnetz.lst-Generator 3.01" alone. Without one, the display name
    // follows the application name.
    void theCaptionGetsNoDisplayNameAppended() {
        setUpApplication();
        QCOMPARE(QApplication::applicationName(), QString("wegnetz.lst"));
        // A probe for an explicitly set display name: had setUpApplication set one, that name
        // would come back here instead of following the new application name.
        QApplication::setApplicationName("probe");
        QCOMPARE(QApplication::applicationDisplayName(), QString("probe"));
        // Puts the real application name back, since the application object is shared with the
        // tests that follow.
        setUpApplication();
    }

    void opensAtItsFixedPlace() {
        Fixture f;
        // The point is taken from the central widget, not from the window, so that neither the
        // title bar nor the menu bar counts: 1935 / 15 = 129.
        f.view.showAtFixedPlace();
        // The client area's top-left corner 1935 twips from the screen's left and top edges.
        QCOMPARE(f.view.centralWidget()->mapToGlobal(QPoint(0, 0)), QPoint(129, 129));
        // The window's own focusWidget() is asked, which remembers the focus child even while the
        // window is not the active one; no wait for activation is needed.
        QVERIFY(f.view.focusWidget() != nullptr);
        QCOMPARE(f.view.focusWidget()->objectName(), QString("List1"));
    }

    void tabOrderPassesOverHiddenControls() {
        Fixture f;
        f.view.show();
        // Walks the focus chain once round, starting at List1, and collects the names of the
        // controls where Tab would stop. Names starting with "qt_" are Qt's internal helper
        // widgets, such as the viewport of a scroll area.
        auto chain = [&f] {
            QStringList names;
            QWidget* start = f.find<QWidget>("List1");
            QWidget* w = start;
            // The chain is a ring and the walk begins at its end condition, so the test must come
            // after the step; a plain while loop would collect nothing.
            do {
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                    !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
                    names << w->objectName();
                w = w->nextInFocusChain();
            } while (w != start);
            return names;
        };
        QCOMPARE(chain(), (QStringList{"List1", "Command1", "cmd_startpos", "cmd_saveplace",
                                       "cmd_del", "Command2", "cmd_einzel"}));
        // Opens both panels and the single-entry input at once, so that their controls join the
        // chain. The form is driven directly here, not through its widgets, so sync() has to carry
        // the new state over before the chain is read.
        f.form.cmd_startpos_Click();
        f.form.cmd_saveplace_Click();
        f.form.txt_einzelpfad_visible = f.form.cmd_okeinzel_visible = true;
        f.view.sync();
        // The controls already in the chain keep their relative order; the newly shown ones appear
        // at their own places between them, not at the end.
        QCOMPARE(chain(), (QStringList{"List1", "Command1", "cmd_startpos", "Drive_file",
                                       "Dir_file", "Drive1", "Dir1", "cmd_saveplace", "cmd_hier",
                                       "cmd_okstartpos", "cmd_del", "Command2", "txt_einzelpfad",
                                       "cmd_einzel", "cmd_okeinzel"}));
    }

    void everyCaptionFitsItsControl() {
        Fixture f;
        f.view.show();
        for (const char* name :
             {"Command1", "cmd_startpos", "cmd_saveplace", "cmd_okstartpos", "cmd_hier"}) {
            auto* b = f.find<QPushButton>(name);
            // Leaves 6 pixels of the button's width for its frame: on Command1, 129 wide, the
            // caption may take 123. Hidden buttons can be measured too, as only font and text
            // count.
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 6 <= b->width(), name);
        }
        for (const char* name : {"cmd_einzel", "Command2", "cmd_del"}) {
            auto* b = f.find<QPushButton>(name);
            // Wraps the caption at the usable width; the height of 1000 is just room enough, so
            // that the result is the height the text really needs.
            const QRect need = b->fontMetrics().boundingRect(
                QRect(0, 0, b->width() - 6, 1000), Qt::TextWordWrap | Qt::AlignCenter, b->text());
            QVERIFY2(need.height() <= b->height() - 4, name);
            // The lower bound proves that the caption does wrap. With the bound above, on a button
            // 33 high, the text takes at most 29 and at least twice the line height less one, so
            // the line height can be 15 at most.
            QVERIFY2(need.height() >= 2 * b->fontMetrics().height() - 1, name);  // two lines
        }
        for (const char* name : {"Label5", "lbl_generierung"}) {
            auto* l = f.find<QLabel>(name);
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), name);
        }
    }

    // The status line shows its whole text as its tooltip where the text does not fit.
    void theStatusTooltipIsTheWholeTextWhereItIsCut_data() {
        QTest::addColumn<QString>("status");
        // True where the text is wider than the status line and the tooltip must therefore repeat
        // it.
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "ok." << false;
        QTest::newRow("a total") << "Total: 32767" << false;
        QTest::newRow("too long") << "Laufwerk nicht verfügbar ! (und ein langer Zusatz)" << true;
    }
    void theStatusTooltipIsTheWholeTextWhereItIsCut() {
        QFETCH(QString, status);
        QFETCH(bool, cut);
        Fixture f;
        f.view.show();
        // The text is set in the form, and sync() both copies it to the label and decides on the
        // tooltip. The label keeps the uncut text in either case.
        f.form.lblStatus = status.toStdString();
        f.view.sync();
        auto* label = f.find<QLabel>("lblStatus");
        QCOMPARE(label->text(), status);
        // A text that fits must leave the tooltip empty; otherwise hovering would just repeat what
        // is already readable.
        QCOMPARE(label->toolTip(), cut ? status : QString());
    }

    void theProgramsOwnStatusTextsFitTheStatusLine() {
        Fixture f;
        f.view.show();
        auto* label = f.find<QLabel>("lblStatus");
        // One window serves for all the texts, so a tooltip left behind by an earlier text would
        // be caught as well.
        for (const char* text : testing::kOwnStatusTexts) {
            f.form.lblStatus = text;
            f.view.sync();
            // Measured against the contents rectangle, which leaves out the label's frame and
            // margins, so that is the room the text really has.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     text);
            QVERIFY2(label->toolTip().isEmpty(), text);
        }
    }

    void menusAndDispatch() {
        Fixture f;
        QStringList bar;
        for (QAction* a : f.view.menuBar()->actions()) bar << a->text();
        QCOMPARE(bar, (QStringList{"Datei", "Optionen", "INFO"}));
        QVERIFY(f.view.menuBar()->actions().at(2)->menu() == nullptr);  // "INFO" opens no item list
        QStringList datei, optionen;
        for (int i = 0; i < DateisIndex::kCount; ++i) {
            datei << f.view.dateisAction(i)->text();
            optionen << f.view.optionensAction(i)->text();
        }
        QCOMPARE(datei, (QStringList{"Öffnen", "speichern", "speichern unter...", "EXIT"}));
        QCOMPARE(optionen,
                 (QStringList{"Such-Startposition einstellen", "wegnetz.lst Speicherort festlegen",
                              "vorige Eingabe einstellen", "doppelte Einträge löschen"}));
        // Each menu holds the items the layout table gives it, no more and no fewer, and the
        // dispatch by index finds none past them.
        const QList<QAction*> menus = f.view.menuBar()->actions();
        for (std::size_t m = 0; m < layout::kForm1.menus.size(); ++m) {
            const layout::Menu& menu = layout::kForm1.menus[m];
            if (!menu.items) continue;
            QStringList shown, laidOut;
            for (QAction* a : menus.at(static_cast<int>(m))->menu()->actions()) shown << a->text();
            for (const char* caption : menu.itemCaptions) laidOut << QString::fromUtf8(caption);
            QCOMPARE(shown, laidOut);
            const int count = static_cast<int>(menu.itemCaptions.size());
            QCOMPARE(f.view.menuItem(menu.items, count - 1)->text(), laidOut.last());
            QVERIFY(f.view.menuItem(menu.items, count) == nullptr);
            QVERIFY(f.view.menuItem(menu.items, -1) == nullptr);
        }

        // An index outside 0 to 3 does nothing.
        const std::string status = f.form.lblStatus;
        for (std::int16_t i :
             {std::int16_t{-1}, DateisIndex::kCount, std::int16_t{-32768}, std::int16_t{32767}}) {
            f.form.dateis_Click(i);
            f.form.optionens_Click(i);
        }
        QCOMPARE(f.form.lblStatus, status);
        QVERIFY(!f.form.frame_start_visible && !f.form.Dateiauswahl_visible);
        QVERIFY(f.dialogs.shown.empty());

        f.view.optionensAction(OptionensIndex::kStartPosition)->trigger();
        QVERIFY(f.find<QWidget>("frame_start")->isVisibleTo(f.view.centralWidget()));
    }

    void clickOnGenerateFillsTheList() {
        testing::TempTree t;
        // Makes five folders below p: a, a/a1, a/a2, b and b/b1. The start folder p itself is not
        // listed, hence 5 rows and "Total: 5" below.
        for (const char* d : {"p/a/a1", "p/a/a2", "p/b/b1"}) t.mkdirs(d);
        Fixture f;
        QVERIFY(f.form.Dir1.setPath(t.path("p")));
        f.view.show();
        QTest::mouseClick(f.find<QPushButton>("Command1"), Qt::LeftButton);
        auto* list = f.find<QListView>("List1");
        QCOMPARE(list->model()->rowCount(), 5);
        QCOMPARE(list->model()->index(0, 0).data().toString(),
                 QString::fromStdString(t.path("p/a")));
        QCOMPARE(list->model()->index(4, 0).data().toString(),
                 QString::fromStdString(t.path("p/b/b1")));
        QCOMPARE(f.find<QLabel>("lblStatus")->text(), QString("Total: 5"));

        // A click on an entry, and a step with the arrow key, select it as the handler expects.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        // The number shown is the zero-based index: 0 for the first entry, then 1 after the arrow
        // key.
        QCOMPARE(f.find<QLabel>("lblnumber")->text(), QString("0"));
        QCOMPARE(f.find<QLabel>("lblStatus")->text(), QString("ok."));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(f.find<QLabel>("lblnumber")->text(), QString("1"));
    }

    // Only the user's own selection is a click on an entry: the list getting the focus after
    // its model was refilled is none, so the delete waits for a new click (the refill cleared
    // the index shown, which named another entry in the thinned list).
    void focusAfterARefillSelectsNothing() {
        Fixture f;
        for (const char* e : {"/x/a", "/x/b", "/x/a", "/x/c", "/x/d"}) f.form.List1.AddItem(e);
        f.view.show();
        QApplication::setActiveWindow(&f.view);
        QVERIFY(QTest::qWaitForWindowActive(&f.view));
        auto* list = f.find<QListView>("List1");
        f.view.sync();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(3, 0)).center());
        QCOMPARE(f.find<QLabel>("lblnumber")->text(), QString("3"));

        QTest::mouseClick(f.find<QPushButton>("Command2"), Qt::LeftButton);
        QCOMPARE(f.form.List1.items(), (std::vector<std::string>{"/x/a", "/x/b", "/x/c", "/x/d"}));
        QCOMPARE(f.find<QLabel>("lblStatus")->text(), QString("delete double"));
        f.find<QWidget>("Command2")->setFocus(Qt::OtherFocusReason);
        list->setFocus(Qt::TabFocusReason);
        QVERIFY(list->hasFocus());
        // The window loses and regains the activation, as after a message box.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(&f.view);
        QCOMPARE(f.find<QLabel>("lblnumber")->text(), QString(""));
        QCOMPARE(f.find<QLabel>("lblStatus")->text(), QString("delete double"));
        QVERIFY(!list->selectionModel()->hasSelection());

        QTest::mouseClick(f.find<QPushButton>("cmd_del"), Qt::LeftButton);
        QCOMPARE(f.form.List1.items(), (std::vector<std::string>{"/x/a", "/x/b", "/x/c", "/x/d"}));

        // A key that moves the selection is a click: from nothing selected, the first entry.
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(f.find<QLabel>("lblnumber")->text(), QString("0"));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(f.find<QLabel>("lblnumber")->text(), QString("1"));
    }

    // The input for a single entry takes the typing as it opens, Enter is "ok.", and the list
    // shows the entry appended at its end.
    void theSingleEntryInputTakesTheFocusAndEnterAppends() {
        Fixture f;
        for (int i = 0; i < 200; ++i) f.form.List1.AddItem("/x/" + std::to_string(i));
        f.view.show();
        QApplication::setActiveWindow(&f.view);
        QVERIFY(QTest::qWaitForWindowActive(&f.view));
        f.view.sync();
        auto* list = f.find<QListView>("List1");
        auto* input = f.find<QLineEdit>("txt_einzelpfad");
        auto lastShown = [list] {
            const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
            return list->viewport()->rect().contains(list->visualRect(last));
        };
        QVERIFY(!lastShown());

        QTest::mouseClick(f.find<QPushButton>("cmd_einzel"), Qt::LeftButton);
        QVERIFY(input->isVisible());
        QCOMPARE(QApplication::focusWidget(), input);
        QTest::keyClicks(input, "/neu/eintrag");
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(!input->isVisible());
        QCOMPARE(f.form.List1.ListCount(), 201);
        QCOMPARE(f.form.List1.List(200), std::string("/neu/eintrag"));
        QCOMPARE(list->model()->rowCount(), 201);
        QVERIFY(lastShown());
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("cmd_einzel"));

        // Opened again it shows the text of the time before; Enter appends it once more.
        list->scrollToTop();
        QTest::mouseClick(f.find<QPushButton>("cmd_einzel"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), input);
        QCOMPARE(input->text(), QString("/neu/eintrag"));
        QCOMPARE(input->selectedText(), QString("/neu/eintrag"));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(f.form.List1.ListCount(), 202);
        QCOMPARE(f.form.List1.List(201), std::string("/neu/eintrag"));
        QVERIFY(lastShown());
    }

    // A panel that closes with the focus inside it hands the focus on where the binding table
    // says, not to whatever follows in the focus chain.
    void aPanelClosingUnderTheFocusHandsItOn() {
        testing::TempTree t;
        t.writeFile("listen/wegnetz.lst", "/eins\r\n");
        Fixture f;
        QVERIFY(f.form.Dir_file.setPath(t.path("listen")));
        f.view.show();
        QApplication::setActiveWindow(&f.view);
        QVERIFY(QTest::qWaitForWindowActive(&f.view));
        auto* files = f.find<QListWidget>("File_file");
        struct Case {
            const char* what;
            std::function<void()> open;
            const char* focus;
            std::function<void()> close;
            const char* expected;
        };
        const Case cases[] = {
            {"the file panel's X", [&] { f.view.dateisAction(DateisIndex::kOpen)->trigger(); },
             "Dir_file", [&] { QTest::mouseClick(f.find<QWidget>("lbl_X"), Qt::LeftButton); },
             "List1"},
            {"a list file read", [&] { f.view.dateisAction(DateisIndex::kOpen)->trigger(); },
             "File_file",
             [&] {
                 QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                                   files->visualItemRect(files->item(0)).center());
             },
             "List1"},
            {"the save panel's speichern",
             [&] { QTest::mouseClick(f.find<QWidget>("cmd_saveplace"), Qt::LeftButton); },
             "cmd_hier", [&] { QTest::mouseClick(f.find<QWidget>("cmd_hier"), Qt::LeftButton); },
             "cmd_saveplace"},
            {"the start panel's ok",
             [&] { QTest::mouseClick(f.find<QWidget>("cmd_startpos"), Qt::LeftButton); }, "Dir1",
             [&] { QTest::mouseClick(f.find<QWidget>("cmd_okstartpos"), Qt::LeftButton); },
             "Command1"},
        };
        for (const Case& c : cases) {
            c.open();
            f.find<QWidget>(c.focus)->setFocus(Qt::OtherFocusReason);
            QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(c.focus));
            c.close();
            QVERIFY2(QApplication::focusWidget() == f.find<QWidget>(c.expected), c.what);
        }
        QCOMPARE(f.form.List1.items(), (std::vector<std::string>{"/eins"}));
    }

    // A text too long for its label is drawn with an ellipsis, in the middle of a path, at the
    // end of any other text; the label's text and its tooltip stay whole.
    void longTextsEndInAnEllipsisAndPathsLoseTheirMiddle() {
        Fixture f;
        f.view.show();
        const std::string longPath =
            "/srv/konstruktion/bibliotheken/normteile/din/schrauben/zylinderschrauben/"
            "innensechskant/stahl verzinkt/iso 4762 m8";
        struct Case {
            const char* control;
            std::string Form1::*text;
            bool path;
        };
        const Case cases[] = {
            {"lblStatus", &Form1::lblStatus, false},
            {"lbl_suchstartpos", &Form1::lbl_suchstartpos, true},
            {"lbl_file", &Form1::lbl_file, true},
        };
        const QString whole = QString::fromStdString(longPath);
        for (const Case& c : cases) {
            f.form.*c.text = longPath;
            f.view.sync();
            auto* label = f.find<ElidingLabel>(c.control);
            QCOMPARE(label->text(), whole);
            QCOMPARE(label->toolTip(), whole);
            const QString shown = label->shownText();
            QVERIFY2(shown.size() < whole.size() && shown.contains(QChar(0x2026)), c.control);
            // A path keeps its beginning and its end; any other text its beginning.
            QVERIFY2(shown.startsWith("/srv/"), c.control);
            QCOMPARE(shown.endsWith("m8"), c.path);
        }
        f.form.lbl_suchstartpos = "/srv/teile";
        f.view.sync();
        QCOMPARE(f.find<ElidingLabel>("lbl_suchstartpos")->shownText(), QString("/srv/teile"));
        QCOMPARE(f.find<QLabel>("lbl_suchstartpos")->toolTip(), QString());
    }

    // The pointer resting on an entry too long for its row shows the whole entry; on one that
    // fits, nothing.
    void anEntryCutByItsRowShowsWholeAsTooltip() {
        Fixture f;
        const std::string longEntry =
            "/srv/konstruktion/bibliotheken/normteile/din/schrauben/zylinderschrauben/"
            "innensechskant/stahl verzinkt/festigkeitsklasse 8.8/iso 4762 m8 x 40";
        f.form.List1.AddItem(longEntry);
        f.form.List1.AddItem("/srv/kurz");
        f.view.show();
        f.view.sync();
        auto* list = f.find<QListView>("List1");
        QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        auto tipAt = [list](int row) {
            const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // The short one first: a tip once shown takes a moment to go.
        QCOMPARE(tipAt(1), QString());
        QCOMPARE(tipAt(0), QString::fromStdString(longEntry));
    }

    // A folder name in Latin-1 on an old share is no UTF-8: it shows readably and opens, since
    // its path goes through the window as the bytes it is.
    void aFolderNameThatIsNoUtf8KeepsItsBytes() {
        testing::TempTree t;
        t.mkdirs("p");
        // F6 and DF are "ö" and "ß" in Latin-1 and form no valid UTF-8 here. The literal is split
        // before "e" because a hex escape takes in all hex digits that follow, so "\xDFe" would be
        // read as one number too large for a char.
        const std::string latin1 = t.path("p") +
                                   "/Gr\xF6\xDF"
                                   "e";
        // Made with the system call, which takes the raw bytes; a path passed through QString
        // could lose them.
        QCOMPARE(::mkdir(latin1.c_str(), 0755), 0);
        Fixture f;
        QVERIFY(f.form.Dir_file.setPath(t.path("p")));
        f.form.cmd_saveplace_Click();
        f.view.show();
        f.view.sync();
        auto* dirs = f.find<QListWidget>("Dir_file");
        // The window must show the name decoded as proper letters, so it is searched for as
        // ordinary text. Only the end is matched, which leaves the form of the text before it
        // open.
        const auto found = dirs->findItems(QString::fromUtf8("Größe"), Qt::MatchEndsWith);
        QCOMPARE(found.size(), 1);
        dirs->setCurrentItem(found.front());
        QTest::keyClick(dirs, Qt::Key_Return);
        // Compared as bytes: a path rebuilt from the displayed text would hold the two letters as
        // UTF-8, four bytes instead of two, and name a folder that does not exist.
        QCOMPARE(f.form.Dir_file.Path(), latin1);
    }

    void aDriveListReadsTheDrivesAgainWhenItOpens() {
        testing::TempTree t;
        t.mkdirs("d");
        t.mkdirs("usb");
        Fixture f;
        f.os.injectDrives({t.path("d")});
        f.form.cmd_startpos_Click();
        f.view.show();
        f.view.sync();
        auto* drives = f.find<QComboBox>("Drive1");
        QCOMPARE(drives->count(), 1);
        // Mounted while the program runs.
        f.os.injectDrives({t.path("d"), t.path("usb")});
        // Opening the list is the one step between the two counts; no handler and no sync() is
        // called, so the new drive must come from the opening itself.
        drives->showPopup();
        QCOMPARE(drives->count(), 2);
        drives->hidePopup();
    }

    // A folder removed since the list showed it: opening it reads the folder shown again, so
    // the gone one disappears rather than doing nothing.
    void aFolderThatWentSinceItWasListedDisappearsWhenOpened() {
        testing::TempTree t;
        t.mkdirs("p/gone");
        t.mkdirs("p/kept");
        Fixture f;
        QVERIFY(f.form.Dir_file.setPath(t.path("p")));
        f.form.cmd_saveplace_Click();
        f.view.show();
        f.view.sync();
        auto* dirs = f.find<QListWidget>("Dir_file");
        const auto found = dirs->findItems("gone", Qt::MatchEndsWith);
        QCOMPARE(found.size(), 1);
        // Removed behind the window's back: the item found above still stands in the list and can
        // be opened.
        QVERIFY(QDir(QString::fromStdString(t.path("p/gone"))).removeRecursively());
        dirs->setCurrentItem(found.front());
        QTest::keyClick(dirs, Qt::Key_Return);
        QCOMPARE(f.form.Dir_file.Path(), t.path("p"));
        QVERIFY(dirs->findItems("gone", Qt::MatchEndsWith).isEmpty());
        // The list was read again, not just emptied: the folder that still exists remains in it.
        QCOMPARE(dirs->findItems("kept", Qt::MatchEndsWith).size(), 1);
    }

    // The drive list was filled while a mount was there; picked after it went, the panel goes
    // back to the drive shown and says so, instead of jumping to the drive below the mount.
    void aDriveThatWentSinceTheListWasShownIsReported() {
        testing::TempTree t;
        t.mkdirs("d/work");
        t.mkdirs("d/mnt/usb/stick");
        Fixture f;
        // The second drive is mounted inside the first, so a path below the mount still belongs to
        // a drive when the mount is gone. That is what makes the wrong jump possible.
        f.os.injectDrives({t.path("d"), t.path("d/mnt/usb")});
        const std::string usb = f.os.driveOf(t.path("d/mnt/usb"));
        QVERIFY(f.form.Dir_file.setPath(t.path("d/work")));
        f.form.cmd_saveplace_Click();
        f.view.show();
        f.view.sync();
        auto* drives = f.find<QComboBox>("Drive_file");
        // The items carry the drive's bytes as their data, so the entry is found by these and not
        // by its displayed text. findData gives -1 when there is no match.
        const int at = drives->findData(QByteArray(usb.data(), qsizetype(usb.size())));
        QVERIFY(at >= 0);
        f.os.injectDrives({t.path("d")});
        drives->setCurrentIndex(at);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the signal is sent by hand to complete the pick.
        emit drives->activated(at);
        QCOMPARE(f.form.Dir_file.Path(), t.path("d/work"));
        QCOMPARE(f.form.Drive_file.Drive(), f.os.driveOf(t.path("d")));
        QCOMPARE(f.find<QLabel>("lblStatus")->text(),
                 QString::fromUtf8("Laufwerk nicht verfügbar !"));
        // The refused pick also refreshes the list, so the vanished drive cannot be picked again.
        QCOMPARE(drives->count(), 1);
    }

    // The list file the last run left the file panel at is too long to be read: clicked, it is
    // refused, and EXIT with the default answers (Ja to saving) keeps both the file and the
    // window, which a saved empty list would not.
    void aListFileThatWasNotReadIsNotEmptiedAtExit() {
        testing::TempTree t;
        t.mkdirs("lists");
        std::string bytes;
        // The loop includes kMaxEntries itself, so the file has one line more than the list can
        // hold: the smallest length that is refused.
        for (int i = 0; i <= EntryList::kMaxEntries; ++i)
            bytes += "/lib/" + std::to_string(i) + "\r\n";
        t.writeFile("lists/wegnetz.lst", bytes);
        Fixture f;
        const std::string lists = t.path("lists");
        const std::string drive = f.os.driveOf(lists);
        // Writes the settings as an earlier run would have left them, under application, section
        // and key name. Form_Load reads them, so this must come first.
        for (const auto& [key, value] : {std::pair{kKeyDir1, lists},
                                         {kKeyDrive1, drive},
                                         {kKeyDirFile, lists},
                                         {kKeyDriveFile, drive},
                                         {kKeyLblFile, lists + "/wegnetz.lst"}})
            f.settings.values[{kSettingsApplication, kSettingsSection, key.name}] = value;
        f.form.Form_Load();
        f.view.show();
        f.view.sync();

        f.view.dateisAction(DateisIndex::kOpen)->trigger();
        auto* files = f.find<QListWidget>("File_file");
        QCOMPARE(files->count(), 1);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(files->item(0)).center());
        QCOMPARE(f.find<QLabel>("lblStatus")->text(), QString("Datei zu lang"));
        // Refused as a whole: the lines that would have fitted are not kept either. The list is
        // empty while the file path still names a full file, which is the dangerous state for the
        // exit below.
        QCOMPARE(f.form.List1.ListCount(), 0);

        f.view.dateisAction(DateisIndex::kExit)->trigger();
        QVERIFY(f.view.isVisible());
        QCOMPARE(f.find<QLabel>("lblStatus")->text(), QString("nicht gespeichert"));
        // The whole content is compared, so a shortened or rewritten file would fail as well as an
        // emptied one.
        QCOMPARE(t.readFile("lists/wegnetz.lst"), bytes);
    }

    // Saving is long work in the table: the wait pointer shows while it runs, and a click made
    // meanwhile (here on "Einzelnen Eintrag hinzufügen") is dropped, not run afterwards.
    void longWorkShowsTheWaitPointerAndDropsTheInputMadeMeanwhile_data() {
        QTest::addColumn<QString>("how");
        // Three ways into the same save: the picture, the button in the file panel and the menu
        // item.
        QTest::newRow("save image") << "img_save";
        QTest::newRow("save here") << "cmd_hier";
        QTest::newRow("menu save") << "dateis_1";
    }
    void longWorkShowsTheWaitPointerAndDropsTheInputMadeMeanwhile() {
        QFETCH(QString, how);
        // The message comes up while the save handler is still running, which makes it the place
        // to look at the pointer and to queue a click. It notes the shape of the override cursor,
        // or -1 when none is set.
        struct Clicking : testing::FakeDialogs {
            QWidget* target = nullptr;
            QList<int> cursors;
            void message(const std::string& text, Icon icon) override {
                const QCursor* c = QApplication::overrideCursor();
                cursors << (c ? int(c->shape()) : -1);
                if (target) postClick(target);
                FakeDialogs::message(text, icon);
            }
        };
        testing::TempTree t;
        t.mkdirs("lists");
        // Built by hand in the order the Fixture uses, as the form needs this test's own dialogs.
        NativeSystem os;
        Clicking dialogs;
        testing::MemorySettings settings;
        Form1 form{os, dialogs, settings};
        Form1View view{form};
        view.show();
        auto* opener = view.findChild<QPushButton*>("cmd_einzel");
        auto* input = view.findChild<QLineEdit*>("txt_einzelpfad");
        QVERIFY(form.Dir_file.setPath(t.path("lists")));
        if (how != "cmd_hier") {
            // The save target comes from a first save here.
            QTest::mouseClick(view.findChild<QPushButton*>("cmd_saveplace"), Qt::LeftButton);
            // This first save brings up a message too; its cursor is cleared away so that the list
            // later holds the one from the save under test.
            QTest::mouseClick(view.findChild<QPushButton*>("cmd_hier"), Qt::LeftButton);
            dialogs.cursors.clear();
        } else {
            QTest::mouseClick(view.findChild<QPushButton*>("cmd_saveplace"), Qt::LeftButton);
        }
        // Set only now, so that the save made in preparation queues no click.
        dialogs.target = opener;
        if (how == "dateis_1")
            view.dateisAction(DateisIndex::kSave)->trigger();
        else if (how == "img_save")
            QTest::mouseClick(view.findChild<QLabel*>("img_save"), Qt::LeftButton);
        else
            QTest::mouseClick(view.findChild<QPushButton*>("cmd_hier"), Qt::LeftButton);
        // QTest::mouseClick and trigger() return after the handler has run, so the list is
        // complete: exactly one message, shown under the wait pointer.
        QCOMPARE(dialogs.cursors, QList<int>{int(Qt::WaitCursor)});
        // Delivers whatever is still in the queue. A click that had merely been put off would open
        // the input here.
        QCoreApplication::processEvents();
        QVERIFY(!input->isVisibleTo(&view));
        QVERIFY(!QApplication::overrideCursor());

        // The same click outside long work acts.
        postClick(opener);
        // Proves that the posted click does work, so that the input staying hidden above was due
        // to the dropping and not to a click that missed.
        QCoreApplication::processEvents();
        QVERIFY(input->isVisibleTo(&view));
    }

    // While a message box is open the window already shows what the handler did: the status
    // line, the file path, the panel closed.
    void theWindowIsUpToDateWhenAMessageComesUp() {
        // Reads the widgets, not the form, at the moment a dialog opens. Questions are recorded as
        // well as messages, so an unexpected one would add a second element and fail the
        // comparisons.
        struct Watching : testing::FakeDialogs {
            QWidget* view = nullptr;
            QStringList status, file;
            QList<bool> panel;
            void record() {
                status << view->findChild<QLabel*>("lblStatus")->text();
                file << view->findChild<QLabel*>("lbl_file")->text();
                panel << view->findChild<QWidget*>("Dateiauswahl")->isVisible();
            }
            void message(const std::string& text, Icon icon) override {
                record();
                FakeDialogs::message(text, icon);
            }
            bool askYesNo(const std::string& text) override {
                record();
                return FakeDialogs::askYesNo(text);
            }
        };
        testing::TempTree t;
        t.mkdirs("lists");
        NativeSystem os;
        Watching dialogs;
        testing::MemorySettings settings;
        Form1 form{os, dialogs, settings};
        Form1View view{form};
        // The dialogs have to exist before the form and the view, so the pointer is filled in
        // afterwards, before the first click can bring up a message.
        dialogs.view = &view;
        view.show();
        QVERIFY(form.Dir_file.setPath(t.path("lists")));
        QTest::mouseClick(view.findChild<QPushButton*>("cmd_saveplace"), Qt::LeftButton);
        // Makes sure the panel was open before the save; otherwise finding it closed at the
        // message would prove nothing.
        QVERIFY(view.findChild<QWidget*>("Dateiauswahl")->isVisible());
        QTest::mouseClick(view.findChild<QPushButton*>("cmd_hier"), Qt::LeftButton);
        QCOMPARE(dialogs.shown.size(), std::size_t{1});
        QCOMPARE(dialogs.status, QStringList{"file saved"});
        QCOMPARE(dialogs.file, QStringList{QString::fromStdString(t.path("lists/wegnetz.lst"))});
        QCOMPARE(dialogs.panel, QList<bool>{false});
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
