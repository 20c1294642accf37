// The tests' menu tree notation, both ways, through the window and menu service only: a live tree
// read as one line of text, and a tree built from such a line.
//
//   "Open=1 Recent{a.txt=2} Quit=3"
//
// Entries are separated by a blank, a plain item is caption=identifier, a popup entry is
// caption{its entries}. An empty menu is "". When read, a popup entry that reads an identifier
// other than -1 is marked "!id", and a menu that is none reads as "".
#pragma once

#include <charconv>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/window_system.h"
#include "tests/support/captions.h"

namespace TestSupport {

// ---- Reading a live tree ------------------------------------------------------------------------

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

// ---- Building a tree ----------------------------------------------------------------------------
// A caption is written as it is, so it holds no blank, '=', '{' or '}'; text that does not
// follow the notation throws std::invalid_argument. Popups are made in the order they are
// written, each filled before its entry is appended.

namespace MenuTreeTextParts {

[[noreturn]] inline void NotTheNotation(std::string_view text, size_t at, const char* what) {
    throw std::invalid_argument("menu tree text \"" + std::string(text) + "\", at " +
                                std::to_string(at) + ": " + what);
}

// Appends the entries written from `at` up to the '}' that closes them (or the end of the text)
// and leaves `at` there.
inline void AppendEntries(HMENU hMenu, std::string_view text, size_t& at) {
    const auto endsEntry = [&](size_t i) {
        return i == text.size() || text[i] == ' ' || text[i] == '}';
    };
    while (at < text.size() && text[at] != '}') {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const size_t start = at;
        while (!endsEntry(at) && text[at] != '=' && text[at] != '{') {
            ++at;
        }
        const std::string caption(text.substr(start, at - start));
        if (at < text.size() && text[at] == '=') {
            int32_t id = 0;
            const char* const first = text.data() + at + 1;
            const char* const last = text.data() + text.size();
            const auto [end, error] = std::from_chars(first, last, id);
            at = static_cast<size_t>(end - text.data());
            if (error != std::errc{} || !endsEntry(at)) {
                NotTheNotation(text, at, "'=' takes an identifier, then a blank");
            }
            AppendMenuA(hMenu, MF_STRING, static_cast<UINT_PTR>(id), caption.c_str());
        } else if (at < text.size() && text[at] == '{') {
            ++at;
            const HMENU hPopup = CreatePopupMenu();
            AppendEntries(hPopup, text, at);
            if (at == text.size()) {
                NotTheNotation(text, at, "a '{' is not closed");
            }
            ++at;
            if (!endsEntry(at)) {
                NotTheNotation(text, at, "a blank must follow '}'");
            }
            AppendMenuA(hMenu, MF_POPUP, PopupItemId(hPopup), caption.c_str());
        } else {
            NotTheNotation(text, at, "an entry needs '=' or '{'");
        }
    }
}

}  // namespace MenuTreeTextParts

// Appends the entries the text describes to hMenu, making a new popup for every popup entry.
inline void AppendMenuTree(HMENU hMenu, std::string_view text) {
    size_t at = 0;
    MenuTreeTextParts::AppendEntries(hMenu, text, at);
    if (at != text.size()) {
        MenuTreeTextParts::NotTheNotation(text, at, "a '}' closes nothing");
    }
}

// A new menu bar holding the entries the text describes.
inline HMENU BuildBar(std::string_view text) {
    const HMENU hBar = CreateMenu();
    AppendMenuTree(hBar, text);
    return hBar;
}

// A new popup holding the entries the text describes.
inline HMENU BuildPopup(std::string_view text) {
    const HMENU hPopup = CreatePopupMenu();
    AppendMenuTree(hPopup, text);
    return hPopup;
}

// A popup of plain items appended to hMenu: for captions the notation cannot write (blanks, '=',
// braces), each given as it is.
struct PlainItem {
    std::string caption;
    UINT_PTR id;
};
inline void AppendPopupOfItems(HMENU hMenu, const std::string& caption,
                               const std::vector<PlainItem>& items) {
    const HMENU hPopup = CreatePopupMenu();
    for (const PlainItem& item : items) {
        AppendMenuA(hPopup, MF_STRING, item.id, item.caption.c_str());
    }
    AppendMenuA(hMenu, MF_POPUP, PopupItemId(hPopup), caption.c_str());
}

// The popup reached by following the positions from hMenu: {1, 0} is the popup at position 0
// of the popup at position 1, {} is hMenu itself.
inline HMENU SubMenuAt(HMENU hMenu, const std::vector<int>& path) {
    for (const int position : path) {
        hMenu = GetSubMenu(hMenu, position);
    }
    return hMenu;
}

}  // namespace TestSupport
