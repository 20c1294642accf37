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
#if defined(ORVANE_HAVE_WAYLAND)
#include <dlfcn.h>
#include <qpa/qplatformnativeinterface.h>

#include <cstdint>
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

#if defined(ORVANE_HAVE_WAYLAND)
// Qt gives a window with an empty title the program's name on Wayland too; the toplevel's title
// is sent again, empty, after it. The request's number in the xdg-shell protocol.
constexpr uint32_t kXdgToplevelSetTitle = 2;

// libwayland-client's wl_proxy_marshal, taken from the copy that Qt's Wayland plugin loaded: the
// program does not link the library, so starting on X11 or offscreen never loads it.
using WlProxyMarshal = void (*)(void* proxy, uint32_t opcode, ...);

WlProxyMarshal WaylandMarshal() {
    static const WlProxyMarshal marshal = []() -> WlProxyMarshal {
        void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<WlProxyMarshal>(dlsym(library, "wl_proxy_marshal"))
                       : nullptr;
    }();
    return marshal;
}

void EmptyWaylandTitle(QWidget* window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QWindow* handle = window->windowHandle();
    const WlProxyMarshal marshal = WaylandMarshal();
    if (!native || !handle || !marshal) {
        return;
    }
    // Made when the window is shown, and only for the xdg-shell.
    if (void* toplevel =
            native->nativeResourceForWindow(QByteArrayLiteral("xdg_toplevel"), handle)) {
        marshal(toplevel, kXdgToplevelSetTitle, "");
    }
}
#endif

}  // namespace

void SetWindowTitle(QWidget* window, std::string_view caption) {
    window->setWindowTitle(TitleText(caption));
    KeepTitleEmpty(window);
}

void KeepTitleEmpty(QWidget* window) {
    if (!window->windowTitle().isEmpty() || !window->testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const QString platform = QGuiApplication::platformName();
#if defined(ORVANE_HAVE_XCB) && QT_CONFIG(xcb)
    if (platform == QLatin1String("xcb")) {
        EmptyX11Title(window);
    }
#endif
#if defined(ORVANE_HAVE_WAYLAND)
    if (platform.startsWith(QLatin1String("wayland"))) {
        EmptyWaylandTitle(window);
    }
#endif
    (void)platform;
}

}  // namespace Forms::QtRendering
