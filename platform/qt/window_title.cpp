// A form window's title as the window system shows it (see runtime_internal.h).
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/qt/runtime_internal.h"

#if defined(ORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace Forms::QtRendering {

namespace {

// Qt reads "[*]" in a window title as the place of the modified-document mark and hides it;
// doubled, it shows as written.
QString TitleText(std::string_view caption) {
    QString title = ToQString(caption);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

#if defined(ORVANE_HAVE_XCB) && QT_CONFIG(xcb)
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Qt gives a window with an empty title the program's name on X11; the window's properties are
// emptied again after it.
void EmptyX11Title(QWidget* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return;
    }
    static const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");
    static const xcb_atom_t utf8String = Atom(connection, "UTF8_STRING");
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8String, 8, 0,
                            nullptr);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    xcb_flush(connection);
}
#endif

}  // namespace

void SetWindowTitle(QWidget* window, std::string_view caption) {
    window->setWindowTitle(TitleText(caption));
    KeepTitleEmpty(window);
}

void KeepTitleEmpty(QWidget* window) {
#if defined(ORVANE_HAVE_XCB) && QT_CONFIG(xcb)
    if (window->windowTitle().isEmpty() && window->testAttribute(Qt::WA_WState_Created) &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        EmptyX11Title(window);
    }
#else
    (void)window;
#endif
}

}  // namespace Forms::QtRendering
