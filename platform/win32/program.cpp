// Program start and end on Win32, the only message loop, the debug output, and the instance and
// message font the rendering shares.
#include <cstdio>
#include <string>
#ifdef ORVANE_DEBUG_OUTPUT
#include <ostream>
#include <streambuf>
#endif
#include <string_view>

#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/event_boundary.h"
#include "platform/forms_runtime/renderer_support.h"
#include "platform/win32/debug_window.h"
#include "platform/win32/runtime_internal.h"

namespace Forms {

namespace Win32Rendering {

namespace {

#ifdef ORVANE_DEBUG_OUTPUT
// The debug output on Windows: the system's debug output (a debugger's window, DebugView) and
// standard error, line by line. Only a debugging build has it: the streams and their locale are
// no part of a release's start (docs/PERFORMANCE.md).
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
    // What a flush brings is one line, or a block of them (a dump): the system's debug output
    // gets each line by itself, as a debugger shows them, and standard error the block in one
    // write.
    int sync() override {
        if (!line_.empty()) {
            size_t start = 0;
            while (start < line_.size()) {
                size_t end = line_.find('\n', start);
                end = end == std::string::npos ? line_.size() : end + 1;
                lineCopy_.assign(line_, start, end - start);
                OutputDebugStringA(lineCopy_.c_str());
                start = end;
            }
            std::fwrite(line_.data(), 1, line_.size(), stderr);
            std::fflush(stderr);
            line_.clear();
        }
        return 0;
    }

  private:
    std::string line_;
    std::string lineCopy_;
};
#endif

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

std::wstring Utf8ToWide(const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// What the command line answers, where the user sees it: the standard output or error that
// the starter gave the program (a pipe, a file, a console), else the console of the program
// that started it (a GUI program has none of its own), else a message box. Lines end in CR LF.
void Tell(const std::string& text, bool isError, std::string_view title) {
    std::string lines;
    for (const char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    const std::wstring wide = Utf8ToWide(lines);
    const auto writeConsole = [&](HANDLE console) {
        DWORD written = 0;
        return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr) != 0;
    };
    const HANDLE given = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (given && given != INVALID_HANDLE_VALUE && GetFileType(given) != FILE_TYPE_UNKNOWN) {
        DWORD mode = 0;
        if (GetConsoleMode(given, &mode) && writeConsole(given)) {
            return;
        }
        DWORD written = 0;
        if (WriteFile(given, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr)) {
            return;
        }
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console =
            CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        const bool written = console != INVALID_HANDLE_VALUE && writeConsole(console);
        if (console != INVALID_HANDLE_VALUE) {
            CloseHandle(console);
        }
        FreeConsole();
        if (written) {
            return;
        }
    }
    const std::wstring caption = Utf8ToWide(std::string(title.empty() ? "Program" : title));
    MessageBoxW(nullptr, wide.c_str(), caption.c_str(),
                MB_OK | (isError ? MB_ICONERROR : MB_ICONINFORMATION) | MB_SETFOREGROUND);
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
    // The Debug window is not a form: it goes with the last one.
    if (LoadedFormCount() == 0) {
        Win32Rendering::CloseDebugWindow();
    }
    Win32Rendering::Wake();
}

bool IsRunning() {
    return true;
}

}  // namespace Renderer

int RunProgram(int argc, char** argv, const std::function<Form&()>& startupForm,
               const ProgramAbout& about) {
    // The command line is answered before any window is made.
    const Renderer::CommandLine commandLine = Renderer::ReadCommandLine(argc, argv, about, {}, {});
    if (commandLine.exitStatus) {
        Win32Rendering::Tell(commandLine.message, *commandLine.exitStatus != 0, about.name);
        return *commandLine.exitStatus;
    }
    HANDLE running = nullptr;
    if (!about.runningMutex.empty()) {
        const std::string name = "Global\\" + std::string(about.runningMutex);
        running = CreateMutexA(nullptr, FALSE, name.c_str());
    }
#ifdef ORVANE_DEBUG_OUTPUT
    static Win32Rendering::DebugOutputBuffer debugBuffer;
    static std::ostream debugStream(&debugBuffer);
    Debug::SetSink(&debugStream);
#endif

    // The startup form's window while the program waits for its first frame.
    Form* started = Renderer::StartProgram(startupForm);
    HWND firstFrameOf = started && commandLine.quitAfterFirstFrame ? started->hWnd() : nullptr;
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
#ifdef ORVANE_DEBUG_OUTPUT
    Win32Rendering::CloseDebugWindow();
    Debug::SetSink(nullptr);
#endif
    if (running) {
        CloseHandle(running);
    }
    return exitCode;
}

}  // namespace Forms
