// Random sessions of a person with the program, checked step by step against the reference
// model (tests/reference_model.h).
//
// A seeded generator presses "Add Item to Menu Bar", clicks menu items (live ones, deleted ones,
// identifiers that never existed, the design-time item) and dumps the tree; every modal window
// the model expects is answered through its widgets. Some clicks are double or triple clicks
// handed to Qt before the program handles any of them, and while some modal windows are up the
// main window gets clicks, keys and a screen reader's Press, which must all come to nothing. After
// every step the live tree read through the window and menu service must equal the model, and the
// service's invariants hold.
//
//   ORVANE_SESSION_SEED=<n>   run just that seed (a failure prints the seed that replays it)
//   ORVANE_SESSION_STEPS=<n>  steps per seed
//   ORVANE_SOAK=1             ten seeds of 10,000 steps each
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/event_boundary.h"
#include "platform/qt/runtime_internal.h"
#include "platform/window_service/window_service_audit.h"
#include "tests/reference_model.h"
#include "tests/support/captions.h"
#include "tests/support/clicks.h"
#include "tests/support/counters.h"
#include "tests/support/dialog_options.h"
#include "tests/support/draw_counter.h"
#include "tests/support/lines.h"
#include "tests/support/menu_bar.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_forms.h"
#include "tests/support/real_input.h"
#include "tests/support/widgets.h"

using namespace TestSupport;
using Reference::DialogAnswer;
using Reference::DialogReply;
using Reference::Entry;
using Reference::Modal;
using Reference::PromptAnswer;
using Reference::PromptReply;

namespace {

std::optional<uint64_t> EnvNumber(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::strtoull(value, nullptr, 10);
}

// Reproducible on every standard library: the engine is fully specified, and the reductions
// below are our own.
class Rng {
  public:
    explicit Rng(uint64_t seed) : engine_(seed) {}
    uint64_t Below(uint64_t n) { return n == 0 ? 0 : engine_() % n; }
    bool Chance(int percent) { return Below(100) < static_cast<uint64_t>(percent); }
    // An index drawn by weight.
    size_t Weighted(const std::vector<int>& weights) {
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
        return weights.size() - 1;
    }

