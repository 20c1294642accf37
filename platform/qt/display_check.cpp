// Whether the platform plugin Qt is about to load can reach its display, found out before Qt
// starts: Qt ends a program whose display it cannot open with an abort.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifdef ORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The plugins Qt tries, in its order: the -platform option, else QT_QPA_PLATFORM, else Wayland
// first where the session is one, then X11. Each without its ":arguments".
std::vector<std::string> PlatformsToTry(const std::string& platformOption) {
    std::string names = platformOption.empty() ? Environment("QT_QPA_PLATFORM") : platformOption;
    if (names.empty()) {
        const bool wayland =
            !Environment("WAYLAND_DISPLAY").empty() || Environment("XDG_SESSION_TYPE") == "wayland";
        names = wayland ? "wayland;xcb" : "xcb";
    }
    std::vector<std::string> platforms;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos) {
            end = names.size();
        }
        std::string name = names.substr(start, end - start);
        name = name.substr(0, name.find(':'));
        if (!name.empty()) {
            platforms.push_back(name);
        }
        start = end + 1;
    }
    return platforms;
}

// Empty if the X server answers; else what was tried.
std::string UnreachableX11(const std::string& displayOption) {
    const std::string name = displayOption.empty() ? Environment("DISPLAY") : displayOption;
    if (name.empty()) {
        return "no X11 display (DISPLAY is not set)";
    }
#ifdef ORVANE_HAVE_XCB
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reached) {
        return {};
    }
    return "the X11 display \"" + name + "\" (" + (displayOption.empty() ? "DISPLAY" : "-display") +
           ") does not answer";
#else
    return {};  // left to Qt
#endif
}

// Empty if the compositor's socket takes a connection; else what was tried.
std::string UnreachableWayland() {
    if (!Environment("WAYLAND_SOCKET").empty()) {
        return {};  // a connection handed down by the parent
    }
    std::string name = Environment("WAYLAND_DISPLAY");
    if (name.empty()) {
        name = "wayland-0";
    }
    std::string path = name;
    if (name.front() != '/') {
        const std::string runtimeDir = Environment("XDG_RUNTIME_DIR");
        if (runtimeDir.empty()) {
            return "no Wayland display (XDG_RUNTIME_DIR is not set)";
        }
        path = runtimeDir + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool reached = false;
    if (path.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket >= 0) {
            reached =
                ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(socket);
        }
    }
    if (reached) {
        return {};
    }
    return "the Wayland display \"" + name + "\" (" + path + ") does not answer";
}

}  // namespace

std::string UnreachableDisplay(const std::string& platformOption, const std::string& displayOption,
                               std::string_view command) {
    std::string tried;
    for (const std::string& platform : PlatformsToTry(platformOption)) {
        std::string unreachable;
        if (platform == "xcb") {
            unreachable = UnreachableX11(displayOption);
        } else if (platform.starts_with("wayland")) {
            unreachable = UnreachableWayland();
        } else {
            return {};  // offscreen, a framebuffer, ...: Qt's to judge
        }
        if (unreachable.empty()) {
            return {};
        }
        if (tried.find(unreachable) == std::string::npos) {
            tried += (tried.empty() ? "" : ", and ") + unreachable;
        }
    }
    if (tried.empty()) {
        return {};
    }
    const std::string program(command.empty() ? "program" : command);
    return program + ": no display to open the window on: " + tried +
           "; start it in a desktop session, or on a virtual X server with xvfb-run -a " + program +
           "\n";
}

}  // namespace Forms::QtRendering
