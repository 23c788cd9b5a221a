// Both windows as the Qt views build them from the layout table: every row becomes a widget of
// its name on its panel, at its place, with its caption, tooltip and start visibility, and the
// focus follows the tab indexes.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QtTest>
#include <algorithm>
#include <vector>

#include "core/forms/layout.h"
#include "core/os/native_system.h"
#include "qt/form1_view.h"
#include "qt/form2_view.h"
#include "support/fakes.h"

using namespace wegnetz;

namespace {

int pixels(int twips) { return (twips + 7) / 15; }

// What a row asks of its widget; an empty text where the row holds all it needs.
QString mismatch(const layout::Control& c, QWidget* client, QWidget* w) {
    if (!w) return "missing";
    const QString parent = c.parent ? QString(c.parent) : client->objectName();
    if (!w->parentWidget() || w->parentWidget()->objectName() != parent)
        return "on " + (w->parentWidget() ? w->parentWidget()->objectName() : "nothing");
    QRect want(pixels(c.left), pixels(c.top), pixels(c.width), pixels(c.height));
    // A line's widget covers the pixels of its ends.
    if (c.kind == layout::Kind::Line) want.adjust(0, 0, 1, 1);
    if (w->geometry() != want)
        return QString("at %1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
    // The status line and the file path show their whole text as a tooltip instead.
    if (*c.tooltip && w->toolTip() != QString::fromUtf8(c.tooltip))
        return "tooltip " + w->toolTip();
    QString text = QString::fromUtf8(c.caption);
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->text() != text)
        return "caption " + b->text();
    if (auto* l = qobject_cast<QLabel*>(w); l && c.kind == layout::Kind::Label && l->text() != text)
        return "caption " + l->text();
    if (w->isVisibleTo(w->parentWidget()) != c.visibleAtStart) return "visibility";
    return {};
}

}  // namespace

class LayoutWidgetsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setFont(applicationFont()); }

    void mainWindowHoldsEveryRow() {
        NativeSystem os;
        testing::FakeDialogs dialogs;
        testing::MemorySettings settings;
        Form1 form(os, dialogs, settings);
        Form1View view(form);
        QWidget* client = view.centralWidget();
        for (const layout::Control& c : layout::kForm1.controls) {
            const QString wrong = mismatch(c, client, view.findChild<QWidget*>(c.name));
            QVERIFY2(wrong.isEmpty(), qPrintable(QString(c.name) + ": " + wrong));
        }
    }

    void infoDialogHoldsEveryRow() {
        InfoDialog info;
        Form2View dialog(info.form);
        for (const layout::Control& c : layout::kForm2.controls) {
            const QString wrong = mismatch(c, &dialog, dialog.findChild<QWidget*>(c.name));
            QVERIFY2(wrong.isEmpty(), qPrintable(QString(c.name) + ": " + wrong));
        }
    }

    // Tab passes the controls that take the focus in the order of their tab indexes, and
    // nothing that only shows (labels, images, lines, panels).
    void focusFollowsTheTabIndexes() {
        NativeSystem os;
        testing::FakeDialogs dialogs;
        testing::MemorySettings settings;
        Form1 form(os, dialogs, settings);
        Form1View view(form);
        std::vector<const layout::Control*> rows;
        for (const layout::Control& c : layout::kForm1.controls) {
            QWidget* w = view.findChild<QWidget*>(c.name);
            QVERIFY(w);
            if (w->focusPolicy() & Qt::TabFocus) rows.push_back(&c);
        }
        std::sort(rows.begin(), rows.end(),
                  [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
        QStringList expected, chain;
        for (const auto* c : rows) expected << c->name;
        QVERIFY(!expected.contains("lblStatus") && !expected.contains("frame_start"));
        QWidget* w = view.findChild<QWidget*>(expected.front());
        for (int i = 0; i < expected.size(); ++i) {
            chain << w->objectName();
            do {
                w = w->nextInFocusChain();
            } while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty() ||
                     w->objectName().startsWith("qt_"));
        }
        QCOMPARE(chain, expected);
    }
};

QTEST_MAIN(LayoutWidgetsTest)
#include "layout_widgets_test.moc"
