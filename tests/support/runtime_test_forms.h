// The forms the forms runtime's tests are made of, toolkit-free: a form with two buttons, a
// frame of two options and design-time menus, whose events write a log; the subclass that logs
// the messages reaching it; and the changes of the design-time menus with the menu bar each
// leaves. The core's test (tests/forms_core_test.cpp, on a renderer of the tests' own) and the
// Qt rendering's (tests/forms_runtime_test.cpp) share them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms_runtime/forms.h"
#include "platform/window_system.h"

namespace TestSupport {

inline const char* const kTestIcon16[] = {
    "16 16 2 1",        "  c None",         ". c #2040C0",      "................",
    ".              .", ".              .", ".              .", ".              .",
    ".              .", ".              .", ".              .", ".              .",
    ".              .", ".              .", ".              .", ".              .",
    ".              .", ".              .", "................",
};

inline Forms::FormDesign MainDesign() {
    Forms::FormDesign design;
    design.Caption = "Runtime test";
    design.ClientWidth = 4200;
    design.ClientHeight = 2400;
    design.Border = Forms::BorderStyle::FixedSingle;
    design.Position = Forms::StartUpPosition::CenterScreen;
    design.ShowInTaskbar = true;
    design.AutoRedraw = false;
    design.Icon = {kTestIcon16};
    return design;
}

inline Forms::FormDesign DialogDesign() {
    Forms::FormDesign design = MainDesign();
    design.Caption = "Runtime dialog";
    design.Border = Forms::BorderStyle::FixedDialog;
    design.Position = Forms::StartUpPosition::WindowsDefault;
    design.ShowInTaskbar = false;
    return design;
}

// Tab indexes: fraGroup 0, cmdFirst 1, Beta 2, Alpha 3, cmdSecond 4.
class TestForm : public Forms::Form {
  public:
    explicit TestForm(Forms::FormDesign design = MainDesign()) : Form(std::move(design)) {}

    Forms::CommandButton cmdFirst{*this, "&First", {120, 120, 1200, 375}, 1, [this] {
                                      log.push_back("cmdFirst_Click");
                                      if (onFirstClick) {
                                          onFirstClick();
                                      }
                                  }};
    Forms::Frame fraGroup{*this, "Group", {120, 600, 2700, 1500}, 0};
    Forms::OptionButtonArray optChoice{*this,
                                       fraGroup,
                                       {
                                           {"Alpha", {180, 300, 1200, 315}, 3, true},
                                           {"Beta", {180, 720, 1200, 315}, 2, false},
                                       }};
    Forms::CommandButton cmdSecond{
        *this, "Second", {1500, 120, 1200, 375}, 4, [this] { log.push_back("cmdSecond_Click"); }};
    Forms::MenuControl mnuFile{*this, "&File", false};
    Forms::MenuControl mnuOpen{mnuFile, "&Open\tCtrl+O", true, [this] {
                                   log.push_back("mnuOpen_Click");
                                   if (onOpenClick) {
                                       onOpenClick();
                                   }
                               }};
    Forms::MenuControl mnuHidden{mnuFile, "Hidden", false};
    Forms::MenuControl mnuEdit{*this, "&Edit", true};
    Forms::MenuControl mnuCopy{mnuEdit, "Copy", true};

    // The form's own variables: they outlive every unload.
    std::vector<std::string> log;
    int loads = 0;
    int16_t cancelUnload = 0;
    int32_t chosen = -1;
    std::function<void()> onLoad;
    std::function<void()> onUnload;
    std::function<void()> onFirstClick;
    std::function<void()> onOpenClick;

    int32_t Selected() {
        for (Forms::Integer i = 0; i <= optChoice.Count() - 1; i += 1) {
            if (optChoice(i).Value()) {
                return i.Widen();
            }
        }
        return -1;
    }

