// The action dialog: names the clicked menu item and returns what to do at that point of the
// menu tree.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms_runtime/forms.h"

// The action code. Each code is the index of the option button in optAction that stands for
// it, so the dialog's result is simply the index of the selected option.
enum class MenuAction : int32_t {
    Continue = 0,
    InsertItemBefore = 1,
    InsertItemAfter = 2,
    InsertSubMenuBefore = 3,
    InsertSubMenuAfter = 4,
    DeleteItem = 5,
};

class frmMenuItem : public Forms::Form {
  public:
    frmMenuItem();

    // Shows the dialog modally for the item captioned strMenuItemCaption and returns the chosen
    // action once the dialog has unloaded itself: the selected option for "Ok", Continue for
    // the close box. Every call starts from the design state.
    MenuAction ProcessMenuClick(std::string strMenuItemCaption);

    Forms::Frame fraAction;
    Forms::OptionButtonArray optAction;
    Forms::CommandButton cmdOk;

  protected:
    void Form_Load() override;

  private:
    int32_t SelectedAction();
    void cmdOk_Click();

    // Outlives the dialog's window, so ProcessMenuClick reads it after the modal display.
    MenuAction ChosenAction = MenuAction::Continue;
};
