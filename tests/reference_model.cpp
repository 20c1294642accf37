// The reference model's rules, one function per action a person takes.
#include "tests/reference_model.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Reference {

namespace {

// The last value a counter may reach: at 32766 a request still yields 32767, and the next one
// fails with the counter left unchanged.
constexpr int32_t kCounterMax = 32767;
constexpr int32_t kFirstId = 100;
constexpr const char* kPromptTitle = "Add menu";
constexpr const char* kMenuCaptionMessage = "Please enter the new menu caption:";
constexpr const char* kSubMenuCaptionMessage = "Please enter the new sub menu caption:";

// UTF-8 continuation bytes have the top bits 10, so 0xA9 masks to 0x80 and matches, while 'A'
// (0x41) masks to 0x40 and does not.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Compared as unsigned, so that bytes from 0x80 up pass through unchanged. Where char is
        // signed they would be negative, test below 0x20 and come out as hex escapes.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // An escape such as \x0A for a newline takes four characters and a terminator, so it
            // fits.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// The first `bytes` bytes of text, moved back to the start of a UTF-8 character.
std::string Head(const std::string& text, size_t bytes) {
    // A cut at the very end of the text splits nothing and is left alone. With the two bytes C3 A9
    // and bytes = 1, text[1] is a continuation byte, so the cut moves back to 0 and the result is
    // empty.
    while (bytes > 0 && bytes < text.size() && IsContinuation(text[bytes])) {
        --bytes;
    }
    return text.substr(0, bytes);
}

// The last bytes of the text, with the start moved forward past continuation bytes, so the result
// can be shorter than asked for but does not begin in the middle of a character.
std::string Tail(const std::string& text, size_t bytes) {
    // The size is tested first because the unsigned subtraction would wrap around for a text
    // shorter than the requested tail.
    size_t from = text.size() > bytes ? text.size() - bytes : 0;
    while (from < text.size() && IsContinuation(text[from])) {
        ++from;
    }
    return text.substr(from);
}

}  // namespace

std::string Quote(const std::string& caption) {
    // The limit counts raw bytes, before escaping. A caption of 49 bytes already shows at most its
    // first 24 and last 12, followed by "(49 bytes)".
    if (caption.size() <= 48) {
        return "\"" + Escaped(caption) + "\"";
    }
    return "\"" + Escaped(Head(caption, 24)) + "..." + Escaped(Tail(caption, 12)) + "\"(" +
           std::to_string(caption.size()) + " bytes)";
}

namespace {

Entry Item(std::string caption, int32_t id) {
    Entry entry;
    entry.caption = std::move(caption);
    entry.id = id;
    return entry;
}

// A popup is built around its first item, so it does not start out empty. Its id stays at the
// default 0, which the search and the dump replace with -1.
Entry Popup(std::string caption, Entry item) {
    Entry entry;
    entry.caption = std::move(caption);
    entry.popup = true;
    entry.entries.push_back(std::move(item));
    return entry;
}

Modal Prompt(const char* message, const std::string& defaultText,
             std::deque<PromptAnswer>& answers) {
    Modal modal{Modal::Prompt, kPromptTitle, message, defaultText, {}};
    // The answer is taken off the caller's queue, so the next prompt gets the next one. When the
    // queue has run out, the modal keeps its default reply, Cancel, which AnswerText turns into an
    // empty caption.
    if (!answers.empty()) {
        modal.answer = std::move(answers.front());
        answers.pop_front();
    }
    return modal;
}

Modal OverflowBox() {
    return {Modal::MessageBox, "Orvane", "", "", {}};
}

// Appends to ids in menu order, going into each popup at the place where it stands; popups
// themselves add nothing.
void CollectIds(const std::vector<Entry>& menu, std::vector<int32_t>& ids) {
    for (const Entry& entry : menu) {
        if (entry.popup) {
            CollectIds(entry.entries, ids);
        } else {
            ids.push_back(entry.id);
        }
    }
}

void DumpRows(const std::vector<Entry>& menu, uint32_t handle, std::vector<TraceRow>& rows) {
    for (size_t position = 0; position < menu.size(); ++position) {
        const Entry& entry = menu[position];
        // A popup's own row comes before the rows of its entries and carries the handle of the
        // menu it sits in; the rows below it carry the popup's handle.
        rows.push_back({CutCaption(entry.caption), handle, entry.popup ? -1 : entry.id,
                        static_cast<int32_t>(position)});
        if (entry.popup) {
            DumpRows(entry.entries, entry.handle, rows);
        }
    }
}

}  // namespace

