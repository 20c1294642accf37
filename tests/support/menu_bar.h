// Reading and working the screen's menu bar (platform/qt/menu_bar_widget.h) from tests.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/popup_cascade.h"
#include "platform/qt/runtime_internal.h"
#include "tests/support/widgets.h"

namespace TestSupport {

using Forms::QtRendering::MenuBarWidget;
using Forms::QtRendering::PopupCascade;
using Forms::QtRendering::PopupWindow;

// The window's screen menu bar; nullptr until the window first has a menu bar.
inline MenuBarWidget* ScreenMenuBarOf(HWND hWnd) {
    return Forms::QtRendering::FormMenuBar(hWnd);
}

// The captions of the bar's entries, in order, those in its overflow popup included.
inline std::vector<std::string> BarTexts(const MenuBarWidget* bar) {
    std::vector<std::string> texts;
    for (int i = 0; bar && i < bar->EntryCount(); ++i) {
        texts.push_back(bar->EntryText(i).toStdString());
    }
    return texts;
}

// The position of the first entry with that caption; -1 for none.
inline int BarEntryNamed(const MenuBarWidget* bar, const QString& caption) {
    for (int i = 0; bar && i < bar->EntryCount(); ++i) {
        if (bar->EntryText(i) == caption) {
            return i;
        }
    }
    return -1;
}

// Opens the popup of the entry with that caption as a click on it does; nullptr for none.
inline PopupWindow* OpenBarEntry(MenuBarWidget* bar, const QString& caption) {
    const int entry = BarEntryNamed(bar, caption);
    return entry >= 0 ? bar->Open(entry) : nullptr;
}

// Opens the popups along the path on the bar, as a person would: the bar entry, then each nested
// popup from its entry. Returns the innermost popup (open), or nullptr.
inline PopupWindow* OpenOnScreen(MenuBarWidget* bar, const std::vector<QString>& path) {
    PopupWindow* menu = bar && !path.empty() ? OpenBarEntry(bar, path.front()) : nullptr;
    for (size_t i = 1; menu && i < path.size(); ++i) {
        menu = menu->OpenRow(menu->RowNamed(path[i]));
    }
    return menu;
}

// The captions of a popup's entries, in order (those scrolled out of view too).
inline std::vector<std::string> RowTexts(const PopupWindow* popup) {
    std::vector<std::string> texts;
    for (int row = 0; popup && row < popup->RowCount(); ++row) {
        texts.push_back(popup->RowCaption(row).toStdString());
    }
    return texts;
}

// The popup that has the keyboard (the innermost open one); nullptr for none.
inline PopupWindow* KeyboardPopup() {
    return qobject_cast<PopupWindow*>(QApplication::activePopupWidget());
}

// The caption of a popup's highlighted entry, "-" for none.
inline std::string CurrentText(const PopupWindow* popup) {
    return popup && popup->Current() >= 0 ? popup->RowCaption(popup->Current()).toStdString()
                                          : std::string("-");
}

// Closes every open popup of the bar, as a click elsewhere does.
inline void ClosePopups(MenuBarWidget* bar) {
    if (bar && bar->Popups()) {
        bar->Popups()->Close();
    }
}

// The caption of the highlighted (or open) entry, "-" for none.
inline std::string ActiveBarText(const MenuBarWidget* bar) {
    if (!bar || bar->ActiveEntry() < 0) {
        return "-";
    }
    return bar->ActiveEntry() < bar->ShownCount() ? bar->EntryText(bar->ActiveEntry()).toStdString()
                                                  : std::string("(overflow)");
}

}  // namespace TestSupport
