#include "qt/form2_view.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>

#include "core/os/shell.h"
#include "core/forms/about_texts.h"
#include "qt/info_pictures.h"
#include "qt/metrics.h"
#include "qt/pictures.h"

namespace wegnetz {

namespace {

// What the shell would answer when nothing is registered for an address (SE_ERR_NOASSOC), and
// a value that reports success.
constexpr std::int32_t kNoAssociation = 31;
constexpr std::int32_t kOpened = 42;

QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// Where there is no Windows shell, the desktop opens the address; it knows only "open".
std::int32_t systemShell(const std::string& path, std::int32_t windowStyle,
                         const std::string& operation) {
    if (const auto value = shellExecute(operation, path, windowStyle)) return *value;
    if (operation != "open") return kNoAssociation;
    const QUrl url(QString::fromStdString(path));
    return url.isValid() && QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
}

class OwnWidth : public Form2::WidthSource {
  public:
    explicit OwnWidth(Form2& form) : form_(form) {}
    int width() const override { return form_.Width(); }
    void setWidth(int twips) override { form_.setWidth(twips); }

  private:
    Form2& form_;
};

QLabel* label(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    l->setGeometry(place);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Transparent over the white dialog.
    l->setAutoFillBackground(false);
    return l;
}

}  // namespace

Form2::Form2(QWidget* parent)
    : QWidget(parent, Qt::Window), shell_(systemShell), pause_(sleepMilliseconds) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("Form2");
    setWindowTitle(about::kCaption);
    setWindowIcon(info_pictures::dialogIcon());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Label1 = label(this, "Label1", about::kTitle, twipsRect(240, 120, 2895, 495));
    QFont title = dialogFont(12);
    title.setBold(true);
    Label1->setFont(title);

    Label2 = label(this, "Label2", about::kSubtitle, twipsRect(240, 480, 2895, 495));
    Label2->setWordWrap(true);

    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(twipsRect(3000, 0, 1575, 1215));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(info_pictures::illustration());

    Label6 = label(this, "Label6", about::kDetailsLabel, twipsRect(240, 1200, 855, 255));

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setGeometry(twipsRect(180, 1440, 5055, 1335));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text box keeps lines apart by "\n"; the text's CR LF line ends are shown as such.
    Text1->setPlainText(QString::fromUtf8(about::kDetails).replace("\r\n", "\n"));

    Label3 = label(this, "Label3", about::kAuthor, twipsRect(3360, 2880, 1815, 255));
    Label4 = label(this, "Label4", about::kContact, twipsRect(3360, 3120, 1815, 255));

    Label5 = label(this, "Label5", about::kHomePage, twipsRect(840, 3420, 4395, 255));
    QFont link = dialogFont(8.25);
    link.setUnderline(true);
    Label5->setFont(link);
    QPalette blue = Label5->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label5->setPalette(blue);
    Label5->setCursor(pictures::exitPointer());
    Label5->installEventFilter(this);

    Command1 = new QPushButton("OK", this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(twipsRect(2280, 3720, 1335, 375));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    setMinimumWidth(kMinimumWidthPx);
    resize(px(kClientWidthTwips), px(kClientHeightTwips));
}

Form2::~Form2() = default;

void Form2::load() {
    // A native window knows its frame where the system can tell, so the target below holds
    // the borders as well as the client area.
    winId();
    OwnWidth own(*this);
    WidthSource& window = widthSource_ ? *widthSource_ : own;
    const int target = window.width();
    window.setWidth(0);
    show();
    int current = window.width();
    while (current < target) {
        window.setWidth(current + kStepTwips);
        repaint();
        pause_(kStepPauseMs);
        const int widened = window.width();
        // A window system that will not let the window grow any further would otherwise keep
        // the dialog, and the whole program, in this loop for ever.
        if (widened <= current) break;
        current = widened;
    }
}

bool Form2::ShellExec(std::string Path, std::int32_t WindowStyle, std::string Operation) {
    return shellSucceeded(shell_(Path, WindowStyle, Operation));
}

int Form2::frameWidthPx() const { return frameGeometry().width() - geometry().width(); }

int Form2::Width() const { return frameGeometry().width() * kTwipsPerPixel; }

void Form2::setWidth(int twips) {
    const int client = std::max(0, px(twips) - frameWidthPx());
    // The minimum width set above keeps the dialog as wide as a window with a title bar stays.
    resize(client, height());
}

int Form2::laidOutWidth() const {
    return (px(kClientWidthTwips) + frameWidthPx()) * kTwipsPerPixel;
}

void Form2::Command1_Click() { close(); }

void Form2::Label5_Click() {
    // The result is not shown: a link that cannot be opened leaves the dialog as it was.
    (void)ShellExec(about::kHomePage, kShowNormal, "open");
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            Label5->rect().contains(mouse->position().toPoint()))
            Label5_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace wegnetz
