// Random sessions of a person with the program, checked step by step against the reference
// model (tests/reference_model.h).
//
// A seeded generator (tests/session_steps.h) presses "Add Item to Menu Bar", clicks menu items
// (live ones, deleted ones, identifiers that never existed, the design-time item) and dumps the
// tree; every modal window the model expects is answered through its widgets. Some clicks are
// double or triple clicks handed to Qt before the program handles any of them, and while some
// modal windows are up the main window gets clicks, keys and a screen reader's Press, which must
// all come to nothing. After every step the live tree read through the window and menu service
// must equal the model, and the service's invariants hold.
//
// The pieces: the generator says what a person does; a StepPlayer does it through the real
// widgets and sees what opens; StepChecks compares the program with the model after every step;
// a FailureReport says how to replay a failure; a Session runs one seed with them.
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
#include <QPlainTextEdit>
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
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/event_boundary.h"
#include "platform/qt/debug_window.h"
#include "platform/qt/runtime_internal.h"
#include "platform/window_service/window_service_audit.h"
#include "tests/reference_model.h"
#include "tests/session_steps.h"
#include "tests/support/clicks.h"
#include "tests/support/counters.h"
#include "tests/support/dialog_options.h"
#include "tests/support/draw_counter.h"
#include "tests/support/lines.h"
#include "tests/support/live_tree.h"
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
using Sessions::Delivery;
using Sessions::Intrusion;
using Sessions::Step;

namespace {

std::optional<uint64_t> EnvNumber(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::strtoull(value, nullptr, 10);
}

// ---- The live tree against the model ------------------------------------------------------------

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

// ---- The screen ---------------------------------------------------------------------------------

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

// The main window's window on the screen, or nullptr.
QWindow* MainWindowHandle() {
    QWidget* window = MainWindow();
    return window ? window->windowHandle() : nullptr;
}

// ---- Answering the modal windows ----------------------------------------------------------------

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

// ---- Describing a step, for the failure report --------------------------------------------------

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

std::string DescribeAnswers(const Reference::Outcome& expected, const DialogAnswer& dialog) {
    std::string text;
    for (const Modal& modal : expected.modals) {
        text += "; ";
        if (modal.kind == Modal::Dialog) {
            text += "dialog: " + Describe(dialog);
        } else if (modal.kind == Modal::Prompt) {
            text += "prompt: " + Describe(modal.answer);
        } else {
            text += "overflow reported";
        }
    }
    return text;
}

std::string Describe(const Step& step) {
    const std::string delivery = std::string(" (") + Sessions::Name(step.delivery) + ")";
    switch (step.kind) {
        case Step::Kind::Add:
            return "Add Item to Menu Bar";
        case Step::Kind::Click:
            return "click #" + std::to_string(static_cast<int32_t>(step.wParam)) + delivery;
        case Step::Kind::ClickNowhere:
            return "click nowhere, wParam " + std::to_string(step.wParam) + delivery;
        case Step::Kind::Dump:
            return "Dump  to Debug Window";
        case Step::Kind::StrayCommand:
            return "stray command -1" + delivery;
    }
    return "?";
}

// ---- What the sessions did, for the summary line ------------------------------------------------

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

size_t Depth(const std::vector<Entry>& menu) {
    size_t depth = 0;
    for (const Entry& entry : menu) {
        if (entry.popup) {
            depth = std::max(depth, 1 + Depth(entry.entries));
        }
    }
    return depth;
}

// ---- Carrying a step out ------------------------------------------------------------------------

// What a step did, as the checks need it.
struct Played {
    std::vector<Modal> seen;  // the modal windows, as each showed when its answer came
    bool redrawn = false;     // DrawMenuBar ran for the main window
    // Found on the way: what the screen's popups show, opened down to the item clicked.
    std::vector<std::string> problems;
    std::vector<std::string> written;  // a dump: the lines it wrote
};

// Gives a step to the program as a person does, through the real widgets, and answers each
// modal window the model expects through its widgets.
class StepPlayer {
  public:
    StepPlayer(Sessions::StepGenerator& generator, Tally& tally)
        : generator_(generator), tally_(tally) {}

