// Program start and end on Win32, the only message loop, the debug output, and the instance and
// message font the rendering shares.
#include <cstdio>
#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/event_boundary.h"
#include "platform/forms_runtime/renderer_support.h"
#include "platform/win32/runtime_internal.h"

namespace Forms {

namespace Win32Rendering {

namespace {

// The debug output on Windows: the system's debug output (a debugger's window, DebugView) and
// standard error, line by line.
class DebugOutputBuffer final : public std::streambuf {
  protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            line_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        line_.append(s, static_cast<size_t>(n));
        return n;
    }
    int sync() override {
        if (!line_.empty()) {
            OutputDebugStringA(line_.c_str());
            std::cerr.write(line_.data(), static_cast<std::streamsize>(line_.size()));
            std::cerr.flush();
            line_.clear();
        }
        return 0;
    }

  private:
    std::string line_;
};

// WM_NULL to the thread: GetMessage returns, the waiting loop checks its condition.
void PostWake() {
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
}

bool IsFormWindow(HWND hWnd) {
    char className[16] = {};
    GetClassNameA(hWnd, className, sizeof className);
    return lstrcmpA(className, kFormClass) == 0;
}

// Whether the procedure lies in the program's own image rather than in a system library.
bool IsProgramCode(WNDPROC procedure) {
    HMODULE module = nullptr;
    return procedure &&
           GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(procedure), &module) &&
           module == GetModuleHandleA(nullptr);
}

}  // namespace

HINSTANCE Instance() {
    return GetModuleHandleA(nullptr);
}

void Wake() {
    PostWake();
}

namespace {

void DeliverOne(MSG& msg) {
    if (HandleFormKey(msg)) {
        return;
    }
    TranslateMessage(&msg);
    // A command or close posted to a form's window (a menu click, a button click) goes to the
    // window's current procedure, a program's subclass first, inside the event boundary: an error
    // raised on the way is reported here instead of unwinding through DispatchMessageW. The
    // program's own procedures are called directly, so that no user32 frame stands between the
    // error and the boundary (32-bit exceptions cannot unwind through one).
    if (msg.hwnd && (msg.message == WM_COMMAND || msg.message == WM_CLOSE) &&
        IsFormWindow(msg.hwnd)) {
        const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(msg.hwnd, GWLP_WNDPROC));
        RunEvent([&] {
            if (IsProgramCode(procedure)) {
                procedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            } else {
                CallWindowProcA(procedure, msg.hwnd, msg.message, msg.wParam, msg.lParam);
            }
        });
        return;
    }
    DispatchMessageW(&msg);
}

}  // namespace

// Whatever the message did may have changed a menu bar (user32's DrawMenuBar tells the window
// nothing the program sees), so the forms' windows are fitted after each one.
void Deliver(MSG& msg) {
    DeliverOne(msg);
    AfterMessage();
}

void WaitUntil(const std::function<bool()>& done, HWND dialog) {
    MSG msg;
    while (!done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (got == -1) {
            return;
        }
        if (dialog && IsDialogMessageW(dialog, &msg)) {
            continue;
        }
        Deliver(msg);
    }
}

HFONT MessageFont() {
    static const HFONT font = [] {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof(metrics);
        if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
            if (HFONT made = CreateFontIndirectA(&metrics.lfMessageFont)) {
                return made;
            }
        }
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

}  // namespace Win32Rendering

namespace Renderer {

// The loop checks after every message whether a form is left; this wakes it to check.
void FormUnloaded() {
    Win32Rendering::Wake();
}

bool IsRunning() {
    return true;
}

}  // namespace Renderer

int RunProgram(int argc, char** argv, const std::function<Form&()>& startupForm) {
    static Win32Rendering::DebugOutputBuffer debugBuffer;
    static std::ostream debugStream(&debugBuffer);
    Debug::SetSink(&debugStream);

    // The startup form's window while the program waits for its first frame.
    Form* started = Renderer::StartProgram(startupForm);
    HWND firstFrameOf =
        started && Renderer::QuitAfterFirstFrameRequested(argc, argv) ? started->hWnd() : nullptr;
    int exitCode = 0;
    MSG msg;
    while (LoadedFormCount() > 0) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            exitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (got == -1) {
            exitCode = 1;
            break;
        }
        Win32Rendering::Deliver(msg);
        // The first paint of the form or one of its controls: the rest of the form is painted
        // now, and the quit is posted, so that the whole frame is on screen when the loop ends.
        if (firstFrameOf && msg.message == WM_PAINT &&
            (msg.hwnd == firstFrameOf || IsChild(firstFrameOf, msg.hwnd))) {
            if (IsWindow(firstFrameOf)) {
                RedrawWindow(firstFrameOf, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            }
            firstFrameOf = nullptr;
            PostQuitMessage(0);
        }
    }
    // The loop ended some other way (a quit): the forms still loaded go without their Unload
    // events.
    Renderer::EndProgram();
    Debug::SetSink(nullptr);
    return exitCode;
}

}  // namespace Forms