  private:
    std::mt19937_64 engine_;
};

// ---- The live tree, read through the service ---------------------------------------------------

// Reads a menu and everything below it. A popup met a second time (named by two entries, or
// hanging inside itself) is reported and not read again, so a broken tree cannot loop.
std::vector<Entry> ReadMenu(HMENU hMenu, std::set<uint32_t>& seen,
                            std::vector<std::string>& problems) {
    std::vector<Entry> entries;
    const int count = GetMenuItemCount(hMenu);
    for (int position = 0; position < count; ++position) {
        Entry entry;
        entry.caption = CaptionAt(hMenu, position);
        const int id = GetMenuItemID(hMenu, position);
        const HMENU hPopup = GetSubMenu(hMenu, position);
        if (hPopup) {
            entry.popup = true;
            entry.handle = hPopup.value;
            if (id != -1) {
                problems.push_back("a popup entry reads identifier " + std::to_string(id));
            }
            if (!seen.insert(hPopup.value).second) {
                problems.push_back("popup " + std::to_string(hPopup.value) +
                                   " hangs from two entries or inside itself");
            } else {
                entry.entries = ReadMenu(hPopup, seen, problems);
            }
        } else {
            entry.id = id;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Same shape, captions and identifiers. Handles: a popup the model has not seen yet takes the
// live one, which must be new to the session; a known one must not have changed.
void Compare(std::vector<Entry>& model, const std::vector<Entry>& live, const std::string& where,
             std::set<uint32_t>& knownHandles, std::vector<std::string>& problems) {
    if (model.size() != live.size()) {
        problems.push_back(where + ": " + std::to_string(live.size()) + " entries, expected " +
                           std::to_string(model.size()));
        return;
    }
    for (size_t i = 0; i < model.size(); ++i) {
        Entry& m = model[i];
        const Entry& l = live[i];
        const std::string at = where + "/" + std::to_string(i);
        if (m.caption != l.caption || m.popup != l.popup || (!m.popup && m.id != l.id)) {
            problems.push_back(at + ": " + Reference::Render({l}) + ", expected " +
                               Reference::Render({m}));
            continue;
        }
        if (!m.popup) {
            continue;
        }
        if (m.handle == 0) {
            if (!knownHandles.insert(l.handle).second) {
                problems.push_back(at + ": the new popup has handle " + std::to_string(l.handle) +
                                   ", which the session has seen before");
            }
            m.handle = l.handle;
        } else if (m.handle != l.handle) {
            problems.push_back(at + ": popup handle " + std::to_string(l.handle) + ", expected " +
                               std::to_string(m.handle));
        }
        Compare(m.entries, l.entries, at, knownHandles, problems);
    }
}

// Detached popups keep their handles and exactly what they held.
bool SameTree(const std::vector<Entry>& a, const std::vector<Entry>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].caption != b[i].caption || a[i].popup != b[i].popup ||
            (a[i].popup ? a[i].handle != b[i].handle || !SameTree(a[i].entries, b[i].entries)
                        : a[i].id != b[i].id)) {
            return false;
        }
    }
    return true;
}

// ---- The screen -------------------------------------------------------------------------------

MenuBarWidget* ScreenMenuBar() {
    return ScreenMenuBarOf(Main().hWnd());
}

std::vector<std::string> Captions(const std::vector<Entry>& menu) {
    std::vector<std::string> captions;
    captions.reserve(menu.size());
    for (const Entry& entry : menu) {
        captions.push_back(entry.caption);
    }
    return captions;
}

// The title a window shows (Qt's "[*]" placeholder already worked out).
QString ShownTitle(QWidget* window) {
    return window->windowHandle() ? window->windowHandle()->title() : window->windowTitle();
}

// ---- Captions a person types
// ----------------------------------------------------------------------

std::string RandomCaption(Rng& rng) {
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

std::string Describe(const PromptAnswer& answer) {
    switch (answer.reply) {
        case PromptReply::Text:
            return "OK " + Reference::Quote(answer.text);
        case PromptReply::EnterText:
            return "Enter " + Reference::Quote(answer.text);
        case PromptReply::KeepDefault:
            return "OK keeping the default";
        case PromptReply::Cancel:
            return "Cancel";
        case PromptReply::Emptied:
            return "OK with the field emptied";
        case PromptReply::CloseBox:
            return "close box";
        case PromptReply::Esc:
            return "Esc";
    }
    return "?";
}

std::string Describe(const DialogAnswer& answer) {
    const std::string option = kDialogOptions[answer.option].toStdString();
    switch (answer.reply) {
        case DialogReply::Ok:
            return "\"" + option + "\" Ok";
        case DialogReply::OkUntouched:
            return "Ok untouched";
        case DialogReply::CloseBox:
            return "close box";
        case DialogReply::SelectThenClose:
            return "\"" + option + "\" then close box";
    }
    return "?";
}

ModalAnswer PromptAnswerFor(const PromptAnswer& answer) {
    switch (answer.reply) {
        case PromptReply::Text:
            return PromptOk(answer.text);
        case PromptReply::EnterText:
            return PromptEnter(answer.text);
        case PromptReply::KeepDefault:
            return PromptKeepDefault();
        case PromptReply::Cancel:
            return PromptCancel();
        case PromptReply::Emptied:
            return PromptEmptied();
        case PromptReply::CloseBox:
            return PromptCloseBox();
        case PromptReply::Esc:
            return PromptEsc();
    }
    return PromptCancel();
}

ModalAnswer DialogAnswerFor(const DialogAnswer& answer) {
    const QString option = kDialogOptions[answer.option];
    switch (answer.reply) {
        case DialogReply::Ok:
            return DialogChoose(option);
        case DialogReply::OkUntouched:
            return DialogChoose(QString());
        case DialogReply::CloseBox:
            return DialogCloseBox();
        case DialogReply::SelectThenClose:
            return [option](QWidget* modal) {
                SelectOption(modal, option);
                CloseByCloseBox(modal);
            };
    }
    return DialogCloseBox();
}

// What a modal window is, as the person sees it when the answer comes.
Modal Observe(QWidget* window) {
    Modal seen;
    seen.title = ShownTitle(window).toStdString();
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        seen.kind = Modal::MessageBox;
        // The model does not spell out the report; it must name the overflow.
        seen.text = box->text().contains("Overflow") ? "" : box->text().toStdString();
    } else if (QLineEdit* field = PromptField(window)) {
        seen.kind = Modal::Prompt;
        if (auto* label = window->findChild<QLabel*>("InputBoxPrompt")) {
            seen.text = label->text().toStdString();
        }
        seen.defaultText = field->text().toStdString();
    } else if (auto* frame = window->findChild<QGroupBox*>()) {
        seen.kind = Modal::Dialog;
        seen.text = frame->title().toStdString();
    } else {
        seen.kind = Modal::MessageBox;
        seen.text = std::string("an unknown window ") + window->metaObject()->className();
    }
    return seen;
}

std::string Describe(const Modal& modal) {
    const char* kinds[] = {"dialog", "prompt", "message box"};
    std::string text = std::string(kinds[modal.kind]) + " " + Reference::Quote(modal.title);
    if (!modal.text.empty()) {
        text += " text " + Reference::Quote(modal.text);
    }
    if (modal.kind == Modal::Prompt) {
        text += " default " + Reference::Quote(modal.defaultText);
    }
    return text;
}

// ---- One session
// ---------------------------------------------------------------------------------

// How a menu command reaches the main window.
enum class Delivery {
    Send,    // SendMessageA inside the event boundary, as the window system dispatches it
    Post,    // queued for the window, as the screen's menus deliver it
    Screen,  // chosen in the screen's popups as Enter chooses it, the popups opened on the way
    Mouse,   // the same popups opened, and the mouse pressed and released on the item
    Burst,   // the same popups opened, and two or three quick clicks on the item at once
};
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

struct Target {
    std::vector<int> path;  // from the menu bar to the item
    int32_t id = 0;
};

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

size_t Depth(const std::vector<Entry>& menu) {
    size_t depth = 0;
    for (const Entry& entry : menu) {
        if (entry.popup) {
            depth = std::max(depth, 1 + Depth(entry.entries));
        }
    }
    return depth;
}

size_t CountEntries(const std::vector<Entry>& menu) {
    size_t count = menu.size();
    for (const Entry& entry : menu) {
        count += CountEntries(entry.entries);
    }
    return count;
}

// What the sessions did, for the summary line.
struct Tally {
    int adds = 0, clicks = 0, onScreen = 0, nowhere = 0, dumps = 0, overflows = 0, detached = 0;
    int bursts = 0, intrusions = 0;
    size_t deepest = 0, longestCascade = 0;
    Tally& operator+=(const Tally& t) {
        adds += t.adds, clicks += t.clicks, onScreen += t.onScreen, nowhere += t.nowhere;
        dumps += t.dumps, overflows += t.overflows, detached += t.detached;
        bursts += t.bursts, intrusions += t.intrusions;
        deepest = std::max(deepest, t.deepest);
        longestCascade = std::max(longestCascade, t.longestCascade);
        return *this;
    }
};

struct Result {
    bool passed = true;
    int steps = 0;
    Tally tally;
};

class Session {
  public:
    Session(uint64_t seed, int steps)
        : seed_(seed), steps_(steps), rng_(seed), model_(StartCounters(seed, rng_), DesignId()) {}

