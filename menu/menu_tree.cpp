// Searching, taking apart and walking the live menu tree. Nothing is cached: every call reads
// the menus afresh through the window and menu service.
#include <array>
#include <string>
#include <string_view>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/text.h"

namespace Menu {

namespace {

constexpr int32_t kCaptionBufferLength = 256;

// The caption of an entry, read into a buffer of 256 blanks: at most 255 bytes come back. The
// buffer lives on the stack, so a caption short enough for std::string's own storage costs no
// allocation at all (the dump reads every entry's).
std::string ReadMenuString(HMENU hMenu, UINT uIDItem, UINT uFlag) {
    std::array<char, kCaptionBufferLength> strBuffer;
    strBuffer.fill(' ');
    const std::string_view buffer(strBuffer.data(), strBuffer.size());
    const int nLength = GetMenuStringA(hMenu, uIDItem, strBuffer.data(), Forms::Len(buffer), uFlag);
    return Forms::Left(buffer, nLength);
}

// Reads one entry and writes its trace row; returns its identifier. Kept apart from DumpMenu, and
// never inlined into it, so that the caption and its 256-byte buffer are gone before the walk
// descends into a popup: a chain of 32,668 popups recurses as deep, and with the buffer in
// every level's frame an optimised build runs out of stack.
[[gnu::noinline]] int32_t DumpEntry(HMENU hMenu, int32_t nPosition) {
    const std::string strCaption =
        ReadMenuString(hMenu, static_cast<UINT>(nPosition), MF_BYPOSITION);
    const auto nID = static_cast<int32_t>(GetMenuItemID(hMenu, nPosition));
    if constexpr (Forms::Debug::Enabled) {
        Forms::Debug::Print(FormatTraceRow(strCaption, hMenu, nID, nPosition));
    }
    return nID;
}

}  // namespace

std::string GetMenuCaption(HWND hWnd, int32_t nID) {
    const HMENU hMenu = GetMenu(hWnd);
    if (!hMenu) {
        return "";
    }
    return ReadMenuString(hMenu, static_cast<UINT>(nID), MF_BYCOMMAND);
}

Boolean FindMenuItem(HMENU hMenu, int32_t nID, HMENU& hFoundMenu, int32_t& nFoundPosition) {
    const int32_t nCount = GetMenuItemCount(hMenu);
    for (int32_t nPosition = 0; nPosition < nCount; ++nPosition) {
        const auto nItemID = static_cast<int32_t>(GetMenuItemID(hMenu, nPosition));
        // The comparison comes before the popup test, so searching for -1 finds the first popup
        // entry itself.
        if (nItemID == nID) {
            hFoundMenu = hMenu;
            nFoundPosition = nPosition;
            return Forms::True;
        }
        if (nItemID == -1 &&
            FindMenuItem(GetSubMenu(hMenu, nPosition), nID, hFoundMenu, nFoundPosition)) {
            return Forms::True;
        }
    }
    return Forms::False;
}

int32_t FindParentMenu(HMENU hMenu, HMENU hPopup, HMENU& hParentMenu, int32_t& nParentPosition) {
    bool bFound = false;
    const int32_t nCount = GetMenuItemCount(hMenu);
    // The scan goes on after a match: a popup hangs from one entry only, so a later match cannot
    // happen and the first one's outputs stand.
    for (int32_t nPosition = 0; nPosition < nCount; ++nPosition) {
        if (static_cast<int32_t>(GetMenuItemID(hMenu, nPosition)) != -1) {
            continue;
        }
        const HMENU hSubMenu = GetSubMenu(hMenu, nPosition);
        if (hSubMenu == hPopup) {
            hParentMenu = hMenu;
            nParentPosition = nPosition;
            bFound = true;
        } else if (FindParentMenu(hSubMenu, hPopup, hParentMenu, nParentPosition) == -1) {
            bFound = true;
        }
    }
    return bFound ? -1 : 0;
}

void DeleteMenuItem(HMENU hTopMenu, HMENU hMenu, int32_t nPosition) {
    // Each pass is one step of the cascade: the removal, then, if that emptied the menu, the
    // entry it hung from, by the same rules. A loop rather than a self-call, so that a popup
    // chain of any depth climbs without growing the stack.
    for (;;) {
        HMENU hParentMenu{};
        int32_t nParentPosition = 0;
        bool bCascade = false;
        // The count is read before the removal, and the parent sought while this menu still
        // hangs from it.
        if (GetMenuItemCount(hMenu) == 1) {
            bCascade = FindParentMenu(hTopMenu, hMenu, hParentMenu, nParentPosition) != 0;
        }
        // Detaches the entry; a popup that hung from it stays valid with its entries.
        RemoveMenu(hMenu, static_cast<UINT>(nPosition), MF_BYPOSITION);
        if (!bCascade) {
            return;
        }
        hMenu = hParentMenu;
        nPosition = nParentPosition;
    }
}

void DumpMenu(HMENU hMenu) {
    const int32_t nCount = GetMenuItemCount(hMenu);
    for (int32_t nPosition = 0; nPosition < nCount; ++nPosition) {
        if (DumpEntry(hMenu, nPosition) == -1) {
            DumpMenu(GetSubMenu(hMenu, nPosition));
        }
    }
}

}  // namespace Menu