  protected:
    void Form_Load() override {
        ++loads;
        log.push_back("Form_Load");
        if (onLoad) {
            onLoad();
        }
    }
    void Form_Unload(int16_t& Cancel) override {
        log.push_back("Form_Unload");
        Cancel = cancelUnload;
        if (onUnload) {
            onUnload();
        }
    }
};

// ---- A subclass ---------------------------------------------------------------------------------

// A subclass installed with SetWindowLongA: logs WM_COMMAND and WM_CLOSE into the form's log,
// then passes every message on.
inline std::vector<std::string>* subclassLog = nullptr;
inline LONG_PTR previousProc = 0;

inline LRESULT CALLBACK SubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (subclassLog && uMsg == WM_COMMAND) {
        subclassLog->push_back("WM_COMMAND " + std::to_string(wParam & 0xFFFF) + " " +
                               std::to_string(lParam));
    } else if (subclassLog && uMsg == WM_CLOSE) {
        subclassLog->push_back("WM_CLOSE");
    }
    return CallWindowProcA(reinterpret_cast<WNDPROC>(previousProc), hWnd, uMsg, wParam, lParam);
}

inline void Subclass(TestForm& form) {
    subclassLog = &form.log;
    previousProc =
        SetWindowLongA(form.hWnd(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
}

// ---- The design-time menus ----------------------------------------------------------------------

// A change of the form's design-time menus (or of the program's entries beside them) and the
// menu bar it leaves, in the menu tree notation (tests/support/menu_tree_text.h).
struct DesignMenuStep {
    const char* what;
    std::function<void()> act;
    std::string tree;
};

// The changes, in order, from a form just shown. The program puts a popup of its own on the bar
// on the way; the last step leaves the window without a menu bar.
inline std::vector<DesignMenuStep> DesignMenuSteps(TestForm& form) {
    const HWND hWnd = form.hWnd();
    const std::string open = "=" + std::to_string(form.mnuOpen.CommandId());
    const std::string hidden = "=" + std::to_string(form.mnuHidden.CommandId());
    const std::string edit = "&Edit{Copy=" + std::to_string(form.mnuCopy.CommandId()) + "}";
    const HMENU user = CreatePopupMenu();
    AppendMenuA(user, MF_STRING, 300, "Mine");
    TestForm* f = &form;
    return {
        {"at load only the visible top-level menu is on the bar, with its visible items", [] {},
         edit},
        {"showing a menu puts its popup on the bar in design order",
         [f] { f->mnuFile.SetVisible(true); }, "&File{&Open\tCtrl+O" + open + "} " + edit},
        {"a top-level caption changes in place, found by its popup among the program's entries",
         [f, hWnd, user] {
             InsertMenuA(GetMenu(hWnd), 0, MF_BYPOSITION | MF_POPUP, PopupItemId(user), "User");
             f->mnuFile.SetCaption("Fi&le");
         },
         "User{Mine=300} Fi&le{&Open\tCtrl+O" + open + "} " + edit},
        {"an item's caption changes in place", [f] { f->mnuOpen.SetCaption("Open &again"); },
         "User{Mine=300} Fi&le{Open &again" + open + "} " + edit},
        {"a hidden item shown comes after its visible sibling",
         [f] { f->mnuHidden.SetVisible(true); },
         "User{Mine=300} Fi&le{Open &again" + open + " Hidden" + hidden + "} " + edit},
        {"and hidden again goes", [f] { f->mnuHidden.SetVisible(false); },
         "User{Mine=300} Fi&le{Open &again" + open + "} " + edit},
        {"hidden top-level menus leave the bar; the program's entry stays",
         [f] {
             f->mnuEdit.SetVisible(false);
             f->mnuFile.SetVisible(false);
             EXPECT_FALSE(f->mnuFile.Visible());
         },
         "User{Mine=300}"},
        {"shown again, each comes back next to its design neighbour",
         [f] {
             f->mnuFile.SetVisible(true);
             f->mnuEdit.SetVisible(true);
         },
         "User{Mine=300} Fi&le{Open &again" + open + "} " + edit},
        {"the program takes the design popup off the bar: Visible stays, nothing comes back",
         [f, hWnd] {
             RemoveMenu(GetMenu(hWnd), 1, MF_BYPOSITION);
             f->mnuFile.SetCaption("Gone");
             DrawMenuBar(hWnd);
             EXPECT_TRUE(f->mnuFile.Visible());
             EXPECT_EQ(f->mnuFile.Caption(), "Gone");
         },
         "User{Mine=300} " + edit},
        {"with no menu left on it the window has no menu bar",
         [f, hWnd] {
             RemoveMenu(GetMenu(hWnd), 0, MF_BYPOSITION);
             f->mnuEdit.SetVisible(false);
         },
         ""},
    };
}

}  // namespace TestSupport
