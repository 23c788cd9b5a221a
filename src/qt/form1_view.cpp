/*
 * Builds the main window from the layout table, wires its controls and menus to the form through
 * the binding tables, and copies the form's state back into the widgets. Clicks, list selections
 * and menu choices go through run(), which calls the form's handler, then sync(), then settles
 * scrolling and focus. Drive and directory changes need only sync(), and typed text goes straight
 * into the form. While sync() writes to the widgets, syncing_ is set, so that an entry selection
 * signalled meanwhile is not taken for the user's. Controls must exist before events are
 * connected, because connections look them up by name.
 */
#include "qt/form1_view.h"

#include <functional>  // std::invoke: GCC 12 with AddressSanitizer reports a stack read
                       // that is none in a ".*" call inside the handlers' lambdas

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>

#include "core/forms/form1_bindings.h"
#include "qt/control_widgets.h"
#include "qt/form2_view.h"
#include "qt/layout_widgets.h"
#include "qt/pictures.h"
#include "qt/walk_progress.h"

namespace wegnetz {

Form1View::Form1View(Form1& form, QWidget* parent) : QMainWindow(parent), form_(form) {
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8(layout::kForm1.caption));
    setWindowIcon(pictures::windowIcon());
    client_ = new QWidget(this);
    client_->setObjectName("client");
    client_->setFixedSize(px(layout::kForm1.clientWidth), px(layout::kForm1.clientHeight));
    setCentralWidget(client_);
    buildControls(client_);
    connectEvents();
    buildMenus();
    // Registered only once the controls exist, because a call to showState() runs sync(), which
    // reads controls_.
    form_.setHost(this);
    // Taken after buildMenus(), so that the size hint includes the menu bar above the fixed client
    // area.
    setFixedSize(sizeHint());
    sync();
    // The entry list has the focus at the start.
    if (!entryLists_.empty()) entryLists_.front().view->setFocus();
}

// The form is held by reference and must outlive the view; clearing the host keeps it from calling
// a window that is gone.
Form1View::~Form1View() { form_.setHost(nullptr); }

