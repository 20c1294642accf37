// The Debug window on Win32 through the real program: it shows what standard error gets, row for
// row; it appears beside the main window without taking the activation from the main window or
// a prompt; a modal window does not disable it; it goes with the last form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/frmOrvane.h"
#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/win32/debug_window.h"
#include "tests/support/dump_rows.h"
#include "tests/support/menu_tree_text.h"
#include "tests/win32/windows_driver.h"

using namespace WinTest;
using Forms::Win32Rendering::DebugWindow;
using Forms::Win32Rendering::DebugWindowText;

namespace {

constexpr const char* kDump = "Dump  to Debug Window";

frmOrvane& Main() {
    return Forms::DefaultInstance<frmOrvane>();
}

HWND Button(HWND window, const std::string& caption) {
    return FindChild(window, "Button", caption);
}

// Presses one of the main window's buttons; the answers take the windows it opens.
void Press(const std::string& caption, const std::vector<ModalAnswer>& answers = {}) {
    const HWND button = Button(Main().hWnd(), caption);
    ASSERT_NE(button, nullptr) << caption;
    for (const ModalAnswer& answer : answers) {
        AnswerNextModal(answer);
    }
    Click(button);
    Settle();
    EXPECT_TRUE(AllAnswered());
}

std::string PressDump() {
    return TestSupport::DebugOutputOf([] { Press(kDump); });
}

// The window's lines, from the first.
std::vector<std::string> ShownLines() {
    const HWND list = DebugWindowText();
    std::vector<std::string> lines;
    const auto count = list ? static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
        std::string line(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
        lines.push_back(line);
    }
    return lines;
}

// What the window shows, as the lines standard error got: each line with its line break.
std::string Shown() {
    std::string shown;
    for (const std::string& line : ShownLines()) {
        shown += line + "\n";
    }
    return shown;
}

// Keys pressed with Ctrl held, delivered to the focus window through the runtime's loop.
void PressWithCtrl(const std::vector<UINT>& keys) {
    BYTE state[256];
    GetKeyboardState(state);
    const BYTE before = state[VK_CONTROL];
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    for (const UINT key : keys) {
        PressKey(key);
    }
    state[VK_CONTROL] = before;
    SetKeyboardState(state);
}

std::string ClipboardText() {
    std::string text;
    if (OpenClipboard(nullptr)) {
        if (const HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const auto* locked = static_cast<const char*>(GlobalLock(data))) {
                text = locked;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    return text;
}

bool Overlap(HWND a, HWND b) {
    RECT ra{};
    RECT rb{};
    RECT both{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return IntersectRect(&both, &ra, &rb) != FALSE;
}

class DebugWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Forms::Debug::Enabled) {
            GTEST_SKIP() << "only a debugging build has the Debug window";
        }
        Menu::MenuIdCounter = 0;
        Menu::ItemNameCounter = 0;
        Menu::SubmenuNameCounter = 0;
        Main().Load();
        Settle();
    }
    void TearDown() override {
        if (!Forms::Debug::Enabled) {
            return;
        }
        Main().Unload();
        Settle();
        EXPECT_EQ(DebugWindow(), nullptr) << "gone with the last form";
        EXPECT_EQ(DiscardUnusedAnswers(), 0);
    }
};

// Captions as typed, and enough popups that the dump goes out in several 64 KiB blocks. Copied
// from the keyboard, the lines are the same text.
TEST_F(DebugWindowTest, ShowsEveryRowInOrderAsStandardErrorGetsIt) {
    const HMENU bar = CreateMenu();
    TestSupport::AppendPopupOfItems(bar, "<b>bold</b> &amp;", {{"\t%s %n", 100}});
    for (int i = 0; i < 1500; ++i) {
        TestSupport::AppendPopupOfItems(
            bar, "Popup " + std::to_string(i),
            {{"Item " + std::to_string(i), static_cast<UINT_PTR>(200 + i)}});
    }
    SetMenu(Main().hWnd(), bar);
    DrawMenuBar(Main().hWnd());
    Settle();

    const std::string first = PressDump();
    ASSERT_GT(first.size(), 2 * Forms::Debug::Block::kBlockBytes);
    ASSERT_NE(DebugWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(DebugWindow()));
    EXPECT_EQ(WindowText(DebugWindow()), "Debug");
    EXPECT_EQ(Shown(), first);
    const std::string second = PressDump();
    EXPECT_EQ(Shown(), first + second) << "appended, in order";

    // Every line selected and copied from the keyboard: the clipboard has the text, CR LF.
    SetFocus(DebugWindowText());
    PressWithCtrl({'A', 'C'});
    std::string copied;
    for (const char c : ClipboardText()) {
        if (c != '\r') {
            copied += c;
        }
    }
    EXPECT_EQ(copied, first + second);

    Click(Button(DebugWindow(), "&Clear"));
    EXPECT_TRUE(ShownLines().empty());
}

TEST_F(DebugWindowTest, AppearsBesideTheMainWindowWithoutTakingTheActivation) {
    const HWND main = Main().hWnd();
    const HWND dump = Button(main, kDump);
    SetForegroundWindow(main);
    SetFocus(dump);
    PressKey(VK_SPACE);  // the keyboard's press of the button
    ASSERT_NE(DebugWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(DebugWindow()));
    EXPECT_NE(Shown().find("Menu Caption"), std::string::npos);
    EXPECT_EQ(GetActiveWindow(), main) << "the main window keeps the keyboard";
    EXPECT_EQ(GetFocus(), dump);
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), Button(main, "Add Item to Menu Bar")) << "the keyboard goes on there";

    EXPECT_FALSE(Overlap(DebugWindow(), main)) << "never over the main window";
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT placed{};
    GetWindowRect(DebugWindow(), &placed);
    RECT inside{};
    IntersectRect(&inside, &placed, &monitor.rcWork);
    EXPECT_TRUE(EqualRect(&inside, &placed)) << "inside the work area";
}

