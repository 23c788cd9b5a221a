// Builds a window's widgets from its rows in the layout table: every control at its place,
// with its caption, look, tooltip and start visibility, panels holding their own controls.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/forms/layout.h"

namespace wegnetz {

class LayoutWidgets {
  public:
    // Makes the widget of a control whose kind needs the window's own data (a list over a
    // model of the form); nullptr leaves the control to the common kinds.
    using Maker = std::function<QWidget*(const layout::Control& control, QWidget* parent)>;

    // Creates the window's controls on `client` in the order of the rows, so that an earlier
    // control lies above a later one where they overlap.
    LayoutWidgets(const layout::Window& window, QWidget* client, const Maker& maker = {});

    // The widget of a control; the program cannot run without it, so a name that is not in the
    // layout, or a widget of another kind, ends it at once.
    template <typename W>
    W* get(const char* name) const {
        auto* w = qobject_cast<W*>(widgets_.value(QString::fromLatin1(name)));
        if (!w) missing(name);
        return w;
    }

    // The controls that take the keyboard focus, in the layout's focus order.
    QList<QWidget*> focusChain() const { return focusChain_; }

  private:
    [[noreturn]] static void missing(const char* name);

    QHash<QString, QWidget*> widgets_;
    QList<QWidget*> focusChain_;
};

}  // namespace wegnetz
