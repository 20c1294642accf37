// The debug output of one action, and the dump's rows after the two adds every system's dump
// test makes: "File" > "Open" and "Edit" > "Copy".
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "forms/frmOrvane.h"
#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/forms.h"
#include "platform/window_system.h"

namespace TestSupport {

// What act wrote to the debug output; the output goes nowhere afterwards.
inline std::string DebugOutputOf(const std::function<void()>& act) {
    std::ostringstream trace;
    Forms::Debug::SetSink(&trace);
    act();
    Forms::Debug::SetSink(nullptr);
    return trace.str();
}

// File and Edit on the bar; Open is the design-time item, Copy the first made at run time.
inline std::vector<std::string> FileOpenEditCopyRows() {
    frmOrvane& main = Forms::DefaultInstance<frmOrvane>();
    const HMENU hBar = GetMenu(main.hWnd());
    return {
        Menu::FormatTraceRow("File", hBar, -1, 0),
        Menu::FormatTraceRow("Open", GetSubMenu(hBar, 0), main.mnuMenuItem.CommandId(), 0),
        Menu::FormatTraceRow("Edit", hBar, -1, 1),
        Menu::FormatTraceRow("Copy", GetSubMenu(hBar, 1), 100, 0),
    };
}

}  // namespace TestSupport
