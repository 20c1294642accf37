// The window hook on its own, on every system: a plain form with a menu bar of its own
// (Letters: Alpha 500, Beta 501), a recording procedure to put under the hook, and the messages
// the hook must pass on unchanged, only a menu command opening the dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/forms_runtime/forms.h"
#include "platform/window_system.h"

namespace TestSupport {

class HostForm : public Forms::Form {
  public:
    HostForm() : Form(Design()) {}

  private:
    static Forms::FormDesign Design() {
        Forms::FormDesign design;
        design.Caption = "Host";
        design.ClientWidth = 3000;
        design.ClientHeight = 1500;
        return design;
    }
};

struct Received {
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Received&, const Received&) = default;
};

inline constexpr UINT kUserMessage = 0x0400;  // WM_USER, the first of a program's own

// What the recorder received while recording.
inline std::vector<Received> g_received;
inline bool g_recording = false;

// Records the test's messages (commands and kUserMessage) while recording, and returns a result
// of its own for each; the window system's own (painting, activation) are handled as usual, or a
// window never painted would keep the queue busy.
inline LRESULT CALLBACK Recorder(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!g_recording || (uMsg != WM_COMMAND && uMsg != kUserMessage)) {
        return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    }
    g_received.push_back({uMsg, wParam, lParam});
    return static_cast<LRESULT>(7000 + g_received.size());
}

// The host's menu bar: Letters with Alpha (500) and Beta (501).
inline void GiveLettersMenuBar(HWND hWnd) {
    const HMENU hBar = CreateMenu();
    const HMENU hPopup = CreatePopupMenu();
    AppendMenuA(hPopup, MF_STRING, 500, "Alpha");
    AppendMenuA(hPopup, MF_STRING, 501, "Beta");
    AppendMenuA(hBar, MF_POPUP, PopupItemId(hPopup), "Letters");
    SetMenu(hWnd, hBar);
}

struct HookCase {
    const char* what;
    Received message;
    const char* dialogTitle;  // nullptr: no dialog
};

inline const std::vector<HookCase>& HookCases() {
    static const std::vector<HookCase> cases = {
        {"a menu command", {WM_COMMAND, 500, 0}, "Alpha"},
        {"the whole wParam is the identifier", {WM_COMMAND, 0x10000 + 500, 0}, ""},
        {"a control's notification", {WM_COMMAND, 500, 0x12345}, nullptr},
        {"any other message", {kUserMessage, 500, 0}, nullptr},
        {"a negative lParam", {WM_COMMAND, 501, -1}, nullptr},
    };
    return cases;
}

// Sends the message to the hooked window: the recorder must receive it once, unchanged, and its
// result must come back.
inline void SendAndExpectPassedOn(HWND hWnd, const Received& message) {
    const size_t before = g_received.size();
    const LRESULT result = SendMessageA(hWnd, message.uMsg, message.wParam, message.lParam);
    ASSERT_EQ(g_received.size(), before + 1);
    EXPECT_EQ(g_received.back(), message);
    EXPECT_EQ(result, static_cast<LRESULT>(7000 + g_received.size())) << "result passed back";
}

}  // namespace TestSupport
