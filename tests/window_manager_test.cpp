// The forms under a real X server with a window manager (window_manager_test.sh starts both):
// where the windows land once the window manager has framed them, and the title it is given.
// Offscreen there is no frame and no window manager, so these run only on X11.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/forms_runtime/forms.h"
#include "tests/support/program_fixture.h"
#include "tests/support/widgets.h"

using namespace Forms;
using namespace TestSupport;

namespace {

// Checks, under a live X11 window manager, that windows are centred by their frame and that a
// caption reaches the X server as the title. The window manager frames and moves windows in its
// own time, so the tests poll for up to five seconds rather than read once. The xcb helpers read
// properties over Qt's own connection, which is null on another platform; SetUp therefore checks
// the platform before it makes any X11 request, and skips or fails the test when no window manager
// answers.
xcb_connection_t* X11() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        X11(), xcb_intern_atom(X11(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// A text property of a window as the window manager reads it; "(none)" when it is not set.
std::string TextProperty(xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        X11(), xcb_get_property(X11(), 0, window, property, XCB_ATOM_ANY, 0, 1024), nullptr);
    std::string text = "(none)";
    // Tells a property that is not set, "(none)", from one set to empty text. The value comes with
    // a length and no terminating zero.
    if (reply && reply->type != XCB_ATOM_NONE) {
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return text;
}

// The X server's answer once every request before it has been handled.
void Sync() {
    std::free(xcb_get_input_focus_reply(X11(), xcb_get_input_focus(X11()), nullptr));
}

bool WindowManagerRunning() {
    xcb_connection_t* connection = X11();
    if (!connection) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return TextProperty(root, Atom("_NET_SUPPORTING_WM_CHECK")) != "(none)";
}

// The window's frame, once the window manager has put one around it.
QRect FramedGeometry(QWidget* window) {
    // A frame shows up as non-zero margins some time after the window is shown. A window that gets
    // none within five seconds gives an invalid QRect.
    const bool framed = QTest::qWaitFor(
        [&] {
            Settle();
            return window->windowHandle() && !window->windowHandle()->frameMargins().isNull();
        },
        5000);
    Settle();
    return framed ? window->frameGeometry() : QRect();
}

// Waits until the frame's centre is at the point; gives the frame's offset from it.
QPoint CentreOffset(QWidget* window, QPoint centre) {
    QRect frame;
    (void)QTest::qWaitFor(
        [&] {
            frame = FramedGeometry(window);
            // One pixel of slack, in one direction only, as centres are rounded to whole pixels:
            // (1, 0) ends the wait, (1, 1) does not.
            return frame.isValid() && (frame.center() - centre).manhattanLength() <= 1;
        },
        5000);
    return frame.center() - centre;
}

class WindowManagerTest : public ProgramFixture {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb" || !WindowManagerRunning()) {
            const char* why =
                "needs an X server with a window manager (window_manager_test.sh "
                "starts Xvfb and openbox)";
            // A run that sets this to 1 cannot pass by skipping the tests.
            if (qEnvironmentVariableIntValue("ORVANE_REQUIRE_WINDOW_MANAGER") == 1) {
                FAIL() << why;
            }
            GTEST_SKIP() << why;
        }
        ProgramFixture::SetUp();
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped or failed SetUp as well; with no window_ there
        // is nothing to take down.
        if (window_) {
            ProgramFixture::TearDown();
        }
    }
};

FormDesign DesignAt(StartUpPosition position, std::string caption) {
    FormDesign design;
    design.Caption = std::move(caption);
    design.ClientWidth = 3000;
    design.ClientHeight = 1500;
    design.Border = BorderStyle::FixedDialog;
    design.Position = position;
    design.ShowInTaskbar = false;
    return design;
}

class PlainForm : public Form {
  public:
    using Form::Form;
};

TEST_F(WindowManagerTest, TheMainWindowIsCentredOnTheScreenFrameIncluded) {
    const QRect area = window_->screen()->availableGeometry();
    const QPoint offset = CentreOffset(window_, area.center());
    std::cout << "main window frame " << window_->frameGeometry().x() << ","
              << window_->frameGeometry().y() << " " << window_->frameGeometry().width() << "x"
              << window_->frameGeometry().height() << ", centre off by " << offset.x() << ","
              << offset.y() << "\n";
    // Equal sizes would mean there is no frame, and the centring would prove nothing about it.
    EXPECT_FALSE(window_->frameGeometry().size() == window_->size()) << "framed";
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 1);
}

TEST_F(WindowManagerTest, ADialogCentredOnItsOwnerIsCentredOnItsOwnersFrame) {
    // The owner must have its frame before the dialog is shown, because the dialog is placed by
    // that frame.
    ASSERT_TRUE(FramedGeometry(window_).isValid());
    PlainForm dialog(DesignAt(StartUpPosition::CenterOwner, "Centred on its owner"));
    dialog.Show(0, &Main());
    QWidget* window = VisibleWindowTitled("Centred on its owner");
    ASSERT_NE(window, nullptr);
    const QPoint offset = CentreOffset(window, window_->frameGeometry().center());
    std::cout << "dialog centre off its owner's by " << offset.x() << "," << offset.y() << "\n";
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 1);
    dialog.Unload();
    Settle();
}

TEST_F(WindowManagerTest, AnEmptyCaptionGivesAnEmptyTitle) {
    PlainForm form(DesignAt(StartUpPosition::CenterScreen, ""));
    form.Show();
    Settle();
    QWidget* window = nullptr;
    // With no caption to search by, the window is found as a visible one with an empty title that
    // is not the main window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != window_ && w->windowTitle().isEmpty()) {
            window = w;
        }
    }
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(FramedGeometry(window).isValid());
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Empty from the design, then after a caption, then again.
    for (const char* caption : {"", "Item_01", ""}) {
        SCOPED_TRACE(std::string("caption \"") + caption + "\"");
        // The first pass leaves the caption alone, so the design's empty caption is what is
        // checked; the last pass sets it, since it is "Item_01" by then.
        if (*caption || form.Caption() != caption) {
            form.SetCaption(caption);
        }
        Settle();
        // Waits for the X server to have handled the title change before the properties are read.
        Sync();
        EXPECT_EQ(window->windowTitle().toStdString(), caption);
        EXPECT_EQ(window->windowHandle()->title().toStdString(), caption);
        // For the empty caption the property has to exist and be empty: an unset one reads as
        // "(none)" and fails.
        EXPECT_EQ(TextProperty(id, Atom("_NET_WM_NAME")), caption);
        EXPECT_EQ(TextProperty(id, XCB_ATOM_WM_NAME), caption);
    }
    form.Unload();
    Settle();
}

}  // namespace