std::string Render(const std::vector<Entry>& menu) {
    std::string text;
    for (size_t i = 0; i < menu.size(); ++i) {
        const Entry& entry = menu[i];
        text += (i > 0 ? " " : "") + Quote(entry.caption);
        text += entry.popup ? "{" + Render(entry.entries) + "}" : "=" + std::to_string(entry.id);
    }
    return text;
}

std::string CutCaption(const std::string& caption) {
    // If byte 255 of a 256-byte caption is the second half of a two-byte character, Head moves the
    // cut back to 254.
    return Head(caption, std::min<size_t>(caption.size(), 255));
}

std::string AnswerText(const PromptAnswer& answer, const std::string& defaultText) {
    switch (answer.reply) {
        case PromptReply::Text:
        case PromptReply::EnterText:
            return answer.text;
        case PromptReply::KeepDefault:
            return defaultText;
        // Cancel, Emptied, CloseBox and Esc all give an empty caption. Callers treat that as
        // giving up, and so does a Text reply whose text is empty.
        default:
            return "";
    }
}

int ChosenAction(const DialogAnswer& answer) {
    // The option counts for Ok alone: OkUntouched and SelectThenClose give kContinue even if an
    // option is set in the answer.
    return answer.reply == DialogReply::Ok ? answer.option : kContinue;
}

Model::Model(Counters start, int32_t designItemId)
    : designItemId_(designItemId), counters_(start) {}

// Advances the identifier counter and records the result in handedOut_. From 0 it gives 100, then
// 101; a session that starts at 150 gives 151. Deleting an item does not give its identifier back.
std::optional<int32_t> Model::NextId() {
    if (counters_.menuId == kCounterMax) {
        return std::nullopt;
    }
    counters_.menuId = counters_.menuId == 0 ? kFirstId : counters_.menuId + 1;
    handedOut_.insert(counters_.menuId);
    return counters_.menuId;
}

// Advances the counter the caller passes in, then formats it with at least two digits: from 0 the
// result is "Item_01", from 99 "Item_100". The number is used up even if the prompt showing it is
// cancelled.
std::optional<std::string> Model::NextName(int32_t& counter, const char* prefix) {
    if (counter == kCounterMax) {
        return std::nullopt;
    }
    ++counter;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(counter));
    return prefix + std::string(digits);
}

// First in pre-order; a popup entry's identifier reads as -1 and is compared before its popup
// is searched.
std::optional<Model::Found> Model::FindFirst(int32_t id) const {
    struct Search {
        int32_t id;
        std::vector<int> path;
        bool In(const std::vector<Entry>& menu) {
            for (size_t position = 0; position < menu.size(); ++position) {
                // The position is pushed before the entry is examined and popped only when neither
                // it nor its popup matches. On success the pushes stay, leaving the full route:
                // {1, 0} is the first entry of the popup at bar position 1.
                path.push_back(static_cast<int>(position));
                const Entry& entry = menu[position];
                if ((entry.popup ? -1 : entry.id) == id || (entry.popup && In(entry.entries))) {
                    return true;
                }
                path.pop_back();
            }
            return false;
        }
    } search{id, {}};
    if (!search.In(bar_)) {
        return std::nullopt;
    }
    return Found{search.path};
}

// The caption of the first plain item with that identifier; popup entries are not commands.
std::string Model::CaptionOfCommand(int32_t id) const {
    struct Search {
        int32_t id;
        // Returns a pointer into the tree, or null when nothing matches; the caption is copied
        // before the outer function returns.
        const std::string* In(const std::vector<Entry>& menu) {
            for (const Entry& entry : menu) {
                if (!entry.popup && entry.id == id) {
                    return &entry.caption;
                }
                if (entry.popup) {
                    if (const std::string* found = In(entry.entries)) {
                        return found;
                    }
                }
            }
            return nullptr;
        }
    } search{id};
    const std::string* caption = search.In(bar_);
    return caption ? *caption : std::string();
}