    Result Run() {
        // The runtime also writes each error report to standard error; that is kept for the
        // failure report instead of filling the log.
        struct KeepErrors {
            std::streambuf* saved;
            ~KeepErrors() { std::cerr.rdbuf(saved); }
        } keepErrors{std::cerr.rdbuf(errors_.rdbuf())};
        const Reference::Counters start = model_.CountersNow();
        SetCounters(start.menuId, start.itemName, start.submenuName);
        previous_ = start;
        Main().Load();
        Settle();
        heading_ = Heading();
        clientSize_ = Forms::QtRendering::FormClientArea(Main().hWnd())->size();

        Result result;
        for (step_ = 1; step_ <= steps_ && result.passed; ++step_) {
            result.passed = Step();
            result.steps = step_;
        }
        tally_.detached = static_cast<int>(model_.Detached().size());
        result.tally = tally_;
        if (result.passed) {
            result.passed = CheckAllDetached();
        }
        if (result.passed) {
            result.passed = CloseMainWindow();
        }
        Main().Unload();
        Settle();
        // Nothing in the program destroys a detached popup; the session cleans up after itself.
        for (const Entry& popup : model_.Detached()) {
            DestroyMenu(HMENU{popup.handle});
        }
        return result;
    }

  private:
    static int32_t DesignId() { return Main().mnuMenuItem.CommandId(); }

    // One seed in four starts with every counter close to its end, so the overflows come
    // within a short session too.
    static Reference::Counters StartCounters(uint64_t seed, Rng& rng) {
        Reference::Counters start;
        if (seed % 4 == 3) {
            start.menuId = 32767 - static_cast<int32_t>(rng.Below(40));
            start.itemName = 32767 - static_cast<int32_t>(rng.Below(90));
            start.submenuName = 32767 - static_cast<int32_t>(rng.Below(40));
        }
        return start;
    }

    static std::vector<std::string> Heading() {
        std::ostringstream heading;
        std::ostream* previous = Forms::Debug::SetSink(&heading);
        Menu::WriteTraceHeading();
        Forms::Debug::SetSink(previous);
        return Lines(heading.str());
    }

    // ---- Generating a step ----

    bool Step() {
        std::vector<Target> items;
        std::vector<int> path;
        CollectItems(model_.Bar(), path, items);
        const size_t entries = CountEntries(model_.Bar());

        const int addWeight = entries < 8 ? 20 : entries > 60 ? 2 : seed_ % 3 == 2 ? 3 : 10;
        const int clickWeight = items.empty() ? 0 : 65;
        switch (rng_.Weighted({addWeight, clickWeight, 10, 4, 1})) {
            case 0:
                ++tally_.adds;
                return PressAdd();
            case 1:
                ++tally_.clicks;
                return ClickLive(items[rng_.Below(items.size())], entries);
            case 2:
                ++tally_.nowhere;
                return ClickNowhere(items);
            case 3:
                ++tally_.dumps;
                return Dump();
            default:
                // No person can send this one: wParam 0xFFFFFFFF is identifier -1, which the
                // search matches with the first popup entry in pre-order.
                return Command(0xFFFFFFFFu, RandomDialogAnswer(entries), Delivery::Send, nullptr,
                               "stray command -1");
        }
    }

    DialogAnswer RandomDialogAnswer(size_t entries) {
        // Every third seed builds deep: mostly sub-menus, few deletions until the tree is big.
        const bool deep = seed_ % 3 == 2;
        const int deleteWeight = entries > (deep ? 90 : 40) ? 45 : deep ? 6 : 18;
        const int subMenuWeight = deep ? 30 : 10;
        switch (rng_.Weighted({80, 3, 3, 4})) {
            case 0:
                return {DialogReply::Ok,
                        static_cast<int>(rng_.Weighted(
                            {5, 15, 15, subMenuWeight, subMenuWeight, deleteWeight}))};
            case 1:
                return {DialogReply::OkUntouched, 0};
            case 2:
                return {DialogReply::CloseBox, 0};
            default:
                return {DialogReply::SelectThenClose, static_cast<int>(1 + rng_.Below(5))};
        }
    }

