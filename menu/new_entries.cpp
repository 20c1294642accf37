// New menu entries: command identifiers, default captions, the caption prompts, new popups.
#include <string>

#include "menu/menu.h"
#include "platform/forms_runtime/text.h"

namespace Menu {

Integer MenuIdCounter;
Integer ItemNameCounter;
Integer SubmenuNameCounter;

namespace {

constexpr const char* kPromptTitle = "Add menu";
constexpr const char* kMenuCaptionPrompt = "Please enter the new menu caption:";
constexpr const char* kSubMenuCaptionPrompt = "Please enter the new sub menu caption:";

// Advances a counter; one that holds 32767 keeps it and raises the overflow error with a
// sentence that tells the user which numbers ran out.
void Advance(Integer& counter) {
    if (counter == Integer::Max) {
        Forms::RaiseError(Forms::ErrOverflow,
                          Forms::ProgramName() +
                              " has no numbers left for new menu entries (command identifiers and "
                              "the numbers of the default captions stop at 32767), so the action "
                              "was not carried out.");
    }
    counter += 1;
}

std::string NextName(Integer& counter, const char* prefix) {
    Advance(counter);
    return prefix + Forms::Format(counter, "00");
}

}  // namespace

Integer NextMenuId() {
    if (MenuIdCounter == 0) {
        MenuIdCounter = 100;
    } else {
        Advance(MenuIdCounter);
    }
    return MenuIdCounter;
}

std::string NextItemName() {
    return NextName(ItemNameCounter, "Item_");
}

std::string NextSubmenuName() {
    return NextName(SubmenuNameCounter, "Submenu_");
}

Boolean PromptMenuItem(std::string& strItemCaption) {
    strItemCaption = NextItemName();
    strItemCaption = Forms::InputBox(kMenuCaptionPrompt, kPromptTitle, strItemCaption);
    return Forms::ToBoolean(!strItemCaption.empty());
}

Boolean PromptMenuAndItem(std::string& strSubMenuCaption, std::string& strItemCaption) {
    strSubMenuCaption = NextSubmenuName();
    strSubMenuCaption = Forms::InputBox(kMenuCaptionPrompt, kPromptTitle, strSubMenuCaption);
    if (!strSubMenuCaption.empty()) {
        strItemCaption = NextItemName();
        strItemCaption = Forms::InputBox(kSubMenuCaptionPrompt, kPromptTitle, strItemCaption);
    }
    return Forms::ToBoolean(!strItemCaption.empty() && !strSubMenuCaption.empty());
}

void AddSubMenu(HMENU hParentMenu, const std::string& strSubMenuCaption,
                const std::string& strItemCaption, std::optional<int32_t> position) {
    // The identifier first: should NextMenuId overflow, no popup has been made yet, so none is
    // left hanging nowhere.
    const int32_t nID = NextMenuId().Widen();
    const HMENU hPopup = CreatePopupMenu();
    AppendMenuA(hPopup, MF_STRING, static_cast<UINT_PTR>(nID), strItemCaption.c_str());
    // The popup now hangs from its entry in hParentMenu, which owns it from here on.
    if (!position) {
        AppendMenuA(hParentMenu, MF_POPUP, PopupItemId(hPopup), strSubMenuCaption.c_str());
    } else {
        InsertMenuA(hParentMenu, static_cast<UINT>(*position), MF_BYPOSITION | MF_POPUP,
                    PopupItemId(hPopup), strSubMenuCaption.c_str());
    }
}

}  // namespace Menu
