#include "qt/form2_view.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

#include "core/forms/layout.h"
#include "core/os/shell.h"
#include "qt/control_widgets.h"
#include "qt/info_pictures.h"
#include "qt/layout_widgets.h"

namespace wegnetz {

namespace {

// What the shell would answer when nothing is registered for an address (SE_ERR_NOASSOC), and
// a value that reports success.
constexpr std::int32_t kNoAssociation = 31;
constexpr std::int32_t kOpened = 42;

// Where there is no Windows shell, the desktop opens the address; it knows only "open".
std::int32_t desktopShell(const std::string& path, std::int32_t windowStyle,
                          const std::string& operation) {
    if (const auto value = shellExecute(operation, path, windowStyle)) return *value;
    if (operation != "open") return kNoAssociation;
    const QUrl url(QString::fromStdString(path));
    return url.isValid() && QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
}

}  // namespace

// As on Windows: a title with the close box, no minimise or maximise button (left to Qt, a
// window gets both).
Form2View::Form2View(Form2& form, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      form_(form) {
    const layout::Window& window = layout::kForm2;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(window.name);
    setWindowTitle(QString::fromUtf8(window.caption));
    setWindowIcon(info_pictures::dialogIcon());
    setAutoFillBackground(true);
    QPalette background = palette();
    const layout::Colour& c = window.background;
    background.setColor(QPalette::Window, QColor(c.red, c.green, c.blue));
    setPalette(background);

    const LayoutWidgets controls(window, this);
    connect(controls.get<QPushButton>("Command1"), &QPushButton::clicked, this,
            [this] { form_.Command1_Click(); });
    connect(controls.get<ClickLabel>("Label5"), &ClickLabel::clicked, this,
            [this] { form_.Label5_Click(); });

    setMinimumWidth(kMinimumWidthPx);
    resize(px(window.clientWidth), px(window.clientHeight));
}

Form2View::~Form2View() = default;

void Form2View::closeEvent(QCloseEvent* event) {
    form_.Form_Unload();
    QWidget::closeEvent(event);
}

int Form2View::frameWidthPx() const { return frameGeometry().width() - geometry().width(); }

int Form2View::Width() const { return frameGeometry().width() * kTwipsPerPixel; }

void Form2View::setWidth(int twips) {
    const int client = std::max(0, px(twips) - frameWidthPx());
    // The minimum width set above keeps the dialog as wide as a window with a title bar stays.
    resize(client, height());
}

int Form2View::laidOutWidth() const {
    return (px(layout::kForm2.clientWidth) + frameWidthPx()) * kTwipsPerPixel;
}

// --- InfoDialog --------------------------------------------------------------------------------

InfoDialog::InfoDialog() : form(*this, desktopShell) {}

InfoDialog::~InfoDialog() {
    if (window_) delete window_.data();
}

Form2Window& InfoDialog::loadWindow() {
    window_ = new Form2View(form);
    // A native window knows its frame where the system can tell, so the width the animation
    // reads first holds the borders as well as the client area.
    window_->winId();
    return *window_;
}

void InfoDialog::activateWindow() {
    if (!window_) return;
    window_->raise();
    window_->activateWindow();
}

void InfoDialog::unloadWindow() {
    if (window_) window_->close();
}

}  // namespace wegnetz