    std::deque<PromptAnswer> RandomPromptAnswers() {
        return {RandomPromptAnswer(rng_), RandomPromptAnswer(rng_)};
    }

    bool ClickLive(const Target& target, size_t entries) {
        const DialogAnswer dialog = RandomDialogAnswer(entries);
        const auto delivery = static_cast<Delivery>(rng_.Below(5));
        return Command(static_cast<uint32_t>(target.id), dialog, delivery, &target.path,
                       "click #" + std::to_string(target.id));
    }

    // An identifier no item has now: one handed out and deleted since, the design-time item's
    // while it is not on the menu bar, a live one with a high word, or one never handed out.
    bool ClickNowhere(const std::vector<Target>& items) {
        std::set<int32_t> live;
        for (const Target& item : items) {
            live.insert(item.id);
        }
        std::vector<uint32_t> choices = {0, 99, 32768, 65535};
        for (const int32_t id : model_.HandedOut()) {
            if (!live.count(id)) {
                choices.push_back(static_cast<uint32_t>(id));
            }
        }
        if (!live.count(DesignId())) {
            choices.push_back(static_cast<uint32_t>(DesignId()));
        }
        if (!items.empty()) {
            choices.push_back(0x10000u + static_cast<uint32_t>(items[rng_.Below(items.size())].id));
        }
        // Deleted identifiers are the interesting ones: pick among them half the time.
        const size_t fixed = 4;
        size_t pick = rng_.Below(choices.size());
        if (choices.size() > fixed && rng_.Chance(50)) {
            pick = fixed + rng_.Below(choices.size() - fixed);
        }
        const uint32_t wParam = choices[pick];
        const Delivery delivery = rng_.Chance(50) ? Delivery::Send : Delivery::Post;
        return Command(wParam, RandomDialogAnswer(CountEntries(model_.Bar())), delivery, nullptr,
                       "click nowhere, wParam " + std::to_string(wParam));
    }

    // ---- Carrying a step out ----

    void Arm(const Reference::Outcome& expected, const DialogAnswer* dialog) {
        seen_.clear();
        for (const Modal& modal : expected.modals) {
            ModalAnswer answer;
            switch (modal.kind) {
                case Modal::Dialog:
                    answer = DialogAnswerFor(*dialog);
                    break;
                case Modal::Prompt:
                    answer = PromptAnswerFor(modal.answer);
                    break;
                case Modal::MessageBox:
                    answer = DismissMessageBox();
                    break;
            }
            // Now and then the main window gets input while the modal window is up; it must
            // come to nothing, so the model expects nothing of it.
            const int intrusion =
                rng_.Chance(10) ? static_cast<int>(rng_.Weighted({4, 3, 3, 1})) : -1;
            AnswerNextModal([this, answer, intrusion](QWidget* window) {
                seen_.push_back(Observe(window));
                if (intrusion >= 0) {
                    ++tally_.intrusions;
                    Intrude(intrusion);
                    Settle();
                }
                if (window->isVisible()) {
                    answer(window);
                }
            });
        }
    }

    static QWindow* MainWindowHandle() {
        QWidget* window = MainWindow();
        return window ? window->windowHandle() : nullptr;
    }

    // Input to the main window that a modal window disables.
    static void Intrude(int kind) {
        QWindow* window = MainWindowHandle();
        QPushButton* add = MainButton("Add Item to Menu Bar");
        if (!window || !add) {
            return;
        }
        switch (kind) {
            case 0:
                Burst(window, window->mapFromGlobal(add->mapToGlobal(add->rect().center())), 2);
                break;
            case 1:
                add->setFocus();
                QTest::keyClick(window, Qt::Key_Space);
                break;
            case 2:
                // The bar's first entry, and an item of the popup if that opens.
                if (MenuBarWidget* bar = ScreenMenuBar(); bar && bar->EntryCount() > 0) {
                    AccessiblePress(bar, 0);
                    if (PopupWindow* popup = bar->OpenPopup()) {
                        for (int row = 0; row < popup->RowCount(); ++row) {
                            if (!popup->RowPopup(row)) {
                                AccessiblePress(popup, row);
                                break;
                            }
                        }
                    }
                }
                break;
            default:
                // The button lets go of a Press a moment later.
                AccessiblePress(add);
                QTest::qWait(150);
                break;
        }
    }

    std::string DescribeAnswers(const Reference::Outcome& expected, const DialogAnswer* dialog) {
        std::string text;
        for (const Modal& modal : expected.modals) {
            text += "; ";
            if (modal.kind == Modal::Dialog) {
                text += "dialog: " + Describe(*dialog);
            } else if (modal.kind == Modal::Prompt) {
                text += "prompt: " + Describe(modal.answer);
            } else {
                text += "overflow reported";
            }
        }
        return text;
    }

