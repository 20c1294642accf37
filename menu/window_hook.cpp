// The window hook: every message to the main window passes WindowProc first, and each menu
// command becomes the edit of the menu tree that the user chooses in the action dialog.
#include <string>
#include <type_traits>

#include "forms/frmMenuItem.h"
#include "menu/menu.h"

namespace Menu {

LONG_PTR PreviousWindowProc = 0;

// The window system calls WindowProc as a window procedure: a mismatch in the calling
// convention would pass the arguments wrongly without any other sign.
static_assert(std::is_same_v<decltype(&WindowProc), WNDPROC>);

// Shows the form (modeless) and installs WindowProc in front of its procedure. Hook one window
// once: hooking again before UnhookWindow would make PreviousWindowProc point at WindowProc.
void HookWindow(Forms::Form& form) {
    form.Show();
    PreviousWindowProc =
        SetWindowLongA(form.hWnd(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
}

// Puts the procedure that HookWindow replaced back. PreviousWindowProc keeps its value.
void UnhookWindow(Forms::Form& form) {
    SetWindowLongA(form.hWnd(), GWL_WNDPROC, PreviousWindowProc);
}

LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // lParam 0 tells a menu command from a control's notification, such as a button click.
    if (uMsg == WM_COMMAND && lParam == 0) {
        // The whole wParam is the identifier, not only its low 16 bits.
        HandleMenuCommand(hWnd, static_cast<int32_t>(wParam));
    }
    // The edit is complete before the runtime's own procedure sees the command.
    return CallWindowProcA(reinterpret_cast<WNDPROC>(PreviousWindowProc), hWnd, uMsg, wParam,
                           lParam);
}

void HandleMenuCommand(const HWND& hWnd, const int32_t& nID) {
    std::string strCaption = GetMenuCaption(hWnd, nID);
    const MenuAction action = Forms::DefaultInstance<frmMenuItem>().ProcessMenuClick(strCaption);
    if (action == MenuAction::Continue) {
        return;
    }

    const HMENU hMenuBar = GetMenu(hWnd);
    HMENU hParentMenu{};
    int32_t nPosition = 0;
    if (!FindMenuItem(hMenuBar, nID, hParentMenu, nPosition)) {
        return;
    }

    // Every insertion goes into the menu that directly holds the clicked item. The prompts
    // write the new item's caption over the clicked one; identifiers are taken only after a
    // prompt was answered, so a cancelled insertion spends none.
    std::string strSubMenuCaption;
    switch (action) {
        case MenuAction::InsertItemBefore:
        case MenuAction::InsertItemAfter:
            if (PromptMenuItem(strCaption)) {
                const Integer nNewId = NextMenuId();
                const int32_t nAt =
                    action == MenuAction::InsertItemBefore ? nPosition : nPosition + 1;
                InsertMenuA(hParentMenu, static_cast<UINT>(nAt), MF_BYPOSITION,
                            static_cast<UINT_PTR>(nNewId.Widen()), strCaption.c_str());
            }
            break;
        case MenuAction::InsertSubMenuBefore:
        case MenuAction::InsertSubMenuAfter:
            if (PromptMenuAndItem(strSubMenuCaption, strCaption)) {
                AddSubMenu(hParentMenu, strSubMenuCaption, strCaption,
                           action == MenuAction::InsertSubMenuBefore ? nPosition : nPosition + 1);
            }
            break;
        case MenuAction::DeleteItem:
            DeleteMenuItem(hMenuBar, hParentMenu, nPosition);
            break;
        default:
            break;
    }

    // Redrawn after every action but Continue, also when a prompt was cancelled.
    DrawMenuBar(hWnd);
}

}  // namespace Menu
