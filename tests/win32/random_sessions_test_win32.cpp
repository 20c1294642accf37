// Short random sessions of a person with the program's real Win32 windows, checked step by step
// against the reference model of the menu tree (tests/reference_model.h): the windows that open,
// in order, and the live tree after every step. The sessions are short: real user32 searches
// are slow on deep trees, and large trees are the Linux build's and the benchmarks' business.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "forms/frmOrvane.h"
#include "menu/menu.h"
#include "platform/win32/runtime_internal.h"
#include "tests/reference_model.h"
#include "tests/support/captions.h"
#include "tests/win32/windows_driver.h"

using namespace WinTest;

namespace {

// Plays three seeded sessions of up to 40 random steps and compares the real windows with a model
// after each step. A step asks the model first, which foretells the windows; one answer per
// foretold window is then armed, and only after that is the button or menu command triggered. The
// armed answers run inside the driver's timer and note what each window showed in the session's
// list. Once messages have settled, that list is checked against the model's windows, then the
// live menu tree against the model's tree.
frmOrvane& Main() {
    return Forms::DefaultInstance<frmOrvane>();
}

// Indexed by DialogAnswer::option, which the model gets too, so the order here must match the
// model's numbering: option 5 has to be the delete choice in both.
const char* const kOptions[] = {
    "Continue.",
    "Insert Item Before this Point.",
    "Insert Item After this Point.",
    "Insert Sub-menu Before this Point.",
    "Insert Sub-menu After this Point.",
    "Delete Item.",
};

// The live tree as the model's entries.
std::vector<Reference::Entry> LiveTree(HMENU hMenu) {
    std::vector<Reference::Entry> entries;
    // GetMenuItemCount gives -1 for a handle that is no menu, such as the null of a window without
    // a menu bar, so the result is then an empty tree.
    for (int position = 0; position < GetMenuItemCount(hMenu); ++position) {
        Reference::Entry entry;
        entry.caption = TestSupport::CaptionAt(hMenu, position);
        // A popup has no command id of its own (GetMenuItemID gives -1 for it), so it is told
        // apart by its submenu and its id stays at the default.
        if (const HMENU hPopup = GetSubMenu(hMenu, position)) {
            entry.popup = true;
            entry.entries = LiveTree(hPopup);
        } else {
            entry.id = static_cast<int32_t>(GetMenuItemID(hMenu, position));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Appends the ids depth first, in menu order: a bar of a popup holding 5 and 6, then item 7, gives
// 5, 6, 7. An empty popup adds nothing.
void CollectIds(const std::vector<Reference::Entry>& menu, std::vector<int32_t>& ids) {
    for (const Reference::Entry& entry : menu) {
        if (entry.popup) {
            CollectIds(entry.entries, ids);
        } else {
            ids.push_back(entry.id);
        }
    }
}

struct Seen {
    Reference::Modal::Kind kind;
    std::string title;
    std::string text;
    std::string defaultText;
};

class Session {
  public:
    explicit Session(uint32_t seed)
        : rng_(seed), model_({0, 0, 0}, Main().mnuMenuItem.CommandId()) {}

    void Step(int number) {
        SCOPED_TRACE("step " + std::to_string(number));
        // With no item in the tree there is nothing to choose, so the step must add one; otherwise
        // one step in four, on average, does.
        const bool press = model_.LiveIds().empty() || Chance(25);
        std::deque<Reference::PromptAnswer> answers;
        for (int i = 0; i < 2; ++i) {
            answers.push_back(RandomPromptAnswer());
        }
        Reference::Outcome expected;
        seen_.clear();
        if (press) {
            expected = model_.PressAdd(answers);
            Arm(expected, {});
            Click(FindChild(Main().hWnd(), "Button", "Add Item to Menu Bar"));
        } else {
            std::vector<int32_t> ids;
            CollectIds(model_.Bar(), ids);
            const int32_t id = ids[Below(static_cast<int>(ids.size()))];
            Reference::DialogAnswer dialog;
            dialog.reply = static_cast<Reference::DialogReply>(Below(4));
            dialog.option = Below(6);
            expected = model_.MenuCommand(static_cast<uint32_t>(id), dialog, answers);
            Arm(expected, dialog);
            // Posted, so the command is handled within Settle's loop; a zero high word and zero
            // lParam mark it as a menu command.
            PostMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        }
        Settle();
        // Must come before the discard, which empties the queue. A leftover answer would otherwise
        // take the first window of the next step.
        EXPECT_TRUE(AllAnswered()) << "a window the model expects did not open";
        DiscardUnusedAnswers();
        ASSERT_EQ(seen_.size(), expected.modals.size());
        for (size_t i = 0; i < seen_.size(); ++i) {
            const Reference::Modal& modal = expected.modals[i];
            EXPECT_EQ(seen_[i].kind, modal.kind) << i;
            EXPECT_EQ(seen_[i].title, modal.title) << i;
            EXPECT_EQ(seen_[i].text, modal.text) << i;
            if (modal.kind == Reference::Modal::Prompt) {
                EXPECT_EQ(seen_[i].defaultText, modal.defaultText) << i;
            }
        }
        // Fatal, because once the trees differ, ids drawn from the model no longer stand for the
        // live items.
        ASSERT_EQ(Reference::Render(LiveTree(GetMenu(Main().hWnd()))),
                  Reference::Render(model_.Bar()));
    }

  private:
    bool Chance(int percent) { return Below(100) < percent; }
    // Gives 0 to n - 1, and n must be at least 1. Chance(25) is true for the draws 0 to 24 out of
    // 0 to 99.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    Reference::PromptAnswer RandomPromptAnswer() {
        static const char* const kWords[] = {"File", "Edit", "Ünï €", "  ", "Tools", "a&b"};
        Reference::PromptAnswer answer;
        switch (Below(6)) {
            case 0:
                answer.reply = Reference::PromptReply::KeepDefault;
                break;
            case 1:
                answer.reply = Reference::PromptReply::Cancel;
                break;
            case 2:
                answer.reply = Reference::PromptReply::Emptied;
                break;
            case 3:
                answer.reply = Reference::PromptReply::Esc;
                break;
            case 4:
                answer.reply = Reference::PromptReply::EnterText;
                answer.text = kWords[Below(6)];
                break;
            default:
                answer.reply = Reference::PromptReply::Text;
                answer.text = kWords[Below(6)];
                break;
        }
        return answer;
    }

    // One answer for each window the model expects, recording what the window showed.
    void Arm(const Reference::Outcome& expected, const Reference::DialogAnswer& dialog) {
        for (const Reference::Modal& modal : expected.modals) {
            const Reference::Modal::Kind kind = modal.kind;
            const Reference::PromptAnswer prompt = modal.answer;
            // The lambda runs later from the timer, so it copies the reply and holds `this`; the
            // session must outlive the answers it arms.
            AnswerNextModal([this, kind, prompt, dialog](HWND window) {
                // Recorded first, since answering changes the field and closes the window; the
                // default text could not be read afterwards.
                Record(window);
                // The model's kind picks the reply, while Record notes the kind that really
                // opened, so a wrong window shows up as a mismatch in Step.
                switch (kind) {
                    case Reference::Modal::Dialog:
                        AnswerDialog(window, dialog);
                        break;
                    case Reference::Modal::Prompt:
                        AnswerPrompt(window, prompt);
                        break;
                    case Reference::Modal::MessageBox:
                        DismissMessageBox()(window);
                        break;
                }
            });
        }
    }

    void Record(HWND window) {
        // The driver adds its entry just before it calls the answer, so the last one is this
        // window's.
        const SeenModal& modal = SeenModals().back();
        const std::string windowClass = ClassOf(window);
        Seen seen{Reference::Modal::Dialog, modal.title, modal.text, ""};
        if (windowClass == Forms::Win32Rendering::kPromptClass) {
            seen.kind = Reference::Modal::Prompt;
            seen.defaultText = WindowText(PromptField(window));
        } else if (windowClass == "#32770") {
            seen.kind = Reference::Modal::MessageBox;
            seen.text.clear();  // the model does not word the report
        }
        seen_.push_back(seen);
    }

    static void AnswerDialog(HWND window, const Reference::DialogAnswer& answer) {
        const HWND option = FindChild(window, "Button", kOptions[answer.option]);
        switch (answer.reply) {
            case Reference::DialogReply::Ok:
                Click(option);
                Click(FindChild(window, "Button", "Ok"));
                break;
            case Reference::DialogReply::OkUntouched:
                Click(FindChild(window, "Button", "Ok"));
                break;
            case Reference::DialogReply::SelectThenClose:
                Click(option);
                DialogCloseBox()(window);
                break;
            case Reference::DialogReply::CloseBox:
                DialogCloseBox()(window);
                break;
        }
    }

    static void AnswerPrompt(HWND window, const Reference::PromptAnswer& answer) {
        switch (answer.reply) {
            case Reference::PromptReply::Text:
                PromptOk(answer.text)(window);
                break;
            case Reference::PromptReply::EnterText:
                PromptEnter(answer.text)(window);
                break;
            case Reference::PromptReply::KeepDefault:
                PromptKeepDefault()(window);
                break;
            case Reference::PromptReply::Emptied:
                PromptEmptied()(window);
                break;
            case Reference::PromptReply::Esc:
                PromptEsc()(window);
                break;
            case Reference::PromptReply::Cancel:
            case Reference::PromptReply::CloseBox:
                PromptCancel()(window);
                break;
        }
    }

    std::mt19937 rng_;
    Reference::Model model_;
    std::vector<Seen> seen_;
};

TEST(RandomSessions, EachStepMatchesTheReferenceModel) {
    for (const uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // These counters outlive a session, while each new model starts from three zeros, so
        // without the reset the second seed would begin out of step.
        Menu::MenuIdCounter = 0;
        Menu::ItemNameCounter = 0;
        Menu::SubmenuNameCounter = 0;
        Main().Load();
        Settle();
        Session session(seed);
        // An ASSERT in Step leaves only Step, so the loop has to look for the failure itself.
        for (int step = 0; step < 40 && !::testing::Test::HasFatalFailure(); ++step) {
            session.Step(step);
        }
        Main().Unload();
        Settle();
        ClearSeenModals();
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
