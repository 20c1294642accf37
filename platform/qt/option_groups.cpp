// Option groups: one Tab stop per group, held by the option the forms runtime names
// (Renderer::GroupTabStop: the selected one, else the first in tab order; see
// runtime_internal.h). Qt on its own gives the stop to whichever option had the focus last,
// which differs once an option took the focus without being selected (pressed with the mouse
// and let go outside it).
#include <QApplication>
#include <QRadioButton>

#include "platform/forms_runtime/renderer_support.h"
#include "platform/qt/form_view.h"

namespace Forms::QtRendering {

void GiveGroupTabStop(Form& form, const Control* container) {
    const Control* stop = Renderer::GroupTabStop(form, container);
    for (Control* control : Form::Impl::Controls(form)) {
        QWidget* option = dynamic_cast<OptionButton*>(control) && control->Container() == container
                              ? WidgetOf(*control)
                              : nullptr;
        if (option) {
            const Qt::FocusPolicy policy = option->focusPolicy();
            option->setFocusPolicy(control == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                   : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    }
}

namespace {

// The group of an option's widget gives its Tab stop to its selected option.
void GiveGroupTabStopOf(QWidget* option) {
    for (Form* form : Form::Impl::LoadedForms()) {
        for (Control* control : Form::Impl::Controls(*form)) {
            if (WidgetOf(*control) == option) {
                GiveGroupTabStop(*form, control->Container());
                return;
            }
        }
    }
}

}  // namespace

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
            GiveGroupTabStopOf(option);
        }
    });
}

}  // namespace Forms::QtRendering
