// Form2: loading and unloading, the animation and the link.
#include "core/forms/form2.h"

#include "core/forms/about_texts.h"
#include "core/os/shell.h"

namespace wegnetz {

namespace {

// What the shell answers when nothing is registered for an address (SE_ERR_NOASSOC).
constexpr std::int32_t kNoAssociation = 31;

std::int32_t systemShell(const std::string& path, std::int32_t windowStyle,
                         const std::string& operation) {
    return shellExecute(operation, path, windowStyle).value_or(kNoAssociation);
}

}  // namespace

Form2::Form2(Form2Host& host, Shell shell, Pause pause) : host_(host) {
    setShell(std::move(shell));
    setPause(std::move(pause));
}

void Form2::setShell(Shell shell) { shell_ = shell ? std::move(shell) : Shell(systemShell); }

void Form2::setPause(Pause pause) { pause_ = pause ? std::move(pause) : Pause(sleepMilliseconds); }

void Form2::Show() {
    if (window_) {
        host_.activateWindow();
        return;
    }
    window_ = &host_.loadWindow();
    Form_Load();
}

void Form2::Unload() {
    if (!window_) return;
    window_ = nullptr;
    host_.unloadWindow();
}

void Form2::Form_Load() {
    Form2Window& window = *window_;
    const int target = window.Width();
    window.setWidth(0);
    window.Show();
    // The step is added to the width read back, which the window system rounds to its pixels.
    int current = window.Width();
    while (current < target) {
        window.setWidth(current + kStepTwips);
        window.Refresh();
        pause_(kStepPauseMs);
        const int widened = window.Width();
        // A window system that will not let the window grow any further would otherwise keep
        // the dialog, and the whole program, in this loop for ever.
        if (widened <= current) break;
        current = widened;
    }
}

void Form2::Command1_Click() { Unload(); }

void Form2::Label5_Click() {
    // The result is not shown: a link that cannot be opened leaves the dialog as it was.
    (void)ShellExec(about::kHomePage, kShowNormal, "open");
}

bool Form2::ShellExec(const std::string& Path, std::int32_t WindowStyle,
                      const std::string& Operation) {
    return shellSucceeded(shell_(Path, WindowStyle, Operation));
}

}  // namespace wegnetz
