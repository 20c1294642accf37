// The program's end as every system's test sees it: what a run of the program left behind, and
// what an end by the main window's going must leave.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "forms/frmOrvane.h"
#include "menu/menu.h"
#include "platform/forms_runtime/forms.h"
#include "platform/window_system.h"

namespace TestSupport {

// One way for the main window to go, brought about on the main window.
struct MainWindowEnd {
    const char* what;
    std::function<void(HWND)> end;
};

struct ProgramEnd {
    int exitCode = -1;
    bool byFailsafe = false;            // the test's failsafe ended the run, not the program
    bool hookedWhileRunning = false;    // the hook was on the main window while it ran
    std::optional<LONG_PTR> procAtEnd;  // the main window's procedure as the window went
};

// The main window went (closed, or destroyed from outside): its Unload event unhooked it before
// it went, and the program ended with 0 and no form loaded.
inline void ExpectEndedByTheMainWindowGoing(const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_FALSE(end.byFailsafe) << "ended by the program, not by the failsafe";
    EXPECT_TRUE(end.hookedWhileRunning);
    EXPECT_FALSE(Forms::DefaultInstance<frmOrvane>().IsLoaded());
    EXPECT_EQ(Forms::LoadedFormCount(), 0);
    ASSERT_TRUE(end.procAtEnd.has_value()) << "the window was destroyed";
    EXPECT_EQ(*end.procAtEnd, Menu::PreviousWindowProc)
        << "the previous procedure is back before the window goes";
    EXPECT_NE(*end.procAtEnd, reinterpret_cast<LONG_PTR>(&Menu::WindowProc));
}

}  // namespace TestSupport
