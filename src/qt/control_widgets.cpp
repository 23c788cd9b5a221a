/*
 * Draws the window's small controls with Qt and mirrors plain C++ list models in list and combo
 * widgets. The folder, drive and file views hold a reference to their model, which must outlive
 * them: a user's pick goes into the model first, then a signal tells the listeners. In the other
 * direction nothing is automatic: a change in a model shows once sync() has run, which compares
 * with what is shown and rebuilds only on a difference. The entry list splits this work between a
 * view that reports selections and a Qt model that serves its rows straight from the list.
 */
#include "qt/control_widgets.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include "core/os/utf8.h"
#include "qt/pictures.h"

namespace wegnetz {

// --- texts ---------------------------------------------------------------------------------------

QString qs(const std::string& s) {
    QString out;
    // The byte count is an upper bound: a character of up to three bytes takes one UTF-16 unit,
    // one of four bytes takes two.
    out.reserve(static_cast<qsizetype>(s.size()));
    for (std::size_t i = 0; i < s.size();) {
        char32_t code = 0;
        // A byte that starts no UTF-8 character (a Latin-1 name from an old share) is shown as
        // the Latin-1 letter it would be, as the name order reads it.
        if (!decodeUtf8(s, i, code)) code = static_cast<unsigned char>(s[i++]);
        if (code < 0x10000) {
            out.append(QChar(static_cast<char16_t>(code)));
        } else {
            // Beyond U+FFFF a character takes a surrogate pair: U+1F600 becomes D83D followed by
            // DE00.
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        }
    }
    return out;
}

// --- WrapButton ----------------------------------------------------------------------------------

WrapButton::WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void WrapButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    // The style gets the option without its text and so draws only the button itself; the caption
    // is then drawn over it by hand, because the style would not wrap it at word boundaries.
    opt.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    r.adjust(1, 0, -1, 0);
    // The caption moves with the pressed button, one pixel right and down.
    if (opt.state & QStyle::State_Sunken) r.translate(1, 1);
    p.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::PlaceholderText));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, caption);
}

// --- ClickLabel ----------------------------------------------------------------------------------

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the label that took the press even when the pointer has left it, so
    // dragging off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// --- ElidingLabel --------------------------------------------------------------------------------

bool ElidingLabel::cut() const {
    // Uses the same width as shownText(), so the text counts as cut exactly when it is wider than
    // the room it would be elided to.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

QString ElidingLabel::shownText() const {
    return fontMetrics().elidedText(text(), mode_, contentsRect().width() - 2 * margin());
}

void ElidingLabel::paintEvent(QPaintEvent* event) {
    if (!cut()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The base class is not called on this path, so the label's frame has to be drawn here.
    drawFrame(&painter);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, r, static_cast<int>(alignment()) | Qt::TextSingleLine,
                          palette(), isEnabled(), shownText(), foregroundRole());
}

// --- LineWidget ----------------------------------------------------------------------------------

LineWidget::LineWidget(QWidget* parent, int x1, int y1, int x2, int y2) : QWidget(parent) {
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    // Both end points belong to the line, hence the + 1: from (30,5) to (10,20) the widget sits at
    // (10,5), measures 21 by 16 and draws from (20,0) to (0,15). A vertical line still gets a
    // width of 1.
    setGeometry(left, top, std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    from_ = QPoint(x1 - left, y1 - top);
    to_ = QPoint(x2 - left, y2 - top);
    // The widget covers the whole rectangle around its line; clicks there must reach what lies
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.drawLine(from_, to_);
}

// --- DirectoryListView ---------------------------------------------------------------------------

namespace {
// The full path is kept beside each row's label, since the label is indented and shortened and no
// longer tells which folder it means.
constexpr int kPathRole = Qt::UserRole + 1;
}

DirectoryListView::DirectoryListView(DirectoryList& model, QWidget* parent)
    : QListWidget(parent), model_(model) {
    setUniformItemSizes(true);
    setIconSize(QSize(14, 12));
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Copied out before sync(), whose clear() deletes the item.
        const std::string path = textOf(item->data(kPathRole));
        if (model_.setPath(path)) {
            sync();
            emit opened();
            return;
        }
        // The folder has gone since it was listed (removed on a share, say): the directory
        // shown is read again, so that it disappears instead of refusing to open in silence.
        model_.setPath(model_.Path());
        sync();
    });
}

void DirectoryListView::sync() {
    // Leaving the rows alone when path and folder count are unchanged keeps the user's selection
    // and scroll position.
    if (shownPath_ == model_.Path() && shownCount_ == model_.subdirectories().size()) return;
    shownPath_ = model_.Path();
    shownCount_ = model_.subdirectories().size();
    clear();
    // The ancestors come first, each two blanks deeper than the one before, and the subfolders
    // share the next depth: after two ancestors at 0 and 2 blanks, every subfolder gets 4.
    const auto chain = model_.Ancestors();
    qsizetype depth = 0;
    QListWidgetItem* current = nullptr;
    auto nameOf = [](const std::string& path) {
        const auto cut = path.find_last_of("/\\");
        // A path that ends in a separator has no last part to show and stays whole: "C:\" is kept,
        // "C:\temp" becomes "temp".
        if (cut == std::string::npos || cut + 1 == path.size()) return qs(path);
        return qs(path.substr(cut + 1));
    };
    for (const auto& p : chain) {
        auto* item =
            new QListWidgetItem(pictures::folderIcon(true), QString(depth * 2, ' ') + nameOf(p));
        item->setData(kPathRole, bytesOf(p));
        addItem(item);
        current = item;
        ++depth;
    }
    for (const auto& s : model_.subdirectories()) {
        auto* item =
            new QListWidgetItem(pictures::folderIcon(false), QString(depth * 2, ' ') + nameOf(s));
        item->setData(kPathRole, bytesOf(s));
        addItem(item);
    }
    if (current) setCurrentItem(current);
}

