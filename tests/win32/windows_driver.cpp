// The Windows driver of the program tests: a thread timer that answers modal windows, and
// finding and pressing controls.
#include "tests/win32/windows_driver.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "platform/win32/runtime_internal.h"

namespace WinTest {

namespace {

// A modal window nobody answers is closed after this long.
constexpr DWORD kUnansweredMs = 4000;

// The armed answers, oldest first. Watch takes from the front, AnswerNextModal adds at the back,
// and one answer serves one window.
std::deque<ModalAnswer>& Answers() {
    static std::deque<ModalAnswer> answers;
    return answers;
}
std::vector<SeenModal>& Seen() {
    static std::vector<SeenModal> seen;
    return seen;
}
// Windows already answered or closed for the test. One may stay visible for a few ticks while it
// closes, and must not take the next answer meanwhile.
std::set<HWND>& Answered() {
    static std::set<HWND> answered;
    return answered;
}
int unanswered = 0;
HWND waitingWindow = nullptr;
DWORD waitingSince = 0;
bool inWatch = false;

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hWnd);
    return TRUE;
}

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Every window below parent, in window order.
std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> windows;
    // EnumChildWindows with a null parent would walk the top-level windows instead, so null gives
    // an empty list.
    if (parent) {
        EnumChildWindows(parent, &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    }
    return windows;
}

// The window waiting for an answer now: a prompt, a message box, or a form shown while another
// form is disabled.
HWND ModalWindow() {
    const std::vector<HWND> windows = ThreadWindows();
    // Needs a pass of its own: an enabled form is modal only if some other form is disabled, and
    // that one may come later in the list. Without this the main window alone would take an
    // answer.
    bool formDisabled = false;
    for (const HWND hWnd : windows) {
        if (ClassOf(hWnd) == Forms::Win32Rendering::kFormClass && IsWindowVisible(hWnd) &&
            !IsWindowEnabled(hWnd)) {
            formDisabled = true;
        }
    }
    for (const HWND hWnd : windows) {
        if (!IsWindowVisible(hWnd) || !IsWindowEnabled(hWnd) || Answered().count(hWnd)) {
            continue;
        }
        const std::string windowClass = ClassOf(hWnd);
        if (windowClass == Forms::Win32Rendering::kPromptClass || windowClass == "#32770" ||
            (windowClass == Forms::Win32Rendering::kFormClass && formDisabled)) {
            return hWnd;
        }
    }
    return nullptr;
}

std::string TextOf(HWND modal) {
    const std::string windowClass = ClassOf(modal);
    if (windowClass == "#32770") {
        char text[1024] = {};
        GetDlgItemTextA(modal, 0xFFFF, text, sizeof text);
        return text;
    }
    if (windowClass == Forms::Win32Rendering::kPromptClass) {
        if (HWND label = FindWindowExA(modal, nullptr, "Static", nullptr)) {
            return WindowText(label);
        }
        return {};
    }
    for (const HWND child : Descendants(modal)) {
        // The button type is a number in the low style bits, not a flag, so it is masked and
        // compared whole; other classes use these bits differently, hence the class check.
        if ((GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX &&
            ClassOf(child) == "Button") {
            return WindowText(child);
        }
    }
    return {};
}

void CloseUnanswered(HWND modal) {
    ++unanswered;
    ADD_FAILURE() << "a modal window nobody answered: \"" << WindowText(modal) << "\"";
    PostMessageA(modal, WM_CLOSE, 0, 0);
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
    // An answer can deliver messages, timer ticks included. While it runs no other window is
    // answered, so an answer must not wait for a further modal window.
    if (inWatch) {
        return;
    }
    inWatch = true;
    if (const HWND modal = ModalWindow()) {
        if (!Answers().empty()) {
            // Taken off the queue before it runs, and the window marked and recorded first,
            // because the answer may arm more answers, close the window or read the newest
            // SeenModals entry.
            ModalAnswer answer = std::move(Answers().front());
            Answers().pop_front();
            Answered().insert(modal);
            Seen().push_back({WindowText(modal), TextOf(modal)});
            answer(modal);
            waitingWindow = nullptr;
        } else if (modal != waitingWindow) {
            waitingWindow = modal;
            // Only starts the clock; later ticks compare. The unsigned difference stays right when
            // the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
            waitingSince = GetTickCount();
        } else if (GetTickCount() - waitingSince > kUnansweredMs) {
            Answered().insert(modal);
            CloseUnanswered(modal);
            waitingWindow = nullptr;
        }
    }
    inWatch = false;
}

void EnsureWatch() {
    // Set once, by the first caller: a timer without a window belongs to the thread that sets it,
    // so arming, settling and the windows must share one thread.
    static const UINT_PTR timer = SetTimer(nullptr, 0, 20, &Watch);
    (void)timer;
}

HWND ButtonOf(HWND modal, const std::string& caption) {
    const HWND button = FindChild(modal, "Button", caption);
    EXPECT_NE(button, nullptr) << "no button \"" << caption << "\" in \"" << WindowText(modal)
                               << "\"";
    return button;
}

void SetPromptText(HWND prompt, const std::string& text) {
    const HWND field = PromptField(prompt);
    ASSERT_NE(field, nullptr) << "not a prompt: \"" << WindowText(prompt) << "\"";
    SetWindowTextA(field, text.c_str());
}

}  // namespace

