// orvane.exe itself, run as its own process and driven from outside as a person would: its
// windows found by title and control text, buttons clicked, the prompts answered, the dump read
// from its standard error, the window closed and the program's end awaited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms_runtime/debug_output.h"
#include "tests/support/lines.h"
#include "tests/support/scripted_session.h"
#include "tests/win32/windows_driver.h"

namespace {

constexpr DWORD kWaitMs = 10000;

// Waits for a visible top-level window with that title, other than the one given.
HWND WaitForWindow(const char* title, HWND other = nullptr) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitMs) {
        for (HWND hWnd = FindWindowExA(nullptr, nullptr, nullptr, title); hWnd;
             hWnd = FindWindowExA(nullptr, hWnd, nullptr, title)) {
            if (hWnd != other && IsWindowVisible(hWnd)) {
                return hWnd;
            }
        }
        Sleep(20);
    }
    return nullptr;
}

HWND Descendant(HWND parent, const char* className, const char* text) {
    return WinTest::FindChild(parent, className, text);
}

void Press(HWND button) {
    ASSERT_NE(button, nullptr);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &result);
}

// Answers the next "Add menu" prompt (not the one answered before) with the text.
HWND AnswerPrompt(const std::string& text, HWND previous) {
    const HWND prompt = WaitForWindow("Add menu", previous);
    EXPECT_NE(prompt, nullptr) << "no prompt for " << text;
    if (!prompt) {
        return nullptr;
    }
    const HWND field = FindWindowExA(prompt, nullptr, "Edit", nullptr);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, kWaitMs, &result);
    Press(Descendant(prompt, "Button", "OK"));
    return prompt;
}

// orvane.exe started with the arguments, its standard output and error going to output.
struct Started {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
};

Started Start(const std::string& arguments) {
    Started started;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&started.output, &writeEnd, &inherit, 1 << 20));
    SetHandleInformation(started.output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::string command = "\"" ORVANE_PROGRAM "\"" + arguments;
    EXPECT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &started.process))
        << ORVANE_PROGRAM;
    CloseHandle(writeEnd);
    return started;
}

// Everything the program wrote; the handles closed.
std::string Finish(Started& started) {
    std::string output;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(started.output, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        output.append(buffer, read);
    }
    CloseHandle(started.output);
    CloseHandle(started.process.hThread);
    CloseHandle(started.process.hProcess);
    return output;
}

DWORD ExitCodeOf(const Started& started) {
    DWORD exitCode = 1;
    GetExitCodeProcess(started.process.hProcess, &exitCode);
    return exitCode;
}

TEST(ProgramProcess, AddDumpAndCloseTheRealProgram) {
    Started started = Start("");
    ASSERT_NE(started.process.hProcess, nullptr);
    const HANDLE program = started.process.hProcess;

    const HWND main = WaitForWindow("Orvane");
    ASSERT_NE(main, nullptr) << "the main window did not show";
    EXPECT_EQ(GetMenu(main), nullptr) << "no menu bar at the start";

    Press(Descendant(main, "Button", "Add Item to Menu Bar"));
    const HWND first = AnswerPrompt("File", nullptr);
    AnswerPrompt("Open", first);
    const DWORD start = GetTickCount();
    while (GetMenu(main) == nullptr && GetTickCount() - start < kWaitMs) {
        Sleep(20);
    }
    EXPECT_NE(GetMenu(main), nullptr) << "the design-time menu went on the menu bar";

    Press(Descendant(main, "Button", "Dump  to Debug Window"));
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(program, kWaitMs), WAIT_OBJECT_0)
        << "the program did not end when its window closed";
    EXPECT_EQ(ExitCodeOf(started), 0u);
    const std::string output = Finish(started);

    // A debugging build writes the dump to standard error (and to the system's debug output).
    if (!Forms::Debug::Enabled) {
        return;
    }
    std::string withoutReturns;
    for (const char c : output) {
        if (c != '\r') {
            withoutReturns += c;
        }
    }
    const std::string dump = TestSupport::WithoutHandleValues(withoutReturns);
    EXPECT_NE(dump.find("Menu Caption              Menu Handle  Menu ID  Position\n"
                        "------------              -----------  -------  --------\n"
                        "File|H1|-1|0\n"
                        "Open|H2|40000|0\n"),
              std::string::npos)
        << output;
}

// The program shows its window and ends by itself, with 0, once the window is painted.
TEST(ProgramProcess, QuitAfterFirstFrameEndsTheProgramOnceItsWindowIsPainted) {
    Started started = Start(" --quit-after-first-frame");
    ASSERT_NE(started.process.hProcess, nullptr);
    if (WaitForSingleObject(started.process.hProcess, kWaitMs) != WAIT_OBJECT_0) {
        TerminateProcess(started.process.hProcess, 1);
        Finish(started);
        FAIL() << "the program did not end after its first frame";
    }
    EXPECT_EQ(ExitCodeOf(started), 0u);
    EXPECT_EQ(Finish(started), "") << "nothing reported on the way";
}

}  // namespace
