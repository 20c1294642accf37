// Reading and working the screen's menu bar (platform/qt/menu_bar_widget.h) from tests.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <string>
#include <vector>

#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/runtime_internal.h"
#include "tests/support/widgets.h"

namespace TestSupport {

using Forms::QtRendering::MenuBarWidget;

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
inline QMenu* OpenBarEntry(MenuBarWidget* bar, const QString& caption) {
    const int entry = BarEntryNamed(bar, caption);
    return entry >= 0 ? bar->Open(entry) : nullptr;
}

// Opens the popups along the path on the bar, as a person would: the bar entry, then each nested
// popup from its entry. Returns the innermost popup (open), or nullptr.
inline QMenu* OpenOnScreen(MenuBarWidget* bar, const std::vector<QString>& path) {
    QMenu* menu = bar && !path.empty() ? OpenBarEntry(bar, path.front()) : nullptr;
    for (size_t i = 1; menu && i < path.size(); ++i) {
        QAction* entry = ActionNamed(menu->actions(), path[i]);
        if (!entry || !entry->menu()) {
            return nullptr;
        }
        entry->menu()->popup(menu->mapToGlobal(menu->actionGeometry(entry).topRight()));
        menu = entry->menu();
    }
    return menu;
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
