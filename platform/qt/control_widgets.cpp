// The controls on screen: a Qt widget for each control's window (see form_renderer.h).
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/qt/form_view.h"

namespace Forms {

namespace {

// A button's notification code in the high word of WM_COMMAND's wParam.
constexpr WPARAM BN_CLICKED = 0;

// Controls handle no message of their own: their notifications go to the form's window.
LRESULT ControlWindowProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

// A command button that Enter presses while it has the focus, as Space does. No form has a default
// button, so Enter presses only the focused one and none of Qt's default-button rules apply.
class CommandButtonWidget final : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!event->isAutoRepeat()) {
                click();
            }
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

QtRendering::ControlView& QtView(Renderer::ControlView& view) {
    return static_cast<QtRendering::ControlView&>(view);
}

}  // namespace

namespace Renderer {

std::unique_ptr<ControlView> CreateControlWindow(Form& form, Control& control, Control* container) {
    QtRendering::FormView& formView = *QtRendering::ViewOf(form);
    QWidget* parentWidget = formView.client;
    HWND parentWindow = formView.hWnd;
    if (container) {
        parentWidget = QtRendering::WidgetOf(*container);
        parentWindow = Form::Impl::Of(*container)->view->hWnd;
    }
    auto view = std::make_unique<QtRendering::ControlView>();
    view->hWnd = CreateWindowA(&ControlWindowProc, parentWindow);
    if (!view->hWnd) {
        return view;
    }

    if (auto* button = dynamic_cast<CommandButton*>(&control)) {
        auto* widget =
            new CommandButtonWidget(QtRendering::ToQString(button->DesignCaption()), parentWidget);
        // No form has a default button: Enter presses only the button that has the focus.
        widget->setAutoDefault(false);
        widget->setDefault(false);
        const std::vector<Control*>& controls = Form::Impl::Controls(form);
        const auto index = std::find(controls.begin(), controls.end(), &control) - controls.begin();
        const WPARAM wParam = (BN_CLICKED << 16) | static_cast<WPARAM>((index + 1) & 0xFFFF);
        const HWND formWindow = formView.hWnd;
        const HWND buttonWindow = view->hWnd;
        QObject::connect(widget, &QPushButton::clicked, widget, [=] {
            QtRendering::PostMessageQueued(formWindow, WM_COMMAND, wParam,
                                           HandleAsLParam(buttonWindow));
        });
        view->widget = widget;
    } else if (auto* frame = dynamic_cast<Frame*>(&control)) {
        auto* widget = new QGroupBox(QtRendering::ToQString(frame->DesignCaption()), parentWidget);
        widget->setFocusPolicy(Qt::NoFocus);
        view->widget = widget;
    } else if (auto* option = dynamic_cast<OptionButton*>(&control)) {
        // Radio buttons with one parent widget form one group, so the members of one
        // container exclude each other.
        auto* widget =
            new QRadioButton(QtRendering::ToQString(option->Design().Caption), parentWidget);
        widget->setChecked(option->Design().Value);
        QObject::connect(widget, &QRadioButton::toggled, widget,
                         [&form, container] { QtRendering::GiveGroupTabStop(form, container); });
        view->widget = widget;
    } else {
        view->widget = new QWidget(parentWidget);
    }
    const TwipsRect place = control.Place();
    view->widget->setGeometry(
        QtRendering::TwipsToPixelsX(place.Left), QtRendering::TwipsToPixelsY(place.Top),
        QtRendering::TwipsToPixelsX(place.Width), QtRendering::TwipsToPixelsY(place.Height));
    return view;
}

void SetControlCaption(ControlView& view, std::string_view caption) {
    QWidget* widget = QtView(view).widget;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(QtRendering::ToQString(caption));
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(QtRendering::ToQString(caption));
    }
}

bool TakesFocus(ControlView& view) {
    QWidget* widget = QtView(view).widget;
    return widget && widget->isEnabled();
}

bool OptionValue(ControlView& view) {
    auto* radio = qobject_cast<QRadioButton*>(QtView(view).widget.data());
    return radio && radio->isChecked();
}

void SetOptionValue(ControlView& view, bool value) {
    auto* radio = qobject_cast<QRadioButton*>(QtView(view).widget.data());
    if (!radio) {
        return;
    }
    if (value) {
        radio->setChecked(true);  // clears the others of its group
    } else if (radio->isChecked()) {
        // Qt keeps one member of a group checked; the runtime allows none.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

}  // namespace Renderer

namespace QtRendering {

QWidget* WidgetOf(const Control& control) {
    const Control::Impl* live = Form::Impl::Of(control);
    return live ? static_cast<ControlView&>(*live->view).widget.data() : nullptr;
}

QWidget* ControlWidget(HWND hWnd) {
    for (Form* form : Form::Impl::LoadedForms()) {
        for (const auto& control : Form::Impl::Of(*form)->controls) {
            if (control->view->hWnd == hWnd) {
                return static_cast<ControlView&>(*control->view).widget;
            }
        }
    }
    return nullptr;
}

}  // namespace QtRendering

}  // namespace Forms