    // Before the model takes the step: a menu command given on the screen opens the popups down
    // to its item first, as a person does, and they must show the tree as it is.
    void Begin(const Step& step, const std::vector<Entry>& bar) {
        played_ = {};
        row_ = -1;
        barItem_ = -1;
        opened_.clear();
        if (step.kind != Step::Kind::Add &&
            (step.delivery == Delivery::Screen || step.delivery == Delivery::Mouse ||
             step.delivery == Delivery::Burst)) {
            row_ = OpenPathOnScreen(step.path, bar, played_.problems);
        }
    }

    // Gives the step, now that the model says which modal windows it opens. Returns why, when the
    // step could not be given at all.
    std::optional<std::string> Give(const Step& step, const Reference::Outcome& expected) {
        if (step.kind == Step::Kind::Add) {
            return PressAdd(expected, step.dialog);
        }
        Command(step, expected);
        return std::nullopt;
    }

    // Presses "Dump  to Debug Window" and keeps what the dump writes. Returns why, when there is
    // no button to press.
    std::optional<std::string> Dump() {
        played_ = {};
        QPushButton* button = MainButton("Dump  to Debug Window");
        if (!button) {
            return "no button \"Dump  to Debug Window\" on screen";
        }
        std::ostringstream trace;
        std::ostream* previous = Forms::Debug::SetSink(&trace);
        button->click();
        Settle();
        Forms::Debug::SetSink(previous);
        played_.written = Lines(trace.str());
        return std::nullopt;
    }

