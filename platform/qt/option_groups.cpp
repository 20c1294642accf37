// Option groups: one Tab stop per group, held by its selected option (see runtime_internal.h).
//
// An option group takes one Tab stop, and its selected option holds it (the first in tab order
// while none is selected), as on every desktop: Tab enters the group at the selection and
// leaves it from any option; the arrows move within it, selecting as they go. Qt on its own
// gives the stop to whichever option had the focus last, which differs once an option took
// the focus without being selected (pressed with the mouse and let go outside it).
#include <QApplication>
#include <QRadioButton>

#include "platform/qt/form_view.h"

namespace Forms::QtRendering {

void GiveGroupTabStop(QWidget* container) {
    const QList<QRadioButton*> options =
        container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    if (options.isEmpty()) {
        return;
    }
    QRadioButton* stop = nullptr;
    for (QRadioButton* option : options) {
        if (option->isChecked()) {
            stop = option;
            break;
        }
    }
    if (!stop) {
        QWidget* window = container->window();
        for (QWidget* w = window->nextInFocusChain(); w != window && !stop;
             w = w->nextInFocusChain()) {
            if (auto* option = qobject_cast<QRadioButton*>(w); option && options.contains(option)) {
                stop = option;
            }
        }
    }
    for (QRadioButton* option : options) {
        const Qt::FocusPolicy policy = option->focusPolicy();
        option->setFocusPolicy(option == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

void WatchOptionFocus() {
    static bool watching = false;
    if (watching) {
        return;
    }
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        auto* option = qobject_cast<QRadioButton*>(old);
        if (!option || !dynamic_cast<FormWindow*>(option->window())) {
            return;
        }
        if (!now || !qobject_cast<QRadioButton*>(now) ||
            now->parentWidget() != option->parentWidget()) {
            GiveGroupTabStop(option->parentWidget());
        }
    });
}

}  // namespace Forms::QtRendering