void Form1View::buildControls(QWidget* client) {
    using namespace form1_bindings;
    // The lists show the form's own models; every other kind the layout builds alone.
    auto lists = [this](const layout::Control& c, QWidget* parent) -> QWidget* {
        switch (c.kind) {
            case layout::Kind::ListBox:
                if (EntryList* model = modelOf(form_, kEntryLists, c.name)) {
                    auto* list = new EntryListView(parent);
                    list->setUniformItemSizes(true);
                    if (c.path) list->setTextElideMode(Qt::ElideMiddle);
                    list->setSelectionMode(QAbstractItemView::SingleSelection);
                    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
                    // The row model is a child of its view and goes with it, while the EntryList
                    // behind both belongs to the form.
                    auto* rows = new EntryListModel(*model, list);
                    list->setModel(rows);
                    entryLists_.push_back({c.name, list, rows, model});
                    return list;
                }
                break;
            case layout::Kind::DirectoryList:
                if (DirectoryList* model = modelOf(form_, kDirectoryLists, c.name))
                    return new DirectoryListView(*model, parent);
                break;
            case layout::Kind::DriveList:
                if (DriveList* model = modelOf(form_, kDriveLists, c.name))
                    return new DriveListView(*model, parent);
                break;
            case layout::Kind::FileList:
                if (FileList* model = modelOf(form_, kFileLists, c.name))
                    return new FileListView(*model, parent);
                break;
            default:
                break;
        }
        return nullptr;
    };
    // Building the layout calls the lambda above, which also fills entryLists_; connectEvents(),
    // entryCount() and sync() rely on that vector.
    controls_.emplace(layout::kForm1, client, lists);

    const QList<QWidget*> chain = controls_->focusChain();
    // Links neighbours in pairs: a chain A, B, C gives A to B, then B to C. An empty or
    // one-element chain links nothing.
    for (int i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void Form1View::connectEvents() {
    using namespace form1_bindings;
    for (const Click& c : kClicks) {
        // Capturing c by reference is fine because it refers into the binding table, not to a loop
        // copy.
        auto act = [this, &c] { clicked(c); };
        QWidget* w = controls_->get<QWidget>(c.control);
        if (auto* button = qobject_cast<QPushButton*>(w))
            connect(button, &QPushButton::clicked, this, act);
        else
            connect(controls_->get<ClickLabel>(c.control), &ClickLabel::clicked, this, act);
    }
    // By the time picked or opened arrives, the model has already changed, so no form handler is
    // called here; sync() brings the other lists and texts into line.
    for (const auto& l : kDriveLists)
        connect(controls_->get<DriveListView>(l.control), &DriveListView::picked, this,
                [this] { sync(); });
    for (const auto& l : kDirectoryLists)
        connect(controls_->get<DirectoryListView>(l.control), &DirectoryListView::opened, this,
                [this] { sync(); });
    for (const EntryListBinding& e : entryLists_) {
        const Selection* s = form1_bindings::find(kSelections, e.control);
        if (!s) continue;
        connect(e.view, &EntryListView::selectedByUser, this,
                [this, s, model = e.model](const QModelIndex& index) {
                    // A selection signalled while sync() sets the current row comes from the form
                    // itself and must not run the handler again.
                    if (syncing_ || !index.isValid()) return;
                    run(
                        [this, s, model, index] {
                            // The row goes into the model before the handler runs, so the handler
                            // finds the new choice there. Rows count from 0, so a full list of
                            // 32,767 entries ends at row 32,766 and fits the 16-bit index.
                            model->setListIndex(static_cast<std::int16_t>(index.row()));
                            std::invoke(s->handler, form_);
                        },
                        s->longWork, s->control);
                });
    }
    for (const auto& l : kFileLists) {
        // The file list puts the clicked row into its model itself.
        const Selection* s = form1_bindings::find(kSelections, l.control);
        if (!s) continue;
        connect(controls_->get<FileListView>(l.control), &FileListView::fileClicked, this,
                [this, s] {
                    run([this, s] { std::invoke(s->handler, form_); }, s->longWork, s->control);
                });
    }
    for (const Text& t : kTexts) {
        auto* edit = qobject_cast<QLineEdit*>(controls_->get<QWidget>(t.control));
        if (!edit || !t.typed) continue;
        // textEdited fires for the user's typing but not for setText(), so the texts sync() writes
        // do not come back into the form. No handler runs and nothing else is refreshed.
        connect(edit, &QLineEdit::textEdited, this,
                [this, &t](const QString& typed) { form_.*t.typed = us(typed); });
    }
    connectSingleEntry();
}

// Enter takes the same path as a click on the control e.ok, including its wait pointer and focus
// rule. That control must have a row in kClicks, since the result of find() is used directly.
void Form1View::connectSingleEntry() {
    const form1_bindings::SingleEntry& e = form1_bindings::kSingleEntry;
    // Enter in the input is "ok.".
    connect(controls_->get<QLineEdit>(e.input), &QLineEdit::returnPressed, this,
            [this, &e] { clicked(*form1_bindings::find(form1_bindings::kClicks, e.ok)); });
}

void Form1View::clicked(const form1_bindings::Click& c) {
    run([this, &c] { std::invoke(c.handler, form_); }, c.longWork, c.control);
}

// Must run after sync(), which applies the visibility that the hidden test reads.
// isVisibleTo(this) asks about the widget's own hiding within the window, so the answer holds even
// while the window itself is not shown. Where the table names no target, the focus stays where Qt
// left it.
void Form1View::placeFocus(const char* after, QWidget* before) {
    using namespace form1_bindings;
    // Hiding the focused widget hands Qt's focus to the next one in the chain; the binding
    // table decides instead, as it does for the Windows program.
    const bool hidden = before && isAncestorOf(before) && !before->isVisibleTo(this);
    const char* to = focusAfter(form_, after, hidden);
    if (!to) return;
    auto* target = controls_->get<QWidget>(to);
    target->setFocus(Qt::OtherFocusReason);
    // With the old text selected, the next typing replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->selectAll();
}

// run() compares this sum before and after a handler: 12 and then 13 means that an entry was
// added.
int Form1View::entryCount() const {
    int count = 0;
    for (const EntryListBinding& l : entryLists_) count += l.model->ListCount();
    return count;
}

void Form1View::buildMenus() {
    QMenuBar* bar = menuBar();
    // The menu bar belongs to the window, as the layout shows it, not to a desktop's global menu.
    bar->setNativeMenuBar(false);
    for (const layout::Menu& m : layout::kForm1.menus) {
        const QString items = QString::fromLatin1(m.items ? m.items : "");
        if (items.isEmpty()) {
            // "INFO" is an item of the menu bar itself: choosing it acts at once, with no item
            // list.
            info_ = bar->addAction(QString::fromUtf8(m.caption));
            info_->setObjectName(QString("%1_0").arg(m.name));
            connectMenuItem(info_, m.name, 0);
            continue;
        }
        QMenu* menu = bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString("%1_0").arg(m.name));
        menuItems_.push_back({m.items, {}});
        // This reference stays valid through the inner loop because menuItems_ grows only once per
        // menu, before the reference is taken.
        std::vector<QAction*>& actions = menuItems_.back().actions;
        for (std::size_t i = 0; i < m.itemCaptions.size(); ++i) {
            QAction* action = menu->addAction(QString::fromUtf8(m.itemCaptions[i]));
            // The name joins array and position: the second item of "dateis" becomes "dateis_1".
            // The same position is passed to the handler as its index.
            action->setObjectName(QString("%1_%2").arg(items).arg(i));
            connectMenuItem(action, m.items, static_cast<std::int16_t>(i));
            actions.push_back(action);
        }
    }
}

QAction* Form1View::menuItem(std::string_view array, int index) const {
    for (const MenuItems& m : menuItems_)
        if (array == m.array)
            return index >= 0 && static_cast<std::size_t>(index) < m.actions.size()
                       ? m.actions[static_cast<std::size_t>(index)]
                       : nullptr;
    return nullptr;
}

void Form1View::connectMenuItem(QAction* action, const char* array, std::int16_t index) {
    const form1_bindings::Menu* m = form1_bindings::findMenu(array);
    // An item without a binding stays in the menu, but choosing it does nothing.
    if (!m) return;
    const bool longWork = form1_bindings::isLongWork(array, index);
    connect(action, &QAction::triggered, this, [this, m, index, longWork] {
        // No control name is passed, so a menu choice neither scrolls a list nor moves the focus.
        run([this, m, index] { std::invoke(m->handler, form_, index); }, longWork);
    });
}

template <typename F>
void Form1View::run(F&& handler, bool longWork, const char* after) {
    using namespace form1_bindings;
    // A QPointer turns null if the handler destroys the widget, so placeFocus() never receives a
    // dangling pointer.
    QPointer<QWidget> before = focusWidget();
    const int entriesBefore = entryCount();
    // Qt stacks override cursors, so this call needs its matching restore at the end; until then
    // the wait pointer also covers the refresh.
    if (longWork) QApplication::setOverrideCursor(Qt::WaitCursor);
    handler();
    // No other handler runs during long work: the clicks and keys made meanwhile are dropped,
    // not replayed afterwards on a state the user did not see when making them.
    if (longWork) dropQueuedInput();
    sync();
    if (after) {
        // Scrolling needs the rows already refreshed by sync(), or the new last row would have no
        // valid index. With 13 entries the list scrolls to row 12.
        if (entryCount() > entriesBefore)
            for (const ShowAppended& a : kShowAppended)
                for (const EntryListBinding& l : entryLists_)
                    if (std::string_view(a.after) == after && std::string_view(a.list) == l.control)
                        l.view->scrollTo(l.rows->index(l.model->ListCount() - 1));
        placeFocus(after, before);
    }
    if (longWork) QApplication::restoreOverrideCursor();
}

void Form1View::sync() {
    using namespace form1_bindings;
    syncing_ = true;
    for (const Text& t : kTexts) {
        const QString text = qs(t.text(form_));
        QWidget* w = controls_->get<QWidget>(t.control);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text() != text) label->setText(text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Setting an unchanged text would still move the cursor to the end and drop the
            // selection, so the texts are compared first.
            if (edit->text() != text) edit->setText(text);
        }
    }
    for (const Tooltip& t : kTooltips) {
        auto* label = controls_->get<QLabel>(t.control);
        auto* eliding = qobject_cast<ElidingLabel*>(label);
        // Measured after the texts are set, since the answer depends on them. An ElidingLabel
        // decides for itself; for a plain label, a 210-pixel text in a 200-pixel content area
        // counts as cut.
        const bool cut = eliding ? eliding->cut()
                                 : label->fontMetrics().horizontalAdvance(label->text()) >
                                       label->contentsRect().width();
        label->setToolTip(!t.onlyWhenCut || cut ? label->text() : QString());
    }
    for (const Visibility& v : kVisibility)
        controls_->get<QWidget>(v.control)->setVisible(v.visible(form_));

    for (const auto& l : kDirectoryLists) controls_->get<DirectoryListView>(l.control)->sync();
    for (const auto& l : kDriveLists) controls_->get<DriveListView>(l.control)->sync();
    for (const auto& l : kFileLists) controls_->get<FileListView>(l.control)->sync();
    for (const EntryListBinding& l : entryLists_) {
        // The rows are refreshed before the selection, so that index() can find an entry the
        // handler has just added. A negative ListIndex means that nothing is chosen.
        l.rows->sync();
        const int index = l.model->ListIndex();
        if (index < 0) {
            l.view->selectionModel()->clearSelection();
        } else if (l.view->currentIndex().row() != index) {
            l.view->setCurrentIndex(l.rows->index(index));
        }
    }
    syncing_ = false;
}