    bool PressAdd() {
        QPushButton* button = MainButton("Add Item to Menu Bar");
        const Reference::Outcome expected = model_.PressAdd(RandomPromptAnswers());
        Note("Add Item to Menu Bar" + DescribeAnswers(expected, nullptr));
        if (!button) {
            return Fail({"no button \"Add Item to Menu Bar\" on screen"});
        }
        DrawCounter draws(Main().hWnd());
        Arm(expected, nullptr);
        // One time in eight a double or triple click, all of it given before any is handled:
        // still one prompt chain.
        QWindow* window = MainWindowHandle();
        if (window && rng_.Chance(12)) {
            ++tally_.bursts;
            Burst(window, window->mapFromGlobal(button->mapToGlobal(button->rect().center())),
                  static_cast<int>(2 + rng_.Below(2)));
        } else {
            button->click();
        }
        WaitUntilAnswered(10000);
        Settle();
        return Check(expected, draws.count > 0, {});
    }

    bool Command(uint32_t wParam, const DialogAnswer& dialog, Delivery delivery,
                 const std::vector<int>* path, const std::string& what) {
        std::vector<std::string> problems;
        // Open the popups along the path first, as a person does, and see what they show.
        int row = -1;
        int barItem = -1;
        std::vector<PopupWindow*> opened;
        if (delivery == Delivery::Screen || delivery == Delivery::Mouse ||
            delivery == Delivery::Burst) {
            row = OpenOnScreen(*path, opened, barItem, problems);
        }
        const bool onPopup = row >= 0 && !opened.empty();
        const Reference::Outcome expected =
            model_.MenuCommand(wParam, dialog, RandomPromptAnswers());
        Note(what + " (" + Name(delivery) + ")" + DescribeAnswers(expected, &dialog));

        DrawCounter draws(Main().hWnd());
        Arm(expected, &dialog);
        const HWND hWnd = Main().hWnd();
        switch (delivery) {
            case Delivery::Send:
                Forms::RunEvent([&] { SendMessageA(hWnd, WM_COMMAND, wParam, 0); });
                break;
            case Delivery::Post:
                Forms::QtRendering::PostMessageQueued(hWnd, WM_COMMAND, wParam, 0);
                break;
            case Delivery::Screen:
                if (onPopup) {
                    // Chosen as Enter chooses the highlighted item.
                    ++tally_.onScreen;
                    opened.back()->Cascade()->Choose(opened.back()->Level(), row);
                } else if (barItem >= 0) {
                    ++tally_.onScreen;
                    ScreenMenuBar()->Trigger(barItem);
                }
                ClosePopups(ScreenMenuBar());
                break;
            case Delivery::Burst:
                // An item of a popup; one on the bar itself is clicked once, below.
                if (onPopup) {
                    ++tally_.onScreen;
                    ++tally_.bursts;
                    // The burst is handled through to its last modal window, meanwhile the bar
                    // may let go of the popups it closed.
                    PopupWindow* menu = opened.back();
                    if (menu->RowRect(row).isEmpty()) {
                        menu->Cascade()->Scroll(menu->Level(),
                                                row - menu->Cascade()->LevelAt(menu->Level()).top);
                    }
                    Burst(menu->windowHandle(), menu->RowRect(row).center(),
                          static_cast<int>(2 + rng_.Below(2)));
                    ClosePopups(ScreenMenuBar());
                    break;
                }
                [[fallthrough]];
            case Delivery::Mouse:
                if (onPopup) {
                    ++tally_.onScreen;
                    ClickEntry(opened.back(), row);
                } else if (barItem >= 0) {
                    // An item on the menu bar itself (put there next to a popup entry by the
                    // stray command -1) is clicked on the bar.
                    ++tally_.onScreen;
                    ClickEntry(ScreenMenuBar(), barItem);
                }
                // A click on an item closes the whole chain of popups; make sure of it.
                ClosePopups(ScreenMenuBar());
                break;
        }
        WaitUntilAnswered(10000);
        Settle();
        return Check(expected, draws.count > 0, problems);
    }

