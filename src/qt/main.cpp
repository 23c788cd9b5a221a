// The program: wires the real operating system, message boxes and settings store into the
// main window and runs the event loop until no window is left.
#include <QApplication>

#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "qt/application.h"
#include "qt/form1_view.h"
#include "qt/message_boxes.h"
#include "qt/qt_settings_store.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    wegnetz::setUpApplication();

    wegnetz::NativeSystem os;
    wegnetz::MessageBoxes dialogs;
    // The user's own store: the registry on Windows, an INI file in the configuration folder
    // elsewhere.
    wegnetz::QtSettingsStore settings;
    wegnetz::Form1 form(os, dialogs, settings);
    wegnetz::Form1View view(form);
    dialogs.setOwner(&view);

    form.Form_Load();
    view.sync();
    view.showAtFixedPlace();
    return app.exec();
}
