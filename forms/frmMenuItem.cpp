#include "forms/frmMenuItem.h"

#include "forms/icons.h"

using Forms::Integer;

namespace {

Forms::FormDesign ActionDialogDesign() {
    return {.Caption = "Menu Item was Clicked",
            .ClientWidth = 5910,
            .ClientHeight = 2625,
            .Border = Forms::BorderStyle::FixedDialog,
            .MinButton = false,
            .MaxButton = false,
            .Position = Forms::StartUpPosition::WindowsDefault,
            .ShowInTaskbar = false,
            .Icon = Icons::ActionDialog()};
}

}  // namespace

frmMenuItem::frmMenuItem()
    : Form(ActionDialogDesign()),
      fraAction(*this, "Menu item was clicked.", {60, 60, 5775, 1935}, 0),
      optAction(*this, fraAction,
                {
                    {"Continue.", {180, 360, 1695, 315}, 2, true},
                    {"Insert Item Before this Point.", {180, 780, 2355, 315}, 1, false},
                    {"Insert Item After this Point.", {180, 1200, 2235, 315}, 6, false},
                    {"Insert Sub-menu Before this Point.", {2640, 360, 3015, 315}, 3, false},
                    {"Insert Sub-menu After this Point.", {2640, 780, 3015, 315}, 7, false},
                    {"Delete Item.", {2640, 1200, 1695, 315}, 5, false},
                }),
      cmdOk(*this, "Ok", {120, 2100, 1155, 435}, 4, [this] { cmdOk_Click(); }) {}

// By value: the dialog works on its own copy of the caption.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
MenuAction frmMenuItem::ProcessMenuClick(std::string strMenuItemCaption) {
    // The dialog is unloaded here, so this first touch loads it in its design state and its
    // Load event resets ChosenAction.
    SetCaption(strMenuItemCaption);
    fraAction.SetCaption(strMenuItemCaption + " was clicked.");
    Show(Forms::vbModal);
    return ChosenAction;
}

void frmMenuItem::Form_Load() {
    ChosenAction = MenuAction::Continue;
}

int32_t frmMenuItem::SelectedAction() {
    const Integer last = optAction.Count() - 1;
    for (Integer i = 0; i <= last; i += 1) {
        if (optAction(i).Value()) {
            return i.Widen();
        }
    }
    return static_cast<int32_t>(MenuAction::Continue);
}

void frmMenuItem::cmdOk_Click() {
    // Stored before the unload, which ends the modal display.
    ChosenAction = static_cast<MenuAction>(SelectedAction());
    Unload();
}
