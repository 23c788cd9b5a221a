// Writes PNG pictures of the main window as a user sees it: alone, with the tooltip of a status
// text too long for its field, with long paths and the tooltip of an entry, with both panels
// shown,
// with the info dialog open, and during a long generation (on a slow stand-in for a network
// drive) with its progress dialog, then after "Abbrechen". Run it under an X server (the script in
// scripts/ starts Xvfb); it grabs the whole screen as `import -window root` does.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <map>

#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "core/storage/settings_store.h"
#include "qt/form1_view.h"
#include "qt/form2_view.h"
#include "qt/message_boxes.h"
#include "support/fakes.h"
#include "support/slow_lister.h"
#include "support/tree_lister.h"

namespace {

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool shoot(const QString& file) {
    settle();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const bool ok = screen.save(file, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.toUtf8().constData());
    return ok;
}

// A window of its own over a start folder whose listings come from memory, 20 ms each, one of
// them hanging as on a stalled share: shot while the progress dialog shows, then "Abbrechen".
bool shootLongGeneration(const QString& out) {
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QTemporaryDir folder;
    const std::string start = (folder.path() + "/Bibliothek Normteile").toStdString();
    QDir().mkpath(QString::fromStdString(start));

    auto tree = std::make_shared<wegnetz::testing::TreeLister>();
    std::string hang;
    char name[96];
    for (int a = 0; a < 40; ++a) {
        std::snprintf(name, sizeof name, "Baugruppe Größe %02d", a);
        const std::string la = start + "/" + name;
        tree->dirs[start].names.push_back(name);
        for (int b = 0; b < 12; ++b) {
            std::snprintf(name, sizeof name, "Normteile Übersicht %02d öffentlich", b);
            const std::string lb = la + "/" + name;
            tree->dirs[la].names.push_back(name);
            tree->dirs[lb].names = {"Variante 001", "Variante 002"};
            if (a == 31 && b == 7) hang = lb;
        }
    }
    auto slow = std::make_shared<wegnetz::testing::SlowLister>(tree, std::chrono::milliseconds(20));
    slow->hangAt(hang);

    wegnetz::NativeSystem os;
    wegnetz::MessageBoxes dialogs;
    wegnetz::testing::MemorySettings settings;
    wegnetz::Form1 form(os, dialogs, settings);
    wegnetz::Form1View view(form);
    form.Form_Load();
    form.setLister(slow);
    form.walkSettings.threads = 4;
    form.Dir1.setPath(start);
    form.lbl_suchstartpos = start;
    for (const char* e : {"/srv/cad/Normteile/Schrauben", "/srv/cad/Normteile/Muttern"})
        form.List1.AddItem(e);
    view.sync();
    view.showAtFixedPlace();
    settle();

    bool shot = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "walkProgress" && w->isVisible()) dialog = w;
        if (!dialog || clock.elapsed() < 1500) return;
        poll.stop();
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        shot = screen.save(out + "/walk_progress.png", "PNG");
        std::printf("%s %s\n", shot ? "wrote" : "FAILED",
                    (out + "/walk_progress.png").toUtf8().constData());
        if (auto* cancel = dialog->findChild<QPushButton*>("walkCancel")) cancel->click();
    });
    poll.start(50);
    form.Command1_Click();
    view.sync();
    const bool cancelled = shoot(out + "/walk_cancelled.png");
    slow->release();
    slow->waitUntilIdle();
    return shot && cancelled;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("wegnetz.lst");
    QApplication::setFont(wegnetz::applicationFont());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("shots");
    QDir().mkpath(out);

    wegnetz::NativeSystem os;
    wegnetz::MessageBoxes dialogs;
    wegnetz::testing::MemorySettings settings;
    wegnetz::Form1 form(os, dialogs, settings);
    wegnetz::Form1View view(form);
    form.Form_Load();
    view.sync();
    view.showAtFixedPlace();

    bool ok = shoot(out + "/main_window.png");

    // A status text too long for the narrow field, and the pointer resting on it: its tooltip
    // shows the whole text.
    form.lblStatus = "Laufwerk nicht verfügbar !";
    view.sync();
    if (auto* status = view.findChild<QWidget*>("lblStatus")) {
        // Qt shows tooltips in the active window only; without a window manager nobody else
        // makes it active.
        view.activateWindow();
        settle();
        const QPoint at = status->mapToGlobal(QPoint(10, status->height() / 2));
        QCursor::setPos(at - QPoint(2, 0));
        settle();
        QCursor::setPos(at);
        // Longer than the tooltip's wait.
        for (int i = 0; i < 3; ++i) settle();
    }
    ok = shoot(out + "/status_tooltip.png") && ok;
    QCursor::setPos(0, 0);
    form.lblStatus = "Status";
    view.sync();

    // Texts too long for their fields: the paths lose their middle, the pointer resting on an
    // entry shows it whole.
    {
        const std::string start = form.lbl_suchstartpos;
        const std::string file = form.lbl_file;
        form.lbl_suchstartpos =
            "/srv/konstruktion/bibliotheken/Normteile nach DIN und "
            "ISO/Verbindungselemente/Schrauben";
        form.lbl_file =
            "/srv/konstruktion/bibliotheken/Normteile nach DIN und ISO/listen/"
            "Abteilung Vorrichtungsbau/wegnetz.lst";
        form.List1.AddItem(
            "/srv/konstruktion/bibliotheken/Normteile nach DIN und ISO/"
            "Verbindungselemente/Schrauben/Zylinderschrauben mit Innensechskant/"
            "ISO 4762 Festigkeitsklasse 8.8");
        form.List1.AddItem("/srv/konstruktion/baugruppen");
        view.sync();
        if (auto* list = view.findChild<QListView*>("List1")) {
            const QRect row = list->visualRect(list->model()->index(0, 0));
            const QPoint at = list->viewport()->mapToGlobal(row.topLeft() + QPoint(40, 4));
            QCursor::setPos(at - QPoint(2, 0));
            settle();
            QCursor::setPos(at);
            for (int i = 0; i < 3; ++i) settle();
        }
        ok = shoot(out + "/long_texts.png") && ok;
        QCursor::setPos(0, 0);
        form.List1.Clear();
        form.lbl_suchstartpos = start;
        form.lbl_file = file;
        view.sync();
    }

    form.Command1_Click();
    form.cmd_startpos_Click();
    form.dateis_Click(wegnetz::DateisIndex::kOpen);
    view.sync();
    ok = shoot(out + "/main_window_panels.png") && ok;

    form.lbl_X_Click();
    form.lbl_exitstart_Click();
    form.cmd_einzel_Click();
    form.cmd_saveplace_Click();
    view.sync();
    ok = shoot(out + "/main_window_save_mode.png") && ok;

    form.info_Click(0);
    view.sync();
    ok = shoot(out + "/info_dialog.png") && ok;

    ok = shootLongGeneration(out) && ok;
    return ok ? 0 : 1;
}