void AnswerNextModal(ModalAnswer answer) {
    EnsureWatch();
    Answers().push_back(std::move(answer));
}

bool AllAnswered() {
    return Answers().empty();
}

int DiscardUnusedAnswers() {
    const int count = static_cast<int>(Answers().size());
    Answers().clear();
    return count;
}

int UnansweredModals() {
    return unanswered;
}

const std::vector<SeenModal>& SeenModals() {
    return Seen();
}

void ClearSeenModals() {
    Seen().clear();
}

void Settle() {
    EnsureWatch();
    MSG msg;
    // Three rounds with a short sleep between them, to catch messages that arrive just after the
    // queue has run empty.
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A quit message is dropped here, so a form that ends the program's loop does not end
            // the test.
            if (msg.message == WM_QUIT) {
                continue;
            }
            // Does not return while a modal window opened by the message is up; its nested loop
            // keeps the watch ticking.
            Forms::Win32Rendering::Deliver(msg);
        }
        Sleep(1);
    }
}

std::string WindowText(HWND hWnd) {
    const int length = GetWindowTextLengthA(hWnd);
    // One extra character for the terminating zero, cut off again by the resize: for "File" the
    // length is 4, the buffer 5 and the count read 4.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int read = GetWindowTextA(hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(read > 0 ? read : 0));
    return text;
}

std::string ClassOf(HWND hWnd) {
    char name[64] = {};
    GetClassNameA(hWnd, name, sizeof name);
    return name;
}

HWND FindWindowTitled(const std::string& title) {
    for (const HWND hWnd : ThreadWindows()) {
        if (IsWindowVisible(hWnd) && WindowText(hWnd) == title) {
            return hWnd;
        }
    }
    return nullptr;
}

HWND FindChild(HWND parent, const std::string& className, const std::string& text) {
    for (const HWND child : Descendants(parent)) {
        // Windows ignores case in class names, so "BUTTON" matches "Button"; the text must match
        // exactly, which keeps "Ok" and "OK" apart.
        if (lstrcmpiA(ClassOf(child).c_str(), className.c_str()) == 0 &&
            WindowText(child) == text) {
            return child;
        }
    }
    return nullptr;
}

void Click(HWND button) {
    // Sent, so it returns only after the click has been handled, including any modal window the
    // handler opens and waits for.
    SendMessageA(button, BM_CLICK, 0, 0);
}

void PressKey(UINT virtualKey) {
    const HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, virtualKey, 1);
    PostMessageA(focus, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
    Settle();
}

HWND PromptField(HWND prompt) {
    return FindWindowExA(prompt, nullptr, "Edit", nullptr);
}

ModalAnswer PromptOk(const std::string& text) {
    return [text](HWND prompt) {
        SetPromptText(prompt, text);
        Click(ButtonOf(prompt, "OK"));
    };
}

ModalAnswer PromptKeepDefault() {
    return [](HWND prompt) { Click(ButtonOf(prompt, "OK")); };
}

ModalAnswer PromptCancel() {
    return [](HWND prompt) { Click(ButtonOf(prompt, "Cancel")); };
}

ModalAnswer PromptEmptied() {
    return PromptOk("");
}

// Keys go through the prompt's own loop, as typed keys do.
ModalAnswer PromptEsc() {
    return [](HWND prompt) {
        const HWND field = PromptField(prompt);
        PostMessageA(field, WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageA(field, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001u));
    };
}

ModalAnswer PromptEnter(const std::string& text) {
    return [text](HWND prompt) {
        SetPromptText(prompt, text);
        const HWND field = PromptField(prompt);
        PostMessageA(field, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageA(field, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
    };
}

ModalAnswer DialogChoose(const std::string& optionCaption) {
    return [optionCaption](HWND dialog) {
        // An empty caption leaves the dialog's own selection as it is.
        if (!optionCaption.empty()) {
            Click(ButtonOf(dialog, optionCaption));
        }
        Click(ButtonOf(dialog, "Ok"));
    };
}

ModalAnswer DialogCloseBox() {
    return [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); };
}

ModalAnswer DismissMessageBox() {
    return [](HWND box) {
        if (HWND button = FindWindowExA(box, nullptr, "Button", nullptr)) {
            Click(button);
        } else {
            PostMessageA(box, WM_CLOSE, 0, 0);
        }
    };
}

}  // namespace WinTest
