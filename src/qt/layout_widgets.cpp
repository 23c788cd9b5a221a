/*
 * Turns the rows of a window's layout table into live Qt widgets. For each row the constructor
 * asks the window's maker first, falls back to the common kinds, then applies the look that kinds
 * share: place, tooltip, colours, font, pointer, focus and visibility. Each finished widget is
 * filed by name, and both later rows and the window find it through that table. Once all rows are
 * made, stacking and focus order are settled. The Qt parents own the common widgets while this
 * object keeps plain pointers, so it must not be used after the client is gone.
 */
#include "qt/layout_widgets.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <vector>

#include "qt/control_widgets.h"
#include "qt/info_pictures.h"
#include "qt/metrics.h"
#include "qt/pictures.h"

namespace wegnetz {

namespace {

using layout::Control;
using layout::Kind;
using layout::takesFocus;

QColor colour(const layout::Colour& c) { return QColor(c.red, c.green, c.blue); }

QPixmap picture(layout::Picture p) {
    switch (p) {
        case layout::Picture::Save:
            return pictures::savePicture();
        case layout::Picture::Exit:
            return pictures::exitPicture();
        case layout::Picture::Warning:
            return pictures::warningPicture();
        case layout::Picture::Illustration:
            return info_pictures::illustration();
        case layout::Picture::WindowIcon:
        case layout::Picture::DialogIcon:
        case layout::Picture::None:
            // The two icon values yield no pixmap here, just as None does; the caller gets a null
            // pixmap.
            break;
    }
    return {};
}

// A row in the dialog face goes through dialogFont, which swaps in the platform's face and scales
// the size: off Windows, 12 points become 7 * 12 / 8 = 10.5. Other faces keep their own name and
// size.
QFont font(const layout::Font& f) {
    QFont font;
    if (QString::fromLatin1(f.face) == QLatin1String(layout::kDialogFontFace)) {
        font = dialogFont(f.points);
    } else {
        font = QFont(QString::fromLatin1(f.face));
        font.setPointSizeF(f.points);
    }
    font.setBold(f.bold);
    font.setUnderline(f.underline);
    return font;
}

Qt::Alignment alignment(layout::Align a) {
    switch (a) {
        case layout::Align::TopLeft:
            return Qt::AlignLeft | Qt::AlignTop;
        case layout::Align::Centre:
            return Qt::AlignCenter;
        case layout::Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The click test comes first, so a clickable label is never an eliding one, even if it is
// left-aligned on one line.
QLabel* makeLabel(const Control& c, QWidget* parent) {
    // A one-line text too long for its label ends in an ellipsis, or loses its middle where
    // it is a path, as the Windows program draws it.
    QLabel* l = c.clicks ? new ClickLabel(parent)
                : c.align == layout::Align::Left && !c.wraps
                    ? new ElidingLabel(c.path ? Qt::ElideMiddle : Qt::ElideRight, parent)
                    : new QLabel(parent);
    l->setText(QString::fromUtf8(c.caption));
    l->setAlignment(alignment(c.align));
    l->setWordWrap(c.wraps);
    // Labels are opaque unless the layout says otherwise.
    l->setAutoFillBackground(!c.transparent);
    if (c.bordered) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setLineWidth(1);
    }
    return l;
}

QLabel* makeImage(const Control& c, QWidget* parent) {
    QLabel* l = c.clicks ? new ClickLabel(parent) : new QLabel(parent);
    // A plain image ignores the row's alignment and keeps QLabel's default, left and vertically
    // centred.
    if (c.kind == Kind::PictureBox) l->setAlignment(alignment(c.align));
    l->setPixmap(picture(c.picture));
    l->setScaledContents(c.stretched);
    return l;
}

QWidget* makeCommon(const Control& c, QWidget* parent) {
    switch (c.kind) {
        case Kind::Button:
            return new WrapButton(QString::fromUtf8(c.caption), parent);
        case Kind::Label:
            return makeLabel(c, parent);
        case Kind::TextBox: {
            auto* edit = new QLineEdit(parent);
            edit->setText(QString::fromUtf8(c.caption));
            return edit;
        }
        case Kind::MultiLineTextBox: {
            auto* text = new QPlainTextEdit(parent);
            text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            // The text box keeps lines apart by "\n"; the text's CR LF line ends show as such.
            text->setPlainText(QString::fromUtf8(c.caption).replace("\r\n", "\n"));
            return text;
        }
        case Kind::Panel: {
            auto* frame = new QFrame(parent);
            // The panel's caption is not drawn; its lines draw its edge.
            frame->setFrameShape(QFrame::NoFrame);
            // Kept for screen readers, as the caption has no other use on a panel.
            frame->setAccessibleName(QString::fromUtf8(c.caption));
            return frame;
        }
        case Kind::Line:
            return new LineWidget(parent, px(c.line.x1), px(c.line.y1), px(c.line.x2),
                                  px(c.line.y2));
        case Kind::Image:
        case Kind::PictureBox:
            return makeImage(c, parent);
        // These kinds need the window's own data, so its maker has to supply them; the null
        // returned here ends the program in the constructor.
        case Kind::ListBox:
        case Kind::DirectoryList:
        case Kind::DriveList:
        case Kind::FileList:
            break;
    }
    return nullptr;
}

}  // namespace

LayoutWidgets::LayoutWidgets(const layout::Window& window, QWidget* client, const Maker& maker) {
    std::vector<std::pair<const Control*, QWidget*>> created;
    for (const Control& c : window.controls) {
        // A panel's row must come before the rows of its controls: the parent is looked up among
        // the widgets made so far, and a name not yet filed ends the program.
        QWidget* parent = c.parent ? get<QWidget>(c.parent) : client;
        QWidget* w = maker ? maker(c, parent) : nullptr;
        if (!w) w = makeCommon(c, parent);
        if (!w) missing(c.name);
        w->setObjectName(QString::fromLatin1(c.name));
        // A line's widget covers the bounding box of its ends, a pixel wide or high.
        if (c.kind != Kind::Line) w->setGeometry(px(c.left), px(c.top), px(c.width), px(c.height));
        if (*c.tooltip) w->setToolTip(QString::fromUtf8(c.tooltip));
        // This comes after the widget is made, so a background colour makes even a label marked
        // transparent opaque.
        if (c.background.given()) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, colour(c.background));
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        }
        if (c.foreground.given()) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::WindowText, colour(c.foreground));
            w->setPalette(pal);
        }
        if (c.font.given()) w->setFont(font(c.font));
        if (c.pointer == layout::Pointer::SaveHand) w->setCursor(pictures::savePointer());
        if (c.pointer == layout::Pointer::ExitHand) w->setCursor(pictures::exitPointer());
        if (!takesFocus(c.kind)) w->setFocusPolicy(Qt::NoFocus);
        // An explicit hide is needed, since a child is otherwise shown along with its parent.
        if (!c.visibleAtStart) w->hide();
        widgets_.insert(w->objectName(), w);
        // One list can serve panels and their contents alike, because raise() reorders a widget
        // only among its siblings.
        created.emplace_back(&c, w);
    }

    // Later siblings lie above earlier ones: raising them in reverse puts the first on top.
    for (auto it = created.rbegin(); it != created.rend(); ++it) it->second->raise();

    std::vector<std::pair<const Control*, QWidget*>> focus;
    std::copy_if(created.begin(), created.end(), std::back_inserter(focus),
                 [](const auto& entry) { return takesFocus(entry.first->kind); });
    // Rows without a place of their own in the focus order keep the order of the rows.
    std::stable_sort(focus.begin(), focus.end(), [](const auto& a, const auto& b) {
        // Rows with tab indexes 3, 1, 3 come out as the second, the first, the third.
        return a.first->tabIndex < b.first->tabIndex;
    });
    // The order is only recorded here, not set as Qt's tab order, and it includes controls hidden
    // at the start.
    for (const auto& entry : focus) focusChain_.push_back(entry.second);
}

// qFatal does not return, which keeps the noreturn promise and lets callers use the widget
// afterwards without a null check.
void LayoutWidgets::missing(const char* name) {
    qFatal("The layout has no widget %s of the kind the window needs", name);
}

}  // namespace wegnetz
