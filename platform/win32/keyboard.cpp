// The forms' keyboard on Win32 (see runtime_internal.h).
#include "platform/win32/form_view.h"

namespace Forms::Win32Rendering {

// The program's keyboard in its forms. IsDialogMessage is not used: it turns Enter and Esc into
// WM_COMMAND IDOK / IDCANCEL with lParam 0, which a subclass of the main window would take for
// the menu commands 1 and 2. Tab moves through the tab order, the arrows through an option
// group (selecting as they go), Enter presses the focused push button (Space does that in the
// button itself); Alt and the menu keys are the window system's.
bool HandleFormKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) {
        return false;
    }
    Form* form = Form::Impl::FormOf(GetAncestor(msg.hwnd, GA_ROOT));
    Win32FormView* view = form ? ViewOf(*form) : nullptr;
    if (!view) {
        return false;
    }
    const HWND focus = GetFocus();
    const bool onControl = focus && GetParent(focus) == view->client;
    const LONG kind = onControl ? (GetWindowLongA(focus, GWL_STYLE) & BS_TYPEMASK) : -1;
    switch (msg.wParam) {
        case VK_TAB: {
            if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) {
                return false;
            }
            GiveGroupTabStops(*form);
            const bool back = GetKeyState(VK_SHIFT) < 0;
            if (HWND next = GetNextDlgTabItem(view->client, onControl ? focus : nullptr, back)) {
                SetFocus(next);
            }
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (kind != BS_AUTORADIOBUTTON) {
                return false;
            }
            const bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
            if (HWND next = GetNextDlgGroupItem(view->client, focus, back); next && next != focus) {
                SetFocus(next);
                SendMessageA(next, BM_CLICK, 0, 0);
                GiveGroupTabStops(*form);
            }
            return true;
        }
        case VK_RETURN:
            if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
                SendMessageA(focus, BM_CLICK, 0, 0);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace Forms::Win32Rendering
