// A form's window that its design keeps at one size, on Wayland. Qt's own decorations offer a
// maximize box on every window, and a compositor may maximize or fullscreen any toplevel (a
// shortcut, the box); xdg-shell then wants the next frame at the configured size, which a
// window of fixed size does not have, and Qt 6.4 answers with its own size: the compositor ends
// the connection, and the program with it. So for such a window a configure that maximizes or
// fullscreens it is not handed to Qt and not acknowledged; the window asks to be unmaximized
// (unfullscreened), and the compositor's next configure, the normal state, is acknowledged as
// usual. xdg-shell lets a client acknowledge only the latest configure.
//
// Qt has no hook for this: the window's xdg_toplevel and xdg_surface listeners (Qt's) are
// wrapped in place, through libwayland-client's wl_proxy (its listener is the second field of
// every proxy, checked against wl_proxy_get_listener before anything is written).
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/qt/runtime_internal.h"

#if defined(ORVANE_HAVE_WAYLAND)
#include <dlfcn.h>
#include <qpa/qplatformnativeinterface.h>

#include <array>
#include <cstdint>
#include <map>
#endif

namespace Forms::QtRendering {

#if defined(ORVANE_HAVE_WAYLAND)
namespace {

// From the xdg-shell protocol.
constexpr uint32_t kUnsetMaximized = 10;
constexpr uint32_t kUnsetFullscreen = 12;
constexpr uint32_t kStateMaximized = 1;
constexpr uint32_t kStateFullscreen = 2;

// libwayland-client's own types, as far as they are used here.
struct WlArray {
    size_t size;
    size_t alloc;
    void* data;
};
struct WlInterface {
    const char* name;
    int version;
    int methodCount;
    const void* methods;
    int eventCount;
    const void* events;
};
using Callback = void (*)();
using ToplevelConfigure = void (*)(void* data, void* toplevel, int32_t width, int32_t height,
                                   WlArray* states);
using SurfaceConfigure = void (*)(void* data, void* surface, uint32_t serial);

struct Wayland {
    void (*marshal)(void* proxy, uint32_t opcode, ...) = nullptr;
    const void* (*getListener)(void* proxy) = nullptr;
};

const Wayland& Library() {
    static const Wayland wayland = [] {
        Wayland found;
        if (void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD)) {
            found.marshal =
                reinterpret_cast<decltype(found.marshal)>(dlsym(library, "wl_proxy_marshal"));
            found.getListener = reinterpret_cast<decltype(found.getListener)>(
                dlsym(library, "wl_proxy_get_listener"));
        }
        return found;
    }();
    return wayland;
}

// A wrapped proxy: Qt's listener, and the copy that takes its place.
constexpr int kMaxEvents = 8;
struct Wrapped {
    const Callback* qt = nullptr;
    std::array<Callback, kMaxEvents> mine{};
    void* surface = nullptr;     // a toplevel's xdg_surface
    bool skipConfigure = false;  // a surface's: its next configure is not acknowledged
};
std::map<void*, Wrapped>& Proxies() {
    static auto* proxies = new std::map<void*, Wrapped>;  // proxies live as long as the program
    return *proxies;
}

// The listener field of a wl_proxy: after the interface pointer, as in every libwayland.
const void** ListenerField(void* proxy) {
    return reinterpret_cast<const void**>(proxy) + 1;
}

void OnToplevelConfigure(void* data, void* toplevel, int32_t width, int32_t height,
                         WlArray* states) {
    Wrapped& wrapped = Proxies()[toplevel];
    bool maximized = false;
    bool fullscreen = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
        maximized = maximized || state[i] == kStateMaximized;
        fullscreen = fullscreen || state[i] == kStateFullscreen;
    }
    if (maximized || fullscreen) {
        if (maximized) {
            Library().marshal(toplevel, kUnsetMaximized);
        }
        if (fullscreen) {
            Library().marshal(toplevel, kUnsetFullscreen);
        }
        Proxies()[wrapped.surface].skipConfigure = true;
        return;
    }
    reinterpret_cast<ToplevelConfigure>(wrapped.qt[0])(data, toplevel, width, height, states);
}

void OnSurfaceConfigure(void* data, void* surface, uint32_t serial) {
    Wrapped& wrapped = Proxies()[surface];
    if (wrapped.skipConfigure) {
        wrapped.skipConfigure = false;
        return;
    }
    reinterpret_cast<SurfaceConfigure>(wrapped.qt[0])(data, surface, serial);
}

// Puts a copy of the proxy's listener with `first` as its first event in its place. A proxy made
// where a destroyed one was (a window shown again, the next dialog) is wrapped anew.
bool Wrap(void* proxy, Callback first) {
    Wrapped& wrapped = Proxies()[proxy];
    const void* listener = Library().getListener(proxy);
    if (listener == wrapped.mine.data()) {
        return true;  // already wrapped
    }
    const auto* interface = static_cast<const WlInterface*>(*reinterpret_cast<void**>(proxy));
    if (!listener || *ListenerField(proxy) != listener || !interface || interface->eventCount < 1 ||
        interface->eventCount > kMaxEvents) {
        Proxies().erase(proxy);
        return false;
    }
    wrapped = Wrapped{};
    wrapped.qt = static_cast<const Callback*>(listener);
    for (int i = 0; i < interface->eventCount; ++i) {
        wrapped.mine[static_cast<size_t>(i)] = wrapped.qt[i];
    }
    wrapped.mine[0] = first;
    *ListenerField(proxy) = wrapped.mine.data();
    return true;
}

void KeepNormalOnWayland(QWidget* window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QWindow* handle = window->windowHandle();
    if (!native || !handle || !Library().marshal || !Library().getListener) {
        return;
    }
    void* toplevel = native->nativeResourceForWindow(QByteArrayLiteral("xdg_toplevel"), handle);
    void* surface = native->nativeResourceForWindow(QByteArrayLiteral("xdg_surface"), handle);
    if (!toplevel || !surface) {
        return;
    }
    if (Wrap(surface, reinterpret_cast<Callback>(&OnSurfaceConfigure))) {
        if (Wrap(toplevel, reinterpret_cast<Callback>(&OnToplevelConfigure))) {
            Proxies()[toplevel].surface = surface;
        }
    }
}

}  // namespace
#endif

void KeepFixedOnWayland(QWidget* window) {
#if defined(ORVANE_HAVE_WAYLAND)
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        KeepNormalOnWayland(window);
    }
#else
    (void)window;
#endif
}

}  // namespace Forms::QtRendering