// An empty path means the menu bar itself, and each further position steps into that entry's
// popup. Positions are not checked, so the path must come from the tree as it is now, and the
// reference should not be kept across changes to the menus above it.
std::vector<Entry>& Model::MenuAt(const std::vector<int>& path) {
    std::vector<Entry>* menu = &bar_;
    for (const int position : path) {
        menu = &(*menu)[static_cast<size_t>(position)].entries;
    }
    return *menu;
}

// Takes the entry out; when that empties a popup, the popup's own entry goes the same way, up
// to the first menu that keeps other entries or the menu bar.
void Model::Delete(std::vector<int> path) {
    // With the bar A{B{x}} C and the path {0, 0, 0}, the first pass removes x, the second B and
    // the third A, stopping there because C remains. B and then A go to detached_, each already
    // empty.
    for (;;) {
        const int position = path.back();
        path.pop_back();
        std::vector<Entry>& menu = MenuAt(path);
        // Counted before the erase, so 1 means the menu is about to become empty.
        const size_t countBefore = menu.size();
        // Moved out before the erase so that a removed popup keeps whatever it still holds when it
        // goes to detached_.
        Entry removed = std::move(menu[static_cast<size_t>(position)]);
        menu.erase(menu.begin() + position);
        if (removed.popup) {
            detached_.push_back(std::move(removed));
        }
        // An empty path means the entry came from the menu bar, which has no entry of its own to
        // remove. hasBar_ stays set even when the bar ends up empty.
        if (countBefore != 1 || path.empty()) {
            return;
        }
    }
}

Outcome Model::PressAdd(std::deque<PromptAnswer> answers) {
    Outcome out;
    // The popup's number is taken before its prompt opens, the item's only once a popup caption
    // has been given. Cancelling the first prompt therefore uses up one submenu number and no item
    // number.
    const std::optional<std::string> popupDefault = NextName(counters_.submenuName, "Submenu_");
    if (!popupDefault) {
        out.modals.push_back(OverflowBox());
        out.overflowed = true;
        return out;
    }
    out.modals.push_back(Prompt(kMenuCaptionMessage, *popupDefault, answers));
    const std::string popupCaption = AnswerText(out.modals.back().answer, *popupDefault);
    std::string itemCaption;
    if (!popupCaption.empty()) {
        const std::optional<std::string> itemDefault = NextName(counters_.itemName, "Item_");
        if (!itemDefault) {
            out.modals.push_back(OverflowBox());
            out.overflowed = true;
            return out;
        }
        out.modals.push_back(Prompt(kSubMenuCaptionMessage, *itemDefault, answers));
        itemCaption = AnswerText(out.modals.back().answer, *itemDefault);
    }
    if (!popupCaption.empty() && !itemCaption.empty()) {
        // The first add that gets both captions skips NextId: the identifier counter and
        // handedOut_ stay as they were, so it succeeds even with that counter at its limit. Later
        // adds draw a new identifier.
        if (!designUsed_) {
            // The design-time popup, shown for good; its item keeps its own identifier.
            designUsed_ = true;
            hasBar_ = true;
            bar_.push_back(Popup(popupCaption, Item(itemCaption, designItemId_)));
        } else {
            const std::optional<int32_t> id = NextId();
            // Both prompts have been answered by now, so their modals stay in the outcome and
            // their name numbers stay used, but the bar is unchanged.
            if (!id) {
                out.modals.push_back(OverflowBox());
                out.overflowed = true;
                return out;
            }
            bar_.push_back(Popup(popupCaption, Item(itemCaption, *id)));
        }
    }
    // Also reached when a prompt was cancelled: giving up on a caption still counts as a redraw.
    out.redrawn = true;
    return out;
}

