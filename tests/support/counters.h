// The menu engine's three counters: set for a test, and given back after it as they were, so
// that a test that sets them near their end disturbs no other test.
#pragma once

#include "menu/menu.h"
#include "platform/forms_runtime/runtime_types.h"

namespace TestSupport {

inline void SetCounters(Forms::Integer menuId, Forms::Integer itemName,
                        Forms::Integer submenuName) {
    Menu::MenuIdCounter = menuId;
    Menu::ItemNameCounter = itemName;
    Menu::SubmenuNameCounter = submenuName;
}

// Keeps the counters as they are when made and puts them back when destroyed.
class SavedCounters {
  public:
    SavedCounters() = default;
    ~SavedCounters() { SetCounters(menuId_, itemName_, submenuName_); }
    SavedCounters(const SavedCounters&) = delete;
    SavedCounters& operator=(const SavedCounters&) = delete;

  private:
    Forms::Integer menuId_ = Menu::MenuIdCounter;
    Forms::Integer itemName_ = Menu::ItemNameCounter;
    Forms::Integer submenuName_ = Menu::SubmenuNameCounter;
};

}  // namespace TestSupport
