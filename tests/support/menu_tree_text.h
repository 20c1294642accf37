// A live menu tree as one line of text, read through the window and menu service:
// "Open=1 Recent{a.txt=2} Quit=3". Entries are separated by a blank, a plain item is
// caption=identifier, a popup entry is caption{its entries}. A popup entry that reads an
// identifier other than -1 is marked "!id". An empty menu, or none, is "".
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/window_system.h"
#include "tests/support/captions.h"

namespace TestSupport {

// Identifiers written as a name instead of their number, e.g. {{designId, "mnu"}}.
using IdNames = std::map<int32_t, std::string>;

inline std::string MenuTreeText(HMENU hMenu, const IdNames& names = {}) {
    std::string text;
    for (int position = 0; position < GetMenuItemCount(hMenu); ++position) {
        text += (position > 0 ? " " : "") + CaptionAt(hMenu, position);
        const auto id = static_cast<int32_t>(GetMenuItemID(hMenu, position));
        if (const HMENU hPopup = GetSubMenu(hMenu, position)) {
            text += "{" + MenuTreeText(hPopup, names) + "}" + (id != -1 ? "!id" : "");
        } else if (const auto name = names.find(id); name != names.end()) {
            text += "=" + name->second;
        } else {
            text += "=" + std::to_string(id);
        }
    }
    return text;
}

}  // namespace TestSupport