void Form1View::showAtFixedPlace() {
    // The client area (below the caption and the menu bar) opens at a fixed place on the screen.
    const int menuHeight = menuBar()->sizeHint().height();
    move(px(layout::kForm1.screenLeft), px(layout::kForm1.screenTop) - menuHeight);
    show();
    // With a window manager, move() places the frame; correct it once the frame is known.
    const QPoint clientOnScreen = client_->mapToGlobal(QPoint(0, 0));
    const QPoint wanted(px(layout::kForm1.screenLeft), px(layout::kForm1.screenTop));
    // Suppose the client should start at 100 and the menu is 20 high: the window moves to 80. A
    // 30-pixel title bar then puts the client at 130, so the correction of -30 moves the frame to
    // 50, and 50 + 30 + 20 is 100.
    if (clientOnScreen != wanted) move(pos() + (wanted - clientOnScreen));
}

void Form1View::showInfoDialog() { infoDialog_.form.Show(); }

void Form1View::unloadInfoDialog() { infoDialog_.form.Unload(); }

// close() leads to closeEvent(), so Form_Unload() can still keep the window open.
void Form1View::unloadMainWindow() { close(); }

// Called during sync(), a nested pass would clear syncing_ before the outer one had finished, so
// such a call is skipped.
void Form1View::showState() {
    // A handler is still running; its message box comes up over the window as it is now.
    if (!syncing_) sync();
}

void Form1View::runWalk(ListWalk& walk) { runWalkInWindow(walk, this); }

void Form1View::closeEvent(QCloseEvent* event) {
    if (!form_.Form_Unload()) {
        // The list could not be saved: the window stays so that nothing is lost.
        event->ignore();
        // Closing does not go through run(), so whatever the failed unload changed in the form has
        // to be shown from here.
        sync();
        return;
    }
    event->accept();
}

}  // namespace wegnetz