// A line written while the prompt is up: the window appears, the prompt keeps the activation, and
// the Debug window takes input.
TEST_F(DebugWindowTest, APromptKeepsTheActivationAndDoesNotDisableIt) {
    bool activeKept = false;
    bool enabled = false;
    bool cleared = false;
    AnswerNextModal([&](HWND prompt) {
        Forms::Debug::WriteLine("written while the prompt is up");
        Settle();
        const HWND debug = DebugWindow();
        if (debug != nullptr && IsWindowVisible(debug)) {
            activeKept = GetActiveWindow() == prompt;
            enabled = IsWindowEnabled(debug) != FALSE;
            Click(Button(debug, "&Clear"));
            cleared = ShownLines().empty();
        }
        PromptCancel()(prompt);
    });
    Press("Add Item to Menu Bar");
    EXPECT_TRUE(activeKept);
    EXPECT_TRUE(enabled) << "a modal window disables the forms only";
    EXPECT_TRUE(cleared);
}

TEST_F(DebugWindowTest, ClosedItOpensAgainAtTheNextDump) {
    const std::string first = PressDump();
    ASSERT_NE(DebugWindow(), nullptr);
    SendMessageA(DebugWindow(), WM_CLOSE, 0, 0);
    Settle();
    EXPECT_FALSE(IsWindowVisible(DebugWindow()));
    EXPECT_TRUE(Main().IsLoaded()) << "closing it unloads nothing";
    const std::string second = PressDump();
    EXPECT_TRUE(IsWindowVisible(DebugWindow()));
    EXPECT_EQ(Shown(), first + second);
}

// ---- The program's end with the window open --------------------------------------------------

bool g_shownWhileRunning = false;

void CALLBACK DumpAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    Click(Button(Main().hWnd(), kDump));
    Settle();
    g_shownWhileRunning = DebugWindow() != nullptr && IsWindowVisible(DebugWindow());
    PostMessageA(Main().hWnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CALLBACK Failsafe(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    PostQuitMessage(1);
}

TEST(DebugWindowEnd, TheProgramStillEndsWhenItsLastFormGoes) {
    if (!Forms::Debug::Enabled) {
        GTEST_SKIP() << "only a debugging build has the Debug window";
    }
    const UINT_PTR act = SetTimer(nullptr, 0, 50, &DumpAndClose);
    const UINT_PTR failsafe = SetTimer(nullptr, 0, 10000, &Failsafe);
    char name[] = "orvane";
    char* argv[] = {name, nullptr};
    const int exitCode = Forms::RunProgram(1, argv, []() -> Forms::Form& { return Main(); });
    KillTimer(nullptr, act);
    KillTimer(nullptr, failsafe);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(g_shownWhileRunning);
    EXPECT_EQ(DebugWindow(), nullptr) << "gone with the last form";
    EXPECT_EQ(FindWindowTitled("Debug"), nullptr);
}

}  // namespace