    // Opens the popups down to the item's menu; returns the item's row in the innermost popup
    // opened (opened.back()), or -1. An item on the bar itself has no row: its position on the
    // bar goes to `barItem`. An entry that the bar's rows have no room for is reached through
    // the bar's overflow popup.
    int OpenOnScreen(const std::vector<int>& path, std::vector<PopupWindow*>& opened, int& barItem,
                     std::vector<std::string>& problems) {
        MenuBarWidget* bar = ScreenMenuBar();
        if (!bar || !bar->isVisible()) {
            problems.push_back("the screen shows no menu bar");
            return -1;
        }
        if (BarTexts(bar) != Captions(model_.Bar())) {
            problems.push_back("on screen, level 0: the texts are not the captions");
            return -1;
        }
        const int top = path.front();
        const Entry& topEntry = model_.Bar()[static_cast<size_t>(top)];
        if (bar->EntryAt(top).popup.value != (topEntry.popup ? topEntry.handle : 0)) {
            problems.push_back("on screen, level 0: entry " + std::to_string(top) +
                               " does not open the popup it stands for");
            return -1;
        }
        if (path.size() == 1 && top < bar->ShownCount()) {
            barItem = top;
            return -1;
        }
        if (top >= bar->ShownCount()) {
            // The overflow popup holds the bar's entries from the first it has no room for.
            PopupWindow* overflow = bar->OpenOverflow();
            if (!overflow) {
                problems.push_back("on screen: entry " + std::to_string(top) + " is out of reach");
                return -1;
            }
            opened.push_back(overflow);
            const auto shown = static_cast<size_t>(bar->ShownCount());
            const std::vector<std::string> captions = Captions(model_.Bar());
            if (RowTexts(overflow) !=
                std::vector<std::string>(captions.begin() + static_cast<std::ptrdiff_t>(shown),
                                         captions.end())) {
                problems.push_back("on screen, overflow: the texts are not the captions");
                return -1;
            }
            const int row = top - bar->ShownCount();
            if (path.size() == 1) {
                return row;
            }
            PopupWindow* nested = overflow->OpenRow(row);
            if (!nested) {
                problems.push_back("on screen: no popup under " +
                                   overflow->RowCaption(row).toStdString());
                return -1;
            }
            opened.push_back(nested);
        } else {
            PopupWindow* popup = bar->Open(top);
            if (!popup) {
                problems.push_back("on screen: no popup under " +
                                   bar->EntryText(top).toStdString());
                return -1;
            }
            opened.push_back(popup);
        }
        const std::vector<Entry>* menu = &topEntry.entries;
        for (size_t level = 1; level < path.size(); ++level) {
            const std::string where = "on screen, level " + std::to_string(level);
            PopupWindow* popup = opened.back();
            if (RowTexts(popup) != Captions(*menu)) {
                problems.push_back(where + ": the texts are not the captions");
                return -1;
            }
            const int row = path[level];
            const Entry& entry = (*menu)[static_cast<size_t>(row)];
            if (popup->RowPopup(row).value != (entry.popup ? entry.handle : 0)) {
                problems.push_back(where + ": entry " + std::to_string(row) +
                                   " does not open the popup it stands for");
                return -1;
            }
            if (level + 1 == path.size()) {
                return row;
            }
            PopupWindow* nested = popup->OpenRow(row);
            if (!nested) {
                problems.push_back(where + ": no popup under " +
                                   popup->RowCaption(row).toStdString());
                return -1;
            }
            opened.push_back(nested);
            menu = &entry.entries;
        }
        return -1;
    }

    bool Dump() {
        Note("Dump  to Debug Window");
        QPushButton* button = MainButton("Dump  to Debug Window");
        if (!button) {
            return Fail({"no button \"Dump  to Debug Window\" on screen"});
        }
        seen_.clear();
        std::ostringstream trace;
        std::ostream* previous = Forms::Debug::SetSink(&trace);
        button->click();
        Settle();
        Forms::Debug::SetSink(previous);

        std::vector<std::string> problems;
        std::vector<std::string> expected;
        if (Forms::Debug::Enabled) {
            expected = heading_;
            for (const Reference::TraceRow& row : model_.Dump()) {
                expected.push_back(
                    Menu::FormatTraceRow(row.caption, HMENU{row.menu}, row.id, row.position));
            }
        }
        const std::vector<std::string> written = Lines(trace.str());
        if (written != expected) {
            problems.push_back("the dump wrote " + std::to_string(written.size()) +
                               " lines, expected " + std::to_string(expected.size()));
            for (size_t i = 0; i < std::max(written.size(), expected.size()); ++i) {
                const std::string w = i < written.size() ? written[i] : "(none)";
                const std::string e = i < expected.size() ? expected[i] : "(none)";
                if (w != e) {
                    std::string problem = "line " + std::to_string(i) + ": \"";
                    problem += w;
                    problem += "\", expected \"";
                    problem += e;
                    problem += "\"";
                    problems.push_back(problem);
                    break;
                }
            }
        }
        Reference::Outcome none;
        return Check(none, false, problems, /*checkRedraw=*/false);
    }

    // ---- Checking after every step ----