// --- DriveListView -------------------------------------------------------------------------------

QString driveCaption(const std::string& driveText) {
    if (driveText == "/.") return "/";
    // "/mnt/usb/." is shown as "/mnt/usb"; "/." alone was handled above, as stripping it would
    // leave nothing.
    if (driveText.size() > 2 && driveText.compare(driveText.size() - 2, 2, "/.") == 0)
        return qs(driveText.substr(0, driveText.size() - 2));
    return qs(driveText);
}

DriveListView::DriveListView(DriveList& model, QWidget* parent) : QComboBox(parent), model_(model) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (syncing_) return;
        // An entry shown a while ago may name a drive that has gone since: picked, it is
        // reported unavailable by the drive change rather than silently mistaken for another.
        model_.pick(textOf(itemData(index)));
        emit picked();
    });
}

void DriveListView::sync() {
    // Keeps the handler above from taking a refill for a pick by the user.
    syncing_ = true;
    const auto drives = model_.Drives();
    bool same = count() == static_cast<int>(drives.size());
    for (int i = 0; same && i < count(); ++i)
        same = textOf(itemData(i)) == drives[static_cast<std::size_t>(i)];
    if (!same) {
        clear();
        for (const auto& d : drives) addItem(pictures::driveIcon(), driveCaption(d), bytesOf(d));
    }
    // Looked up by the stored drive text, as the caption may be shortened. A drive that is not
    // listed leaves the box's choice as it is.
    const int at = findData(bytesOf(model_.Drive()));
    if (at >= 0) setCurrentIndex(at);
    syncing_ = false;
}

// --- FileListView --------------------------------------------------------------------------------

FileListView::FileListView(FileList& model, QWidget* parent) : QListWidget(parent), model_(model) {
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Rows are added in the order of Files(), so the row number is also the model's index.
        model_.select(row(item));
        emit fileClicked();
    });
}

void FileListView::sync() {
    QStringList names;
    for (const auto& f : model_.Files()) names << qs(f);
    QStringList shown;
    for (int i = 0; i < count(); ++i) shown << item(i)->text();
    // Refilling would drop the selection, so it happens only when the names or their order differ.
    if (names != shown) {
        clear();
        addItems(names);
    }
    setEnabled(model_.Enabled);
}

// --- EntryListView -------------------------------------------------------------------------------

EntryListView::EntryListView(QWidget* parent) : QListView(parent) {
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit selectedByUser(index);
    });
}

void EntryListView::keyPressEvent(QKeyEvent* event) {
    // A key that does not move the current row, such as Up on the first, reports nothing. The
    // persistent index follows its row if the model changes while the key is handled.
    const QPersistentModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    const QModelIndex now = currentIndex();
    if (now.isValid() && now != before) emit selectedByUser(now);
}

bool EntryListView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    // The row draws its text inside a small margin on either side.
    const int room = visualRect(index).width() -
                     2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) - 2;
    // A tip appears only for text too wide for its row; over empty space the text is empty and a
    // tip still open is hidden.
    if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) > room)
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

void EntryListView::focusInEvent(QFocusEvent* event) {
    // With nothing selected, the base class makes the first row current on focus; a classic
    // list box selects nothing until a key is pressed, and then the first entry.
    const bool selected = selectionModel() && selectionModel()->hasSelection();
    QListView::focusInEvent(event);
    // The selection was looked up before the base call, so a row made current by that call alone
    // is undone, while a real selection keeps its current row.
    if (!selected && selectionModel()) selectionModel()->clearCurrentIndex();
}

// --- EntryListModel ------------------------------------------------------------------------------

EntryListModel::EntryListModel(const EntryList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {}

int EntryListModel::rowCount(const QModelIndex& parent) const {
    // Gives the count of the last sync(), not the live size: Qt's views must not see the number of
    // rows change outside a reset.
    return parent.isValid() ? 0 : rows_;
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    // The list may have shrunk since the last sync(), so a row past its present end reads as
    // empty.
    if (role != Qt::DisplayRole || !index.isValid() ||
        index.row() >= static_cast<int>(list_.items().size()))
        return {};
    return qs(list_.items()[static_cast<std::size_t>(index.row())]);
}

bool EntryListModel::sync() {
    if (revision_ == list_.revision()) return false;
    beginResetModel();
    revision_ = list_.revision();
    // Changed between the begin and end of the reset, so that the views ask again for everything.
    // A reset also clears their selection; the result true tells the caller that one took place.
    rows_ = static_cast<int>(list_.items().size());
    endResetModel();
    return true;
}

}  // namespace wegnetz
