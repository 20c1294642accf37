#include "forms/frmOrvane.h"

#include <string>

#include "forms/icons.h"
#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"

namespace {

// The program's name: the main window's caption, and the title of its reports and prompts.
constexpr const char* kProgramName = "Orvane";

Forms::FormDesign MainWindowDesign() {
    return {.Caption = kProgramName,
            .ClientWidth = 3840,
            .ClientHeight = 1545,
            .Border = Forms::BorderStyle::FixedSingle,
            .MinButton = false,
            .MaxButton = false,
            .Position = Forms::StartUpPosition::CenterScreen,
            .ShowInTaskbar = true,
            .AutoRedraw = true,
            .Icon = Icons::MainWindow()};
}

}  // namespace

frmOrvane::frmOrvane()
    : Form(MainWindowDesign()),
      cmdAddMenu(*this, "Add Item to Menu Bar", {803, 240, 2235, 375}, 0,
                 [this] { cmdAddMenu_Click(); }),
      cmdDumpToDebug(*this, "Dump  to Debug Window", {803, 720, 2235, 375}, 1,
                     [this] { cmdDumpToDebug_Click(); }),
      mnuSubMenu(*this, "", false),
      mnuMenuItem(mnuSubMenu, "", true) {
    // The main window is the first thing the program makes, so it names the program.
    Forms::SetProgramName(kProgramName);
}

void frmOrvane::Form_Load() {
    SetAutoRedraw(true);
    Menu::HookWindow(*this);
}

void frmOrvane::Form_Unload(int16_t& Cancel) {
    (void)Cancel;
    Menu::UnhookWindow(*this);
}

void frmOrvane::cmdAddMenu_Click() {
    std::string strSubMenuCaption;
    std::string strItemCaption;
    if (Menu::PromptMenuAndItem(strSubMenuCaption, strItemCaption)) {
        if (!mnuSubMenu.Visible()) {
            // The design-time popup is used once; after that it keeps Visible true even when
            // its items have all been deleted, so later popups are made at run time.
            mnuSubMenu.SetVisible(true);
            mnuSubMenu.SetCaption(strSubMenuCaption);
            mnuMenuItem.SetCaption(strItemCaption);
        } else {
            Menu::AddSubMenu(GetMenu(hWnd()), strSubMenuCaption, strItemCaption);
        }
    }
    DrawMenuBar(hWnd());
}

void frmOrvane::cmdDumpToDebug_Click() {
    // Both write only in a debugging build; the whole table goes out in blocks.
    const Forms::Debug::Block block;
    Menu::WriteTraceHeading();
    Menu::DumpMenu(GetMenu(hWnd()));
}