Outcome Model::MenuCommand(uint32_t wParam, const DialogAnswer& dialog,
                           std::deque<PromptAnswer> answers) {
    Outcome out;
    // A wParam of 0xFFFFFFFF becomes -1 here, which FindFirst matches to the first popup entry,
    // while CaptionOfCommand passes over popups.
    const auto id = static_cast<int32_t>(wParam);
    const std::string title = hasBar_ ? CutCaption(CaptionOfCommand(id)) : std::string();
    // The dialog is expected whatever the identifier. With no bar or no matching item the title is
    // empty and the text is just " was clicked.".
    out.modals.push_back({Modal::Dialog, title, title + " was clicked.", "", {}});

    const int action = ChosenAction(dialog);
    if (action == kContinue || !hasBar_) {
        return out;
    }
    const std::optional<Found> found = FindFirst(id);
    if (!found) {
        return out;
    }
    // Splits the route into the menu that holds the entry and the entry's position there, which
    // the insert cases need separately.
    std::vector<int> menuPath = found->path;
    const int position = menuPath.back();
    menuPath.pop_back();

    auto overflow = [&out] {
        out.modals.push_back(OverflowBox());
        out.overflowed = true;
        return out;
    };
    switch (action) {
        case kInsertItemBefore:
        case kInsertItemAfter: {
            const std::optional<std::string> itemDefault = NextName(counters_.itemName, "Item_");
            if (!itemDefault) {
                return overflow();
            }
            out.modals.push_back(Prompt(kMenuCaptionMessage, *itemDefault, answers));
            const std::string caption = AnswerText(out.modals.back().answer, *itemDefault);
            if (!caption.empty()) {
                // The identifier is drawn only after a non-empty caption, so a cancelled prompt
                // uses up an item number but no identifier.
                const std::optional<int32_t> newId = NextId();
                if (!newId) {
                    return overflow();
                }
                std::vector<Entry>& menu = MenuAt(menuPath);
                // Inserting after the last entry gives a position equal to the menu's size, which
                // insert accepts as an append.
                const int at = action == kInsertItemBefore ? position : position + 1;
                menu.insert(menu.begin() + at, Item(caption, *newId));
            }
            break;
        }
        case kInsertSubMenuBefore:
        case kInsertSubMenuAfter: {
            const std::optional<std::string> popupDefault =
                NextName(counters_.submenuName, "Submenu_");
            if (!popupDefault) {
                return overflow();
            }
            out.modals.push_back(Prompt(kMenuCaptionMessage, *popupDefault, answers));
            const std::string popupCaption = AnswerText(out.modals.back().answer, *popupDefault);
            if (popupCaption.empty()) {
                // Leaves the switch rather than the function, so the redraw is still reported and
                // no item number is taken.
                break;
            }
            const std::optional<std::string> itemDefault = NextName(counters_.itemName, "Item_");
            if (!itemDefault) {
                return overflow();
            }
            out.modals.push_back(Prompt(kSubMenuCaptionMessage, *itemDefault, answers));
            const std::string itemCaption = AnswerText(out.modals.back().answer, *itemDefault);
            if (!itemCaption.empty()) {
                const std::optional<int32_t> newId = NextId();
                if (!newId) {
                    return overflow();
                }
                std::vector<Entry>& menu = MenuAt(menuPath);
                const int at = action == kInsertSubMenuBefore ? position : position + 1;
                menu.insert(menu.begin() + at, Popup(popupCaption, Item(itemCaption, *newId)));
            }
            break;
        }
        case kDeleteItem:
            // Delete needs the full route, including the last position that was taken off
            // menuPath.
            Delete(found->path);
            break;
        default:
            break;
    }
    out.redrawn = true;
    return out;
}

std::vector<TraceRow> Model::Dump() const {
    std::vector<TraceRow> rows;
    // Without a bar there are no rows at all; otherwise the top-level rows carry barHandle_.
    if (hasBar_) {
        DumpRows(bar_, barHandle_, rows);
    }
    return rows;
}

// Walks the bar only, so items inside detached popups are left out. The design-time item's
// identifier appears here although NextId did not hand it out.
std::vector<int32_t> Model::LiveIds() const {
    std::vector<int32_t> ids;
    CollectIds(bar_, ids);
    return ids;
}

}  // namespace Reference