    // The session ends as a person ends it, with the main window's close box.
    static void CloseMainWindow() {
        Forms::QtRendering::FormWidget(Main().hWnd())->close();
        for (int i = 0; i < 100 && Main().IsLoaded(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // What the last step did. The answers write into it while its modal windows are up.
    const Played& Last() const { return played_; }

  private:
    std::optional<std::string> PressAdd(const Reference::Outcome& expected,
                                        const DialogAnswer& dialog) {
        QPushButton* button = MainButton("Add Item to Menu Bar");
        if (!button) {
            return "no button \"Add Item to Menu Bar\" on screen";
        }
        DrawCounter draws(Main().hWnd());
        Arm(expected, dialog);
        // Now and then a double or triple click, all of it given before any is handled: still
        // one prompt chain.
        QWindow* window = MainWindowHandle();
        if (window && generator_.AddByBurst()) {
            ++tally_.bursts;
            Burst(window, window->mapFromGlobal(button->mapToGlobal(button->rect().center())),
                  generator_.BurstClicks());
        } else {
            button->click();
        }
        WaitUntilAnswered(10000);
        Settle();
        played_.redrawn = draws.count > 0;
        return std::nullopt;
    }

    void Command(const Step& step, const Reference::Outcome& expected) {
        DrawCounter draws(Main().hWnd());
        Arm(expected, step.dialog);
        const HWND hWnd = Main().hWnd();
        switch (step.delivery) {
            case Delivery::Send:
                Forms::RunEvent([&] { SendMessageA(hWnd, WM_COMMAND, step.wParam, 0); });
                break;
            case Delivery::Post:
                Forms::QtRendering::PostMessageQueued(hWnd, WM_COMMAND, step.wParam, 0);
                break;
            case Delivery::Screen:
                if (OnPopup()) {
                    // Chosen as Enter chooses the highlighted item.
                    ++tally_.onScreen;
                    opened_.back()->Cascade()->Choose(opened_.back()->Level(), row_);
                } else if (barItem_ >= 0) {
                    ++tally_.onScreen;
                    ScreenMenuBar()->Trigger(barItem_);
                }
                ClosePopups(ScreenMenuBar());
                break;
            case Delivery::Burst:
                // An item of a popup; one on the bar itself is clicked once, below.
                if (OnPopup()) {
                    ++tally_.onScreen;
                    ++tally_.bursts;
                    // The burst is handled through to its last modal window, meanwhile the bar
                    // may let go of the popups it closed.
                    PopupWindow* menu = opened_.back();
                    if (menu->RowRect(row_).isEmpty()) {
                        menu->Cascade()->Scroll(menu->Level(),
                                                row_ - menu->Cascade()->LevelAt(menu->Level()).top);
                    }
                    Burst(menu->windowHandle(), menu->RowRect(row_).center(),
                          generator_.BurstClicks());
                    ClosePopups(ScreenMenuBar());
                    break;
                }
                [[fallthrough]];
            case Delivery::Mouse:
                if (OnPopup()) {
                    ++tally_.onScreen;
                    ClickEntry(opened_.back(), row_);
                } else if (barItem_ >= 0) {
                    // An item on the menu bar itself (put there next to a popup entry by the
                    // stray command -1) is clicked on the bar.
                    ++tally_.onScreen;
                    ClickEntry(ScreenMenuBar(), barItem_);
                }
                // A click on an item closes the whole chain of popups; make sure of it.
                ClosePopups(ScreenMenuBar());
                break;
        }
        WaitUntilAnswered(10000);
        Settle();
        played_.redrawn = draws.count > 0;
    }

    // One answer for each modal window the model expects, recording what the window showed.
    void Arm(const Reference::Outcome& expected, const DialogAnswer& dialog) {
        played_.seen.clear();
        for (const Modal& modal : expected.modals) {
            ModalAnswer answer;
            switch (modal.kind) {
                case Modal::Dialog:
                    answer = DialogAnswerFor(dialog);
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
            const std::optional<Intrusion> intrusion = generator_.IntrusionWhileModal();
            AnswerNextModal([this, answer, intrusion](QWidget* window) {
                played_.seen.push_back(Observe(window));
                if (intrusion) {
                    ++tally_.intrusions;
                    Intrude(*intrusion);
                    Settle();
                }
                if (window->isVisible()) {
                    answer(window);
                }
            });
        }
    }

    // Input to the main window that a modal window disables.
    static void Intrude(Intrusion intrusion) {
        QWindow* window = MainWindowHandle();
        QPushButton* add = MainButton("Add Item to Menu Bar");
        if (!window || !add) {
            return;
        }
        switch (intrusion) {
            case Intrusion::DoubleClickAdd:
                Burst(window, window->mapFromGlobal(add->mapToGlobal(add->rect().center())), 2);
                break;
            case Intrusion::SpaceOnAdd:
                add->setFocus();
                QTest::keyClick(window, Qt::Key_Space);
                break;
            case Intrusion::PressBarEntry:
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
            case Intrusion::PressAdd:
                // The button lets go of a Press a moment later.
                AccessiblePress(add);
                QTest::qWait(150);
                break;
        }
    }

    // Opens the popups down to the item's menu (`opened_`), checking each against the model's
    // tree; returns the item's row in the innermost popup opened, or -1. An item on the bar
    // itself has no row: its position on the bar goes to `barItem_`. An entry that the bar's rows
    // have no room for is reached through the bar's overflow popup.
    int OpenPathOnScreen(const std::vector<int>& path, const std::vector<Entry>& model,
                         std::vector<std::string>& problems) {
        MenuBarWidget* bar = ScreenMenuBar();
        if (!bar || !bar->isVisible()) {
            problems.push_back("the screen shows no menu bar");
            return -1;
        }
        if (BarTexts(bar) != Captions(model)) {
            problems.push_back("on screen, level 0: the texts are not the captions");
            return -1;
        }
        const int top = path.front();
        const Entry& topEntry = model[static_cast<size_t>(top)];
        if (bar->EntryAt(top).popup.value != (topEntry.popup ? topEntry.handle : 0)) {
            problems.push_back("on screen, level 0: entry " + std::to_string(top) +
                               " does not open the popup it stands for");
            return -1;
        }
        if (path.size() == 1 && top < bar->ShownCount()) {
            barItem_ = top;
            return -1;
        }
        if (top >= bar->ShownCount()) {
            // The overflow popup holds the bar's entries from the first it has no room for.
            PopupWindow* overflow = bar->OpenOverflow();
            if (!overflow) {
                problems.push_back("on screen: entry " + std::to_string(top) + " is out of reach");
                return -1;
            }
            opened_.push_back(overflow);
            const auto shown = static_cast<size_t>(bar->ShownCount());
            const std::vector<std::string> captions = Captions(model);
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
            opened_.push_back(nested);
        } else {
            PopupWindow* popup = bar->Open(top);
            if (!popup) {
                problems.push_back("on screen: no popup under " +
                                   bar->EntryText(top).toStdString());
                return -1;
            }
            opened_.push_back(popup);
        }
        const std::vector<Entry>* menu = &topEntry.entries;
        for (size_t level = 1; level < path.size(); ++level) {
            const std::string where = "on screen, level " + std::to_string(level);
            PopupWindow* popup = opened_.back();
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
            opened_.push_back(nested);
            menu = &entry.entries;
        }
        return -1;
    }

    // The item to give is on a popup (its row in the innermost one opened).
    bool OnPopup() const { return row_ >= 0 && !opened_.empty(); }

    Sessions::StepGenerator& generator_;
    Tally& tally_;
    Played played_;
    // The screen's popups opened on the way to the item, its row in the innermost one or its
    // place on the bar.
    std::vector<PopupWindow*> opened_;
    int row_ = -1;
    int barItem_ = -1;
};

// ---- Checking after every step ------------------------------------------------------------------

// Compares the program with the model after every step: the modal windows that opened, the
// live tree with its handles, the counters and identifiers, the screen's menu bar, the service's
// invariants and the popups taken off the tree. Each check adds the problems it finds.
class StepChecks {
  public:
    StepChecks(Reference::Model& model, Tally& tally) : model_(model), tally_(tally) {}

    // Once the main window is loaded, before the first step.
    void Start() {
        previous_ = model_.CountersNow();
        heading_ = Heading();
        clientSize_ = Forms::QtRendering::FormClientArea(Main().hWnd())->size();
    }

    // After a step the model took as `expected`. A popup the model has not seen yet takes its
    // handle from the live tree.
    std::vector<std::string> AfterStep(const Reference::Outcome& expected, const Played& played,
                                       bool checkRedraw = true) {
        std::vector<std::string> problems = played.problems;
        tally_.overflows += expected.overflowed ? 1 : 0;
        CheckModals(expected, played, problems);
        CheckTree(problems);
        CheckCounters(problems);
        CheckIdentifiers(problems);
        if (checkRedraw && !expected.overflowed && played.redrawn != expected.redrawn) {
            problems.push_back(played.redrawn ? "the menu bar was redrawn, expected not"
                                              : "the menu bar was not redrawn");
        }
        CheckScreen(problems);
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
        return problems;
    }

    // After a dump: the lines it wrote are the model's rows under the heading (none when the
    // build writes no debug output), and nothing else changed.
    std::vector<std::string> AfterDump(const Played& played) {
        std::vector<std::string> expected;
        if (Forms::Debug::Enabled) {
            expected = heading_;
            for (const Reference::TraceRow& row : model_.Dump()) {
                expected.push_back(
                    Menu::FormatTraceRow(row.caption, HMENU{row.menu}, row.id, row.position));
            }
        }
        Played checked = played;
        const std::vector<std::string>& written = played.written;
        if (written != expected) {
            checked.problems.push_back("the dump wrote " + std::to_string(written.size()) +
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
                    checked.problems.push_back(problem);
                    break;
                }
            }
        }
        // The Debug window, open from the first dump on, ends with the same lines; it stays
        // open for the rest of the session, as a person would leave it.
        if (Forms::Debug::Enabled) {
            std::string text;
            for (const std::string& line : written) {
                text += line;
                text += '\n';
            }
            QPlainTextEdit* shown = Forms::QtRendering::DebugWindowText();
            if (shown == nullptr || !shown->isVisible()) {
                checked.problems.push_back("no Debug window after the dump");
            } else if (!(shown->toPlainText() + '\n').endsWith(QString::fromStdString(text))) {
                checked.problems.push_back("the Debug window does not end with the dump's lines");
            }
        }
        return AfterStep(Reference::Outcome{}, checked, /*checkRedraw=*/false);
    }

    // Every popup taken off the tree in the session, as it was taken off.
    std::vector<std::string> AllDetached() const {
        std::vector<std::string> problems;
        for (const Entry& popup : model_.Detached()) {
            CheckDetached(popup, problems);
        }
        return problems;
    }

    // The menus of the window's menu bar: the bar and every popup on it.
    std::vector<uint32_t> AttachedMenus() const {
        std::vector<uint32_t> handles{model_.MenuBarHandle()};
        CollectPopups(model_.Bar(), handles);
        return handles;
    }

    // After the main window was closed: it went with its menu bar and every popup on it
    // (`attached`, taken before); popups taken off before stay, but for the design-time popup,
    // which belongs to the form.
    std::vector<std::string> AfterClose(HWND hWnd, const std::vector<uint32_t>& attached) const {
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
        return problems;
    }

    // The live tree as the last check read it.
    const std::vector<Entry>& Live() const { return live_; }

  private:
    static int32_t DesignId() { return Main().mnuMenuItem.CommandId(); }

    static std::vector<std::string> Heading() {
        std::ostringstream heading;
        std::ostream* previous = Forms::Debug::SetSink(&heading);
        Menu::WriteTraceHeading();
        Forms::Debug::SetSink(previous);
        return Lines(heading.str());
    }

    // The modal windows the model expects opened, in order, showing what it expects, and all
    // closed again.
    void CheckModals(const Reference::Outcome& expected, const Played& played,
                     std::vector<std::string>& problems) {
        if (::testing::Test::HasFailure() && !failureSeen_) {
            failureSeen_ = true;
            problems.push_back("the modal answerer reported a failure (see above)");
        }
        if (const int unused = DiscardUnusedAnswers()) {
            problems.push_back(std::to_string(unused) + " expected modal window(s) never opened");
        }
        ClearSeenModals();
        if (played.seen != expected.modals) {
            std::string text = "modal windows seen:";
            for (const Modal& m : played.seen) {
                text += "\n      " + Describe(m);
            }
            text += "\n    expected:";
            for (const Modal& m : expected.modals) {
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
    }

    // The live tree, read through the service, is the model's, handles included.
    void CheckTree(std::vector<std::string>& problems) {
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
            LiveTree live = ReadLiveTree(hBar);
            problems.insert(problems.end(), live.problems.begin(), live.problems.end());
            live_ = std::move(live.entries);
            Compare(model_.Bar(), live_, "bar", knownHandles_, problems);
        }
        // The design-time popup is the first the bar shows.
        if (designPopup_ == 0 && model_.DesignMenuUsed() && !model_.Bar().empty()) {
            designPopup_ = model_.Bar().front().handle;
        }
    }

    // Counters: as the model has them, and never back.
    void CheckCounters(std::vector<std::string>& problems) {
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
    }

    // The identifiers on the tree were each handed out once, and only once.
    void CheckIdentifiers(std::vector<std::string>& problems) const {
        std::set<int32_t> ids;
        for (const int32_t id : model_.LiveIds()) {
            if (!ids.insert(id).second) {
                problems.push_back("identifier " + std::to_string(id) + " stands twice");
            }
            if (id != DesignId() && !model_.HandedOut().count(id)) {
                problems.push_back("identifier " + std::to_string(id) + " was never handed out");
            }
        }
    }

    // The screen's menu bar shows the top level: each entry's caption, and for a popup entry a
    // menu of that very popup. The widget is made when the window first has a menu bar. The
    // client area keeps its size however many rows the bar takes.
    void CheckScreen(std::vector<std::string>& problems) const {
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
    }

    // A popup taken off the tree is still there, hangs nowhere and holds what it held.
    static void CheckDetached(const Entry& popup, std::vector<std::string>& problems) {
        const HMENU hPopup{popup.handle};
        if (!IsMenu(hPopup)) {
            problems.push_back("detached popup " + std::to_string(popup.handle) + " was destroyed");
            return;
        }
        if (GetParentMenuOf(hPopup)) {
            problems.push_back("detached popup " + std::to_string(popup.handle) +
                               " still hangs from an entry");
        }
        const LiveTree live = ReadLiveTree(hPopup);
        if (!SameTree(live.entries, popup.entries)) {
            problems.push_back("detached popup " + std::to_string(popup.handle) +
                               " changed: " + Reference::Render(live.entries) + ", expected " +
                               Reference::Render(popup.entries));
        }
    }

    static void CollectPopups(const std::vector<Entry>& menu, std::vector<uint32_t>& handles) {
        for (const Entry& entry : menu) {
            if (entry.popup) {
                handles.push_back(entry.handle);
                CollectPopups(entry.entries, handles);
            }
        }
    }

    Reference::Model& model_;
    Tally& tally_;
    std::vector<Entry> live_;
    std::set<uint32_t> knownHandles_;  // every menu handle the session has seen
    size_t detachedChecked_ = 0;
    Reference::Counters previous_;
    std::vector<std::string> heading_;
    bool failureSeen_ = false;
    QSize clientSize_;
    uint32_t designPopup_ = 0;
};

// ---- Reporting a failure ------------------------------------------------------------------------

// Keeps the last steps and what the runtime wrote to standard error, and reports a failure with
// what replays it.
class FailureReport {
  public:
    FailureReport(uint64_t seed, int steps) : seed_(seed), steps_(steps) {}

    void SetStep(int step) { step_ = step; }

    void Note(std::string what) {
        recent_.push_back("step " + std::to_string(step_) + ": " + std::move(what));
        if (recent_.size() > 8) {
            recent_.pop_front();
        }
    }

    // Where standard error goes during the session: the runtime also writes each error report
    // there, which is kept for the report instead of filling the log.
    std::streambuf* StandardError() { return errors_.rdbuf(); }

    bool Fail(const std::vector<std::string>& problems, const Reference::Model& model,
              const std::vector<Entry>& live) {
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
               << (model.HasMenuBar() ? Reference::Render(model.Bar()) : "(no menu bar)")
               << "\n  live:  "
               << (GetMenu(Main().hWnd()) ? Reference::Render(live) : "(no menu bar)") << "\n";
        ADD_FAILURE() << report.str();
        return false;
    }

  private:
    uint64_t seed_;
    int steps_;
    int step_ = 0;
    std::deque<std::string> recent_;
    std::ostringstream errors_;
};

// ---- One session --------------------------------------------------------------------------------

struct Result {
    bool passed = true;
    int steps = 0;
    Tally tally;
};

// One seed's session: the generator's steps given by the player and checked after each, then
// the popups taken off, then the main window closed.
class Session {
  public:
    Session(uint64_t seed, int steps)
        : steps_(steps),
          generator_(seed, Main().mnuMenuItem.CommandId()),
          model_(generator_.StartCounters(), Main().mnuMenuItem.CommandId()),
          player_(generator_, tally_),
          checks_(model_, tally_),
          report_(seed, steps) {}

    Result Run() {
        struct KeepErrors {
            std::streambuf* saved;
            ~KeepErrors() { std::cerr.rdbuf(saved); }
        } keepErrors{std::cerr.rdbuf(report_.StandardError())};
        const Reference::Counters start = model_.CountersNow();
        SetCounters(start.menuId, start.itemName, start.submenuName);
        Main().Load();
        Settle();
        checks_.Start();

        Result result;
        for (int step = 1; step <= steps_ && result.passed; ++step) {
            report_.SetStep(step);
            result.passed = PlayStep();
            result.steps = step;
        }
        tally_.detached = static_cast<int>(model_.Detached().size());
        result.tally = tally_;
        if (result.passed) {
            result.passed = Passed(checks_.AllDetached());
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
    bool PlayStep() {
        const Step step = generator_.Next(model_);
        Count(step.kind);
        if (step.kind == Step::Kind::Dump) {
            report_.Note(Describe(step));
            if (const std::optional<std::string> refused = player_.Dump()) {
                return Passed({*refused});
            }
            return Passed(checks_.AfterDump(player_.Last()));
        }
        player_.Begin(step, model_.Bar());
        const Reference::Outcome expected =
            step.kind == Step::Kind::Add
                ? model_.PressAdd(step.prompts)
                : model_.MenuCommand(step.wParam, step.dialog, step.prompts);
        report_.Note(Describe(step) + DescribeAnswers(expected, step.dialog));
        if (const std::optional<std::string> refused = player_.Give(step, expected)) {
            return Passed({*refused});
        }
        return Passed(checks_.AfterStep(expected, player_.Last()));
    }

    void Count(Step::Kind kind) {
        switch (kind) {
            case Step::Kind::Add:
                ++tally_.adds;
                break;
            case Step::Kind::Click:
                ++tally_.clicks;
                break;
            case Step::Kind::ClickNowhere:
                ++tally_.nowhere;
                break;
            case Step::Kind::Dump:
                ++tally_.dumps;
                break;
            case Step::Kind::StrayCommand:
                break;
        }
    }

    bool CloseMainWindow() {
        report_.Note("close the main window");
        const HWND hWnd = Main().hWnd();
        const std::vector<uint32_t> attached = checks_.AttachedMenus();
        StepPlayer::CloseMainWindow();
        return Passed(checks_.AfterClose(hWnd, attached));
    }

    bool Passed(const std::vector<std::string>& problems) {
        return problems.empty() || report_.Fail(problems, model_, checks_.Live());
    }

    int steps_;
    Tally tally_;
    Sessions::StepGenerator generator_;
    Reference::Model model_;
    StepPlayer player_;
    StepChecks checks_;
    FailureReport report_;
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
    if (const auto chosen = EnvNumber("ORVANE_SESSION_SEED")) {
        plan.seeds = {*chosen};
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
