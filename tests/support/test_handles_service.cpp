// The test windows and handles on the program's own window and menu service.
#include "tests/support/test_handles.h"

#include "platform/window_service/window_service_audit.h"

namespace TestSupport {

namespace {
LRESULT QuietWindowProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}
}  // namespace

HWND CreatePlainWindow() {
    return CreateWindowA(QuietWindowProc, HWND{});
}

HMENU MenuHandleFromNumber(uint32_t number) {
    return HMENU{number};
}

std::optional<size_t> LiveWindows() {
    return LiveWindowCount();
}

std::optional<size_t> LiveMenus() {
    return LiveMenuCount();
}

std::string WindowSystemProblem() {
    std::string problem;
    return CheckWindowServiceInvariants(&problem) ? "" : problem;
}

}  // namespace TestSupport
