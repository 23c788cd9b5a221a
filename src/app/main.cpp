// The program: wires the real operating system, message boxes and settings store into the
// main window and runs the event loop until no window is left.
#include <QApplication>
#include <QFont>
#include <map>

#include "platform/native_system.h"
#include "platform/settings_store.h"
#include "ui/main_window/form1.h"
#include "ui/main_window/form1_view.h"
#include "ui/main_window/message_boxes_view.h"

namespace {

// Keeps the settings for this run only.
class TransientSettings : public wegnetz::SettingsStore {
public:
    std::string read(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& fallback) override {
        auto it = values_.find(app + "/" + section + "/" + key);
        return it == values_.end() ? fallback : it->second;
    }
    bool write(const std::string& app, const std::string& section, const std::string& key,
               const std::string& value) override {
        values_[app + "/" + section + "/" + key] = value;
        return true;
    }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("wegnetz.lst");
    QApplication::setApplicationDisplayName("wegnetz.lst");
    QApplication::setFont(wegnetz::applicationFont());

    wegnetz::NativeSystem os;
    wegnetz::MessageBoxes dialogs;
    TransientSettings settings;
    wegnetz::Form1 form(os, dialogs, settings);
    wegnetz::Form1View view(form);
    dialogs.setOwner(&view);

    form.Form_Load();
    view.sync();
    view.showAtFixedPlace();
    return app.exec();
}
