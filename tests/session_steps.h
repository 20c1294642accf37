// What a person does next in a random session (tests/random_sessions_test.cpp): a seeded
// generator of steps that reads the reference model's tree (tests/reference_model.h) and knows
// nothing of the program, the windows or the checks.
//
// A seed gives the same session on every standard library and every system. Some of a step is
// drawn only while the step is carried out (the input given while a modal window is up, how
// many clicks a burst has), in the order the session meets it, so a seed always replays the
// same session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/reference_model.h"

namespace Sessions {

// Reproducible on every standard library: the engine is fully specified, and the reductions
// below are our own.
class Rng {
  public:
    explicit Rng(uint64_t seed) : engine_(seed) {}
    uint64_t Below(uint64_t n) { return n == 0 ? 0 : engine_() % n; }
    bool Chance(int percent) { return Below(100) < static_cast<uint64_t>(percent); }
    // An index drawn by weight.
    size_t Weighted(const std::vector<int>& weights);

  private:
    std::mt19937_64 engine_;
};

// How a menu command reaches the main window.
enum class Delivery {
    Send,    // SendMessageA inside the event boundary, as the window system dispatches it
    Post,    // queued for the window, as the screen's menus deliver it
    Screen,  // chosen in the screen's popups as Enter chooses it, the popups opened on the way
    Mouse,   // the same popups opened, and the mouse pressed and released on the item
    Burst,   // the same popups opened, and two or three quick clicks on the item at once
};
const char* Name(Delivery delivery);

// Input to the main window while a modal window disables it.
enum class Intrusion {
    DoubleClickAdd,  // a double click on "Add Item to Menu Bar"
    SpaceOnAdd,      // the button given the focus and Space pressed
    PressBarEntry,   // a screen reader's Press on the bar's first entry and an item of its popup
    PressAdd,        // a screen reader's Press on the button
};

// A plain item of the tree and where it is.
struct Target {
    std::vector<int> path;  // positions from the menu bar down to the item
    int32_t id = 0;
};
// The tree's plain items in pre-order.
std::vector<Target> Items(const std::vector<Reference::Entry>& menu);
// Entries in the tree, popup entries and items alike.
size_t CountEntries(const std::vector<Reference::Entry>& menu);

struct Step {
    enum class Kind {
        Add,           // "Add Item to Menu Bar" pressed
        Click,         // a live item clicked
        ClickNowhere,  // a menu command whose identifier no item has now
        Dump,          // "Dump  to Debug Window" pressed
        StrayCommand,  // the menu command -1, which no person can give
    };
    Kind kind = Kind::Add;
    // The menu commands: the wParam, how it is delivered, the item's path for a live item.
    uint32_t wParam = 0;
    Delivery delivery = Delivery::Send;
    std::vector<int> path;
    // The dialog's answer, if it opens; the prompts' answers, taken in order by those that open.
    Reference::DialogAnswer dialog;
    std::deque<Reference::PromptAnswer> prompts;
};

class StepGenerator {
  public:
    // designId: the identifier of the design-time item.
    StepGenerator(uint64_t seed, int32_t designId);

    // The counters the session starts with: one seed in four starts with every counter close
    // to its end, so the overflows come within a short session too.
    const Reference::Counters& StartCounters() const { return start_; }

    // The next step on the model's tree as it is now.
    Step Next(const Reference::Model& model);

    // Drawn while a step is carried out. For each modal window the step opens, in order: the
    // input the main window gets while it is up, if any.
    std::optional<Intrusion> IntrusionWhileModal();
    // For "Add Item to Menu Bar": whether the button gets a burst of clicks instead of one.
    bool AddByBurst();
    // The clicks of a burst: two or three.
    int BurstClicks();

  private:
    Reference::DialogAnswer RandomDialogAnswer(size_t entries);
    std::deque<Reference::PromptAnswer> RandomPromptAnswers();
    Step ClickNowhere(const Reference::Model& model, const std::vector<Target>& items);

    uint64_t seed_;
    int32_t designId_;
    Rng rng_;
    Reference::Counters start_;
};

}  // namespace Sessions