    bool Check(const Reference::Outcome& expected, bool redrawn, std::vector<std::string> problems,
               bool checkRedraw = true) {
        tally_.overflows += expected.overflowed ? 1 : 0;
        if (::testing::Test::HasFailure() && !failureSeen_) {
            failureSeen_ = true;
            problems.push_back("the modal answerer reported a failure (see above)");
        }
        if (const int unused = DiscardUnusedAnswers()) {
            problems.push_back(std::to_string(unused) + " expected modal window(s) never opened");
        }
        ClearSeenModals();
        std::vector<Modal> wanted = expected.modals;
        if (seen_ != wanted) {
            std::string text = "modal windows seen:";
            for (const Modal& m : seen_) {
                text += "\n      " + Describe(m);
            }
            text += "\n    expected:";
            for (const Modal& m : wanted) {
                text += "\n      " + Describe(m);
            }
            problems.push_back(text);
        }
        if (Dialog().IsLoaded()) {
            problems.push_back("the action dialog is still loaded");
        }
        if (QApplication::activeModalWidget()) {
            problems.push_back("a modal window is still open");
        }

        // The tree.
        const HMENU hBar = GetMenu(Main().hWnd());
        live_.clear();
        if (static_cast<bool>(hBar) != model_.HasMenuBar()) {
            problems.push_back(hBar ? "the window has a menu bar, expected none"
                                    : "the window has no menu bar, expected one");
        }
        if (hBar) {
            if (model_.MenuBarHandle() == 0) {
                model_.SetMenuBarHandle(hBar.value);
                knownHandles_.insert(hBar.value);
            } else if (model_.MenuBarHandle() != hBar.value) {
                problems.push_back("the menu bar changed its handle");
            }
            std::set<uint32_t> seenPopups;
            live_ = ReadMenu(hBar, seenPopups, problems);
            Compare(model_.Bar(), live_, "bar", knownHandles_, problems);
        }

        // The design-time popup is the first the bar shows.
        if (designPopup_ == 0 && model_.DesignMenuUsed() && !model_.Bar().empty()) {
            designPopup_ = model_.Bar().front().handle;
        }

        // Counters: as the model has them, and never back.
        const Reference::Counters now{Menu::MenuIdCounter.Widen(), Menu::ItemNameCounter.Widen(),
                                      Menu::SubmenuNameCounter.Widen()};
        if (now.menuId < previous_.menuId || now.itemName < previous_.itemName ||
            now.submenuName < previous_.submenuName) {
            problems.push_back("a counter moved back");
        }
        if (now != model_.CountersNow()) {
            const Reference::Counters& m = model_.CountersNow();
            problems.push_back(
                "counters " + std::to_string(now.menuId) + "/" + std::to_string(now.itemName) +
                "/" + std::to_string(now.submenuName) + ", expected " + std::to_string(m.menuId) +
                "/" + std::to_string(m.itemName) + "/" + std::to_string(m.submenuName));
        }
        previous_ = now;

        // The identifiers on the tree were each handed out once, and only once.
        std::set<int32_t> ids;
        for (const int32_t id : model_.LiveIds()) {
            if (!ids.insert(id).second) {
                problems.push_back("identifier " + std::to_string(id) + " stands twice");
            }
            if (id != DesignId() && !model_.HandedOut().count(id)) {
                problems.push_back("identifier " + std::to_string(id) + " was never handed out");
            }
        }

        if (checkRedraw && !expected.overflowed && redrawn != expected.redrawn) {
            problems.push_back(redrawn ? "the menu bar was redrawn, expected not"
                                       : "the menu bar was not redrawn");
        }

        // The screen's menu bar shows the top level: each entry's caption, and for a popup entry
        // a menu of that very popup. The widget is made when the window first has a menu bar.
        MenuBarWidget* bar = ScreenMenuBar();
        const bool shown = bar && bar->isVisible();
        if (shown != model_.HasMenuBar()) {
            problems.push_back(shown ? "the screen shows a menu bar, expected none"
                                     : "the screen shows no menu bar");
        } else if (shown && BarTexts(bar) != Captions(model_.Bar())) {
            problems.push_back("the screen's menu bar does not show the top-level captions");
        } else if (shown) {
            for (int i = 0; i < bar->EntryCount(); ++i) {
                if (bar->EntryAt(i).popup.value != model_.Bar()[static_cast<size_t>(i)].handle) {
                    problems.push_back("the screen's menu bar entry " + std::to_string(i) +
                                       " does not open the popup it stands for");
                }
            }
        }
        if (Forms::QtRendering::FormClientArea(Main().hWnd())->size() != clientSize_) {
            problems.push_back("the client area changed its size");
        }

        std::string invariant;
        if (!CheckWindowServiceInvariants(&invariant)) {
            problems.push_back("service invariant: " + invariant);
        }

        tally_.deepest = std::max(tally_.deepest, Depth(model_.Bar()));
        tally_.longestCascade =
            std::max(tally_.longestCascade, model_.Detached().size() - detachedChecked_);
        // Popups taken off in this step stay as they were taken off, hanging nowhere.
        for (; detachedChecked_ < model_.Detached().size(); ++detachedChecked_) {
            CheckDetached(model_.Detached()[detachedChecked_], problems);
        }

        if (problems.empty()) {
            return true;
        }
        return Fail(problems);
    }

