// The random sessions' steps.
#include "tests/session_steps.h"

#include <set>

namespace Sessions {

using Reference::DialogAnswer;
using Reference::DialogReply;
using Reference::Entry;
using Reference::PromptAnswer;
using Reference::PromptReply;

// Draws one number below the sum of the weights and walks the list, subtracting each weight it
// passes. With {20, 0, 10, 4, 1} the sum is 35; a draw of 25 leaves 5 after the first entry, still
// 5 after the zero, and 5 < 10 gives index 2. A zero weight is never chosen while another is
// positive.
size_t Rng::Weighted(const std::vector<int>& weights) {
    int total = 0;
    for (const int w : weights) {
        total += w;
    }
    int pick = static_cast<int>(Below(static_cast<uint64_t>(total)));
    for (size_t i = 0; i < weights.size(); ++i) {
        if (pick < weights[i]) {
            return i;
        }
        pick -= weights[i];
    }
    // Reached when all weights are zero: the draw is then 0, which is below none of them.
    return weights.size() - 1;
}

// The switch has no default, so a compiler that checks enumerators can report a new one left out
// here; "?" serves values outside the enumeration.
const char* Name(Delivery delivery) {
    switch (delivery) {
        case Delivery::Send:
            return "SendMessageA";
        case Delivery::Post:
            return "queued";
        case Delivery::Screen:
            return "on screen";
        case Delivery::Mouse:
            return "mouse";
        case Delivery::Burst:
            return "double or triple click";
    }
    return "?";
}

namespace {

// Walks the tree in pre-order. The one path vector is shared by all levels: each entry pushes its
// position and pops it again, so the caller gets the path back unchanged, and each target keeps
// its own copy.
void CollectItems(const std::vector<Entry>& menu, std::vector<int>& path,
                  std::vector<Target>& items) {
    for (size_t i = 0; i < menu.size(); ++i) {
        path.push_back(static_cast<int>(i));
        if (menu[i].popup) {
            CollectItems(menu[i].entries, path, items);
        } else {
            items.push_back({path, menu[i].id});
        }
        path.pop_back();
    }
}

// ---- Captions a person types --------------------------------------------------------------------

std::string RandomCaption(Rng& rng) {
    // Captions draw by index into this list, so adding, removing or moving a piece changes the
    // sessions that existing seeds give.
    static const std::vector<std::string> pieces = {
        "File",
        "Edit",
        "View",
        "Open",
        "Save as",
        "Tools",
        "&Help",
        "&&",
        "a&b",
        "Caf\u00e9",
        "\u65e5\u672c\u8a9e",
        "\U0001F600",
        "\u05e9\u05dc\u05d5\u05dd",
        "e\u0301",
        "  ",
        "Item_07",
        "42",
        "-1",
        "[*]",
        "%s",
        "\\",
        "x",
        "Submenu_01",
    };
    std::string caption;
    if (rng.Chance(3)) {
        // Long enough to be cut when read back, with multi-byte characters around the cut.
        const size_t target = 240 + rng.Below(80);
        // Pieces are appended whole, so the caption ends at or a little past the target of 240 to
        // 319 bytes and no character is split here.
        while (caption.size() < target) {
            caption += pieces[rng.Below(pieces.size())];
        }
        return caption;
    }
    const uint64_t count = 1 + rng.Below(3);
    for (uint64_t i = 0; i < count; ++i) {
        caption += (i > 0 && rng.Chance(50) ? " " : "") + pieces[rng.Below(pieces.size())];
    }
    return caption;
}

// The weights add up to 100 and so read as percentages; their order is that of the cases, with the
// last one falling to the default.
PromptAnswer RandomPromptAnswer(Rng& rng) {
    switch (rng.Weighted({50, 5, 20, 8, 7, 5, 5})) {
        case 0:
            return {PromptReply::Text, RandomCaption(rng)};
        case 1:
            return {PromptReply::EnterText, RandomCaption(rng)};
        case 2:
            return {PromptReply::KeepDefault, ""};
        case 3:
            return {PromptReply::Cancel, ""};
        case 4:
            return {PromptReply::Emptied, ""};
        case 5:
            return {PromptReply::CloseBox, ""};
        default:
            return {PromptReply::Esc, ""};
    }
}

// Seeds 3, 7, 11 and so on start near 32767, the largest signed 16-bit value: menuId between 32728
// and 32767, for example. Other seeds draw nothing here. The draws come from the session's own
// generator, before its first step.
Reference::Counters RandomStartCounters(uint64_t seed, Rng& rng) {
    Reference::Counters start;
    if (seed % 4 == 3) {
        start.menuId = 32767 - static_cast<int32_t>(rng.Below(40));
        start.itemName = 32767 - static_cast<int32_t>(rng.Below(90));
        start.submenuName = 32767 - static_cast<int32_t>(rng.Below(40));
    }
    return start;
}

}  // namespace

std::vector<Target> Items(const std::vector<Entry>& menu) {
    std::vector<Target> items;
    std::vector<int> path;
    CollectItems(menu, path, items);
    return items;
}

size_t CountEntries(const std::vector<Entry>& menu) {
    size_t count = menu.size();
    for (const Entry& entry : menu) {
        count += CountEntries(entry.entries);
    }
    return count;
}

// ---- The steps ----------------------------------------------------------------------------------

StepGenerator::StepGenerator(uint64_t seed, int32_t designId)
    : seed_(seed), designId_(designId), rng_(seed), start_(RandomStartCounters(seed, rng_)) {}

Step StepGenerator::Next(const Reference::Model& model) {
    const std::vector<Target> items = Items(model.Bar());
    const size_t entries = CountEntries(model.Bar());

    // Tree size goes before the seed's style: under 8 entries adding is likely, over 60 it is
    // rare, and only in between does a deep seed lower it from 10 to 3.
    const int addWeight = entries < 8 ? 20 : entries > 60 ? 2 : seed_ % 3 == 2 ? 3 : 10;
    // With no items the weight is 0, so the click case, which indexes into items, cannot be drawn.
    const int clickWeight = items.empty() ? 0 : 65;
    Step step;
    switch (rng_.Weighted({addWeight, clickWeight, 10, 4, 1})) {
        case 0:
            step.kind = Step::Kind::Add;
            break;
        case 1: {
            const Target& target = items[rng_.Below(items.size())];
            step.kind = Step::Kind::Click;
            step.wParam = static_cast<uint32_t>(target.id);
            step.path = target.path;
            step.dialog = RandomDialogAnswer(entries);
            // The 5 is the number of Delivery enumerators; the two must change together.
            step.delivery = static_cast<Delivery>(rng_.Below(5));
            break;
        }
        case 2:
            step = ClickNowhere(model, items);
            break;
        case 3:
            step.kind = Step::Kind::Dump;
            // Returns before the prompt answers are drawn, so a dump takes just the one draw that
            // chose it.
            return step;
        default:
            // No person can send this one: wParam 0xFFFFFFFF is identifier -1, which the search
            // matches with the first popup entry in pre-order.
            step.kind = Step::Kind::StrayCommand;
            step.wParam = 0xFFFFFFFFu;
            step.dialog = RandomDialogAnswer(entries);
            step.delivery = Delivery::Send;
            break;
    }
    step.prompts = RandomPromptAnswers();
    return step;
}

DialogAnswer StepGenerator::RandomDialogAnswer(size_t entries) {
    // Every third seed builds deep: mostly sub-menus, few deletions until the tree is big.
    const bool deep = seed_ % 3 == 2;
    // At 50 entries an ordinary seed deletes with weight 45, while a deep one stays at 6 until it
    // passes 90.
    const int deleteWeight = entries > (deep ? 90 : 40) ? 45 : deep ? 6 : 18;
    const int subMenuWeight = deep ? 30 : 10;
    switch (rng_.Weighted({80, 3, 3, 4})) {
        // The drawn index is the option's number, in the dialog's order from 0 for "Continue." to
        // 5 for "Delete Item.", so the weights must keep that order.
        case 0:
            return {DialogReply::Ok, static_cast<int>(rng_.Weighted(
                                         {5, 15, 15, subMenuWeight, subMenuWeight, deleteWeight}))};
        case 1:
            return {DialogReply::OkUntouched, 0};
        case 2:
            return {DialogReply::CloseBox, 0};
        default:
            // Gives 1 to 5, so the option selected before closing is never 0.
            return {DialogReply::SelectThenClose, static_cast<int>(1 + rng_.Below(5))};
    }
}

// Both answers are drawn whether or not a prompt will open, so the number of prompts that do open
// does not shift the later draws.
std::deque<PromptAnswer> StepGenerator::RandomPromptAnswers() {
    std::deque<PromptAnswer> answers;
    answers.push_back(RandomPromptAnswer(rng_));
    answers.push_back(RandomPromptAnswer(rng_));
    return answers;
}

// An identifier no item has now: one handed out and deleted since, the design-time item's while
// it is not on the menu bar, a live one with a high word, or one never handed out.
Step StepGenerator::ClickNowhere(const Reference::Model& model, const std::vector<Target>& items) {
    std::set<int32_t> live;
    for (const Target& item : items) {
        live.insert(item.id);
    }
    std::vector<uint32_t> choices = {0, 99, 32768, 65535};
    for (const int32_t id : model.HandedOut()) {
        if (!live.count(id)) {
            choices.push_back(static_cast<uint32_t>(id));
        }
    }
    if (!live.count(designId_)) {
        choices.push_back(static_cast<uint32_t>(designId_));
    }
    if (!items.empty()) {
        // Identifier 100 becomes 0x10064: its low word is still 100, but the whole value is 65636.
        choices.push_back(0x10000u + static_cast<uint32_t>(items[rng_.Below(items.size())].id));
    }
    // Deleted identifiers are the interesting ones: pick among them half the time.
    const size_t fixed = 4;
    size_t pick = rng_.Below(choices.size());
    // The size check keeps the second draw from an empty range. With six candidates after the four
    // constants, they are picked 80% of the time: half the draws go to them alone, and the other
    // half reach them six times in ten.
    if (choices.size() > fixed && rng_.Chance(50)) {
        pick = fixed + rng_.Below(choices.size() - fixed);
    }
    Step step;
    step.kind = Step::Kind::ClickNowhere;
    step.wParam = choices[pick];
    // The other deliveries work through an entry on the screen, and this step has no path to one.
    step.delivery = rng_.Chance(50) ? Delivery::Send : Delivery::Post;
    step.dialog = RandomDialogAnswer(CountEntries(model.Bar()));
    return step;
}

std::optional<Intrusion> StepGenerator::IntrusionWhileModal() {
    if (!rng_.Chance(10)) {
        return std::nullopt;
    }
    // The weights follow the order of the Intrusion enumerators and add up to 11, so PressAdd
    // comes once in eleven intrusions.
    return static_cast<Intrusion>(rng_.Weighted({4, 3, 3, 1}));
}

bool StepGenerator::AddByBurst() {
    // One time in eight a double or triple click.
    return rng_.Chance(12);
}

// Like the other draws made outside Next, this one advances the shared generator, so one call more
// or less changes the rest of the seed's session.
int StepGenerator::BurstClicks() {
    return static_cast<int>(2 + rng_.Below(2));
}

}  // namespace Sessions
