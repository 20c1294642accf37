// orvane.exe as its own process, for the tests that drive it from outside.
#include "tests/win32/program_process.h"

#include <gtest/gtest.h>

#include "tests/win32/windows_driver.h"

namespace WinTest {

// Runs a program as a child process and drives it from outside through a pipe and window messages.
// StartProgram launches it, WaitForWindow polls for its windows by title, AnswerPrompt and
// PressButton send to them, and FinishProgram drains the pipe and closes the handles. ExitCodeOf
// needs the process handle, so call it before FinishProgram.
StartedProgram StartProgram(const std::string& path, const std::string& arguments,
                            bool withOutput) {
    StartedProgram started;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&started.output, &writeEnd, &inherit, 1 << 20));
    SetHandleInformation(started.output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = withOutput ? writeEnd : nullptr;
    startup.hStdError = withOutput ? writeEnd : nullptr;
    std::string command = "\"" + path + "\"" + arguments;
    EXPECT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                               withOutput ? 0 : DETACHED_PROCESS, nullptr, nullptr, &startup,
                               &started.process))
        << path;
    // The child holds its own copy; with this one left open, the read loop in FinishProgram would
    // never see the end of the pipe.
    CloseHandle(writeEnd);
    return started;
}

std::string FinishProgram(StartedProgram& started) {
    std::string output;
    char buffer[4096];
    DWORD read = 0;
    // Blocks until the last write end closes, normally when the program exits; ReadFile then fails
    // and ends the loop.
    while (ReadFile(started.output, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        output.append(buffer, read);
    }
    CloseHandle(started.output);
    CloseHandle(started.process.hThread);
    CloseHandle(started.process.hProcess);
    return output;
}

DWORD ExitCodeOf(const StartedProgram& started) {
    DWORD exitCode = 1;
    GetExitCodeProcess(started.process.hProcess, &exitCode);
    return exitCode;
}

HWND WaitForWindow(const char* title, HWND other) {
    const DWORD start = GetTickCount();
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    while (GetTickCount() - start < kProcessWaitMs) {
        // Resumes behind hWnd, so a hidden or excluded window doesn't mask a later one with the
        // same title.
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

void PressButton(HWND button) {
    ASSERT_NE(button, nullptr);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kProcessWaitMs, &result);
}

HWND AnswerPrompt(const std::string& text, HWND previous) {
    const HWND prompt = WaitForWindow("Add menu", previous);
    EXPECT_NE(prompt, nullptr) << "no prompt for " << text;
    if (!prompt) {
        return nullptr;
    }
    const HWND field = FindWindowExA(prompt, nullptr, "Edit", nullptr);
    DWORD_PTR result = 0;
    // The system copies WM_SETTEXT's string across processes, so a local pointer works here.
    SendMessageTimeoutA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, kProcessWaitMs, &result);
    PressButton(FindChild(prompt, "Button", "OK"));
    // Passed as previous next time, it keeps a prompt that is still closing from being answered
    // twice.
    return prompt;
}

}  // namespace WinTest