    // The session ends as a person ends it, with the main window's close box: the window goes
    // with its menu bar and every popup on it; popups taken off before stay, but for the
    // design-time popup, which belongs to the form.
    bool CloseMainWindow() {
        Note("close the main window");
        const HWND hWnd = Main().hWnd();
        std::vector<uint32_t> attached{model_.MenuBarHandle()};
        CollectPopups(model_.Bar(), attached);
        Forms::QtRendering::FormWidget(hWnd)->close();
        for (int i = 0; i < 100 && Main().IsLoaded(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        std::vector<std::string> problems;
        if (Main().IsLoaded() || IsWindow(hWnd)) {
            problems.push_back("the close box did not unload the main window");
        }
        if (Forms::LoadedFormCount() != 0) {
            problems.push_back("a form is still loaded");
        }
        for (const uint32_t handle : attached) {
            if (handle != 0 && IsMenu(HMENU{handle})) {
                problems.push_back("menu " + std::to_string(handle) +
                                   " of the window's menu bar outlived the window");
            }
        }
        for (const Entry& popup : model_.Detached()) {
            if (popup.handle != designPopup_ && !IsMenu(HMENU{popup.handle})) {
                problems.push_back("detached popup " + std::to_string(popup.handle) +
                                   " went with the window");
            }
        }
        return problems.empty() || Fail(problems);
    }

    static void CollectPopups(const std::vector<Entry>& menu, std::vector<uint32_t>& handles) {
        for (const Entry& entry : menu) {
            if (entry.popup) {
                handles.push_back(entry.handle);
                CollectPopups(entry.entries, handles);
            }
        }
    }

    void CheckDetached(const Entry& popup, std::vector<std::string>& problems) {
        const HMENU hPopup{popup.handle};
        if (!IsMenu(hPopup)) {
            problems.push_back("detached popup " + std::to_string(popup.handle) + " was destroyed");
            return;
        }
        if (GetParentMenuOf(hPopup)) {
            problems.push_back("detached popup " + std::to_string(popup.handle) +
                               " still hangs from an entry");
        }
        std::set<uint32_t> seen;
        std::vector<std::string> ignored;
        if (!SameTree(ReadMenu(hPopup, seen, ignored), popup.entries)) {
            problems.push_back("detached popup " + std::to_string(popup.handle) +
                               " changed: " + Reference::Render(ReadMenu(hPopup, seen, ignored)) +
                               ", expected " + Reference::Render(popup.entries));
        }
    }

    bool CheckAllDetached() {
        std::vector<std::string> problems;
        for (const Entry& popup : model_.Detached()) {
            CheckDetached(popup, problems);
        }
        return problems.empty() || Fail(problems);
    }

    void Note(std::string what) {
        recent_.push_back("step " + std::to_string(step_) + ": " + std::move(what));
        if (recent_.size() > 8) {
            recent_.pop_front();
        }
    }

    bool Fail(const std::vector<std::string>& problems) {
        std::ostringstream report;
        report << "Random session failed: seed " << seed_ << ", step " << step_ << " of " << steps_
               << " (replay: ORVANE_SESSION_SEED=" << seed_ << " ORVANE_SESSION_STEPS=" << step_
               << ")\n";
        for (const std::string& problem : problems) {
            report << "  - " << problem << "\n";
        }
        report << "  last steps:\n";
        for (const std::string& line : recent_) {
            report << "    " << line << "\n";
        }
        const std::vector<std::string> errors = Lines(errors_.str());
        if (!errors.empty()) {
            report << "  standard error, last lines:\n";
            for (size_t i = errors.size() > 5 ? errors.size() - 5 : 0; i < errors.size(); ++i) {
                report << "    " << errors[i] << "\n";
            }
        }
        report << "  model: "
               << (model_.HasMenuBar() ? Reference::Render(model_.Bar()) : "(no menu bar)")
               << "\n  live:  "
               << (GetMenu(Main().hWnd()) ? Reference::Render(live_) : "(no menu bar)") << "\n";
        ADD_FAILURE() << report.str();
        return false;
    }

    uint64_t seed_;
    int steps_;
    Rng rng_;
    Reference::Model model_;
    int step_ = 0;
    std::deque<std::string> recent_;
    std::vector<Modal> seen_;
    std::vector<Entry> live_;
    std::set<uint32_t> knownHandles_;
    size_t detachedChecked_ = 0;
    Reference::Counters previous_;
    std::vector<std::string> heading_;
    bool failureSeen_ = false;
    std::ostringstream errors_;
    Tally tally_;
    QSize clientSize_;
    uint32_t designPopup_ = 0;
};

// Offscreen, a popup can neither raise itself nor grab the keyboard, and Qt says so each time
// one opens.
QtMessageHandler previousMessageHandler = nullptr;
void QuietOffscreenPopups(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith("This plugin does not support")) {
        return;
    }
    if (previousMessageHandler) {
        previousMessageHandler(type, context, text);
    }
}

struct Plan {
    std::vector<uint64_t> seeds;
    int steps = 0;
};

Plan SessionPlan() {
    const bool soak = EnvNumber("ORVANE_SOAK").value_or(0) != 0;
    Plan plan;
    if (const auto seed = EnvNumber("ORVANE_SESSION_SEED")) {
        plan.seeds = {*seed};
    } else {
        for (uint64_t seed = 1; seed <= (soak ? 10u : 6u); ++seed) {
            plan.seeds.push_back(seed);
        }
    }
    plan.steps = static_cast<int>(EnvNumber("ORVANE_SESSION_STEPS").value_or(soak ? 10000 : 500));
    return plan;
}

TEST(RandomSessions, EveryStepMatchesTheReferenceModel) {
    const Plan plan = SessionPlan();
    previousMessageHandler = qInstallMessageHandler(QuietOffscreenPopups);
    int total = 0;
    Tally tally;
    const auto started = std::chrono::steady_clock::now();
    for (const uint64_t seed : plan.seeds) {
        const Result result = Session(seed, plan.steps).Run();
        total += result.steps;
        tally += result.tally;
        if (!result.passed) {
            break;
        }
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "[ sessions ] " << total << " steps over " << plan.seeds.size() << " seed(s) in "
              << seconds << " s: " << tally.adds << " adds, " << tally.clicks << " item clicks ("
              << tally.onScreen << " on screen), " << tally.bursts << " double or triple clicks, "
              << tally.intrusions << " inputs to a disabled window, " << tally.nowhere
              << " clicks on no item, " << tally.dumps << " dumps, " << tally.overflows
              << " overflows, " << tally.detached << " popups detached (up to "
              << tally.longestCascade << " in one step), popups " << tally.deepest
              << " deep at most\n";
    qInstallMessageHandler(previousMessageHandler);
}

}  // namespace
