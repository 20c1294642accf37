// The test windows and handles on the program's own window and menu service.
#include "tests/support/test_handles.h"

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

}  // namespace TestSupport
