// The main window: the startup form, whose menu bar the user edits while the program runs.
#pragma once

#include <cstdint>

#include "platform/forms_runtime/forms.h"

class frmOrvane : public Forms::Form {
  public:
    frmOrvane();

    Forms::CommandButton cmdAddMenu;
    Forms::CommandButton cmdDumpToDebug;
    // Hidden at start, so the window starts without a menu bar; the first successful "Add Item
    // to Menu Bar" fills it in and shows it.
    Forms::MenuControl mnuSubMenu;
    Forms::MenuControl mnuMenuItem;

  protected:
    // Hooks the window into the window-procedure chain (and shows it).
    void Form_Load() override;
    // Puts the window's previous procedure back; closing always proceeds.
    void Form_Unload(int16_t& Cancel) override;

  private:
    void cmdAddMenu_Click();
    void cmdDumpToDebug_Click();
};
