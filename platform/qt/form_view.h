// The Qt views of loaded forms and controls: the widgets the renderer keeps for each, shared by
// the rendering's files (form_window.cpp, control_widgets.cpp, option_groups.cpp). Not part of
// the forms runtime's API.
#pragma once

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/forms_runtime/forms_internal.h"
#include "platform/qt/menu_bar_sync.h"
#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

struct FormView final : Renderer::FormView {
    // See Renderer::FormView. The widgets go with deleteLater: a handler of theirs may be on the
    // stack.
    ~FormView() override;

    QPointer<QWidget> window;
    QPointer<QWidget> client;  // the parent of the controls
    std::unique_ptr<MenuBarSync> menuBar;
};

struct ControlView final : Renderer::ControlView {
    QPointer<QWidget> widget;
};

// The view of a loaded form; nullptr while it is not loaded.
FormView* ViewOf(Form& form);
// The widget of a loaded control; nullptr while its form is not loaded.
QWidget* WidgetOf(const Control& control);

// A plain top-level widget, not a dialog: Enter and Esc do nothing unless a control takes them,
// since no form has a default or cancel button. The close box becomes WM_CLOSE for the form's
// window procedure; the window stays until the form is unloaded.
class FormWindow final : public QWidget {
  public:
    FormWindow(HWND hWnd, Qt::WindowFlags flags) : QWidget(nullptr, flags), hWnd_(hWnd) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        PostMessageQueued(hWnd_, WM_CLOSE, 0, 0);
    }

  private:
    HWND hWnd_;
};

}  // namespace Forms::QtRendering
