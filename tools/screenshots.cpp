// Writes PNG pictures of the main window as a user sees it: alone, with both panels shown,
// and with the info dialog open. Run it under an X server (the script in scripts/ starts
// Xvfb); it grabs the whole screen as `import -window root` does.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPixmap>
#include <QScreen>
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
    return ok ? 0 : 1;
}
