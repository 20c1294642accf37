// orvane.exe itself, run as its own process and driven from outside as a person would: its
// windows found by title and control text, buttons clicked, the prompts answered, the dump read
// from its standard error, the window closed and the program's end awaited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms_runtime/debug_output.h"
#include "tests/support/lines.h"
#include "tests/support/scripted_session.h"
#include "tests/win32/program_process.h"
#include "tests/win32/windows_driver.h"

namespace {

using namespace WinTest;

constexpr DWORD kWaitMs = kProcessWaitMs;

HWND Descendant(HWND parent, const char* className, const char* text) {
    return FindChild(parent, className, text);
}

StartedProgram Start(const std::string& arguments, bool withOutput = true) {
    return StartProgram(ORVANE_PROGRAM, arguments, withOutput);
}

TEST(ProgramProcess, AddDumpAndCloseTheRealProgram) {
    StartedProgram started = Start("");
    ASSERT_NE(started.process.hProcess, nullptr);
    const HANDLE program = started.process.hProcess;

    const HWND main = WaitForWindow("Orvane");
    ASSERT_NE(main, nullptr) << "the main window did not show";
    EXPECT_EQ(GetMenu(main), nullptr) << "no menu bar at the start";

    PressButton(Descendant(main, "Button", "Add Item to Menu Bar"));
    const HWND first = AnswerPrompt("File", nullptr);
    AnswerPrompt("Open", first);
    const DWORD start = GetTickCount();
    while (GetMenu(main) == nullptr && GetTickCount() - start < kWaitMs) {
        Sleep(20);
    }
    EXPECT_NE(GetMenu(main), nullptr) << "the design-time menu went on the menu bar";

    PressButton(Descendant(main, "Button", "Dump  to Debug Window"));
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(program, kWaitMs), WAIT_OBJECT_0)
        << "the program did not end when its window closed";
    EXPECT_EQ(ExitCodeOf(started), 0u);
    const std::string output = FinishProgram(started);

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
    StartedProgram started = Start(" --quit-after-first-frame");
    ASSERT_NE(started.process.hProcess, nullptr);
    if (WaitForSingleObject(started.process.hProcess, kWaitMs) != WAIT_OBJECT_0) {
        TerminateProcess(started.process.hProcess, 1);
        FinishProgram(started);
        FAIL() << "the program did not end after its first frame";
    }
    EXPECT_EQ(ExitCodeOf(started), 0u);
    EXPECT_EQ(FinishProgram(started), "") << "nothing reported on the way";
}

// --help, --version and a wrong option: answered on the standard output or error that the
// program was given, with the exit status, and no window shown.
TEST(ProgramProcess, TheCommandLineIsAnsweredWithoutAWindow) {
    struct Case {
        const char* arguments;
        DWORD exitCode;
        const char* output;  // the start of what it writes
    };
    const Case cases[] = {
        {" --help", 0, "Usage: orvane [OPTION]...\r\n"},
        {" --version", 0, "orvane " ORVANE_VERSION "\r\n"},
        {" --bogus", 2, "orvane: unknown option '--bogus' (orvane --help lists the options)\r\n"},
        {" -platform offscreen", 2, "orvane: unknown option '-platform'"},
    };
    for (const Case& c : cases) {
        StartedProgram started = Start(c.arguments);
        ASSERT_NE(started.process.hProcess, nullptr);
        if (WaitForSingleObject(started.process.hProcess, kWaitMs) != WAIT_OBJECT_0) {
            TerminateProcess(started.process.hProcess, 1);
            FinishProgram(started);
            ADD_FAILURE() << c.arguments << ": the program did not end";
            continue;
        }
        EXPECT_EQ(ExitCodeOf(started), c.exitCode) << c.arguments;
        const std::string output = FinishProgram(started);
        EXPECT_EQ(output.rfind(c.output, 0), 0u) << c.arguments << ": " << output;
        if (c.exitCode != 0) {
            EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
        }
    }
    EXPECT_EQ(FindWindowA(nullptr, "Orvane"), nullptr) << "no window shown";
}

// Started from neither a console nor with standard handles (as from Explorer): the answer comes
// in a message box titled with the program's name, and the program ends once it is closed.
TEST(ProgramProcess, WithoutAConsoleTheAnswerIsAMessageBox) {
    StartedProgram started = Start(" --bogus", false);
    ASSERT_NE(started.process.hProcess, nullptr);
    const HWND box = WaitForWindow("Orvane");
    ASSERT_NE(box, nullptr) << "no message box";
    char className[32] = {};
    GetClassNameA(box, className, sizeof className);
    EXPECT_STREQ(className, "#32770") << "a message box";
    EXPECT_NE(Descendant(box, "Static",
                         "orvane: unknown option '--bogus' (orvane --help lists the options)\r\n"),
              nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(started.process.hProcess, kWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(started), 2u);
    FinishProgram(started);
}

}  // namespace
