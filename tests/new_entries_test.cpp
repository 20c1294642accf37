// The menu engine's new entries: identifiers, default captions, the caption prompts (answered
// through the real prompt's widgets) and AddSubMenu against the real window and menu service.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/forms_runtime/runtime_types.h"
#include "platform/window_service/window_service.h"
#include "tests/support/counters.h"
#include "tests/support/menu_builder.h"
#include "tests/support/menu_tree_text.h"
#include "tests/support/modal_answerer.h"

namespace {

using Forms::Integer;
using TestSupport::Item;
using TestSupport::MenuTreeText;
using TestSupport::SetCounters;

// What a prompt showed when it was answered.
struct SeenPrompt {
    std::string title;
    std::string message;
    std::string defaultText;
};

// Every test starts as the program does, with the three counters at 0, and gives the counters
// back as it found them, so that tests setting them near the top disturb no other test.
class NewEntriesTest : public ::testing::Test {
  protected:
    // The arguments are, in order, the identifier, item name and submenu name counters.
    void SetUp() override { SetCounters(0, 0, 0); }
    void TearDown() override {
        // DiscardUnusedAnswers() returns how many armed answers no prompt took. A test that arms a
        // spare must call ExpectSpareUnused() before it ends, or the spare is counted here as a
        // missing prompt.
        EXPECT_EQ(TestSupport::DiscardUnusedAnswers(), 0) << "a prompt expected was not shown";
    }

    // Arms an answer for the next prompt that records what the prompt showed.
    void Answer(const TestSupport::ModalAnswer& answer) {
        // The answer is captured by value because the lambda runs later, when the prompt opens and
        // the reference parameter may be gone. It also holds this, so it must not outlive the
        // fixture.
        TestSupport::AnswerNextModal([this, answer](QWidget* modal) {
            SeenPrompt seen{modal->windowTitle().toStdString(), "", ""};
            // The widgets are looked up by object name. If one is missing, its text stays empty
            // and the test's comparison fails later instead of a null pointer being followed here.
            if (const auto* label = modal->findChild<QLabel*>(QStringLiteral("InputBoxPrompt"))) {
                seen.message = label->text().toStdString();
            }
            if (const auto* field = modal->findChild<QLineEdit*>(QStringLiteral("InputBoxText"))) {
                seen.defaultText = field->text().toStdString();
            }
            // The record is stored before the answer runs, since answering changes the field's
            // text or ends the prompt.
            prompts.push_back(seen);
            answer(modal);
        });
    }

    // For a prompt that must not appear: if it does, it is cancelled (so the test cannot hang)
    // and recorded, and ExpectSpareUnused() fails.
    void ArmSpare() { Answer(TestSupport::PromptCancel()); }
    // Exactly one answer must be left, the spare. The call also empties the queue, so the spare
    // cannot answer a later prompt and TearDown() finds 0.
    void ExpectSpareUnused() { EXPECT_EQ(TestSupport::DiscardUnusedAnswers(), 1); }

    // Holds the prompts in the order they were answered. Tests that loop over cases clear it for
    // each case, so that index 0 is that case's first prompt.
    std::vector<SeenPrompt> prompts;
    // As a member it is built before SetUp() zeroes the counters and destroyed after TearDown(),
    // so it spans everything a test does to them.
    TestSupport::SavedCounters savedCounters_;
};

// The call must raise the runtime's overflow error.
void ExpectOverflow(const std::function<void()>& call) {
    try {
        call();
        // Reached only when the call returns normally. The failure is not fatal, so the checks
        // that follow in the test still run.
        ADD_FAILURE() << "no overflow error was raised";
    } catch (const Forms::RuntimeError& error) {
        EXPECT_EQ(error.Number(), Forms::ErrOverflow) << error.Description();
        // The number alone would also match an overflow raised elsewhere, so the text must name
        // this cause too.
        EXPECT_NE(error.Description().find("no numbers left for new menu entries"),
                  std::string::npos)
            << error.Description();
    }
}

constexpr const char* kMenuPrompt = "Please enter the new menu caption:";
// In PromptMenuAndItem this is the message of the second prompt, which asks for the item. The
// popup's own caption is asked for with kMenuPrompt.
constexpr const char* kSubMenuPrompt = "Please enter the new sub menu caption:";

// ---- Identifiers and default captions --------------------------------------------------------

TEST_F(NewEntriesTest, NextMenuIdHandsOut100To32767ThenOverflows) {
    // From a counter of 0 the first identifier is 100, not 1, and 32767 - 100 + 1 = 32,668
    // requests succeed. The loop variable is 32 bits wide so that it can reach 32768 and end the
    // loop.
    for (int32_t expected = 100; expected <= 32767; ++expected) {
        const Integer id = Menu::NextMenuId();
        if (id.Widen() != expected) {
            // FAIL() leaves the test at the first wrong identifier, so a shifted sequence gives
            // one message rather than thousands.
            FAIL() << "identifier " << id.Widen() << " where " << expected << " was due";
        }
    }
    // The request after the 32,668th identifier.
    ExpectOverflow([] { Menu::NextMenuId(); });
    // A refused request leaves the counter at the top, so the next one is refused as well instead
    // of wrapping round to numbers already handed out.
    EXPECT_EQ(Menu::MenuIdCounter, 32767);
    ExpectOverflow([] { Menu::NextMenuId(); });
    EXPECT_EQ(Menu::MenuIdCounter, 32767);
    EXPECT_EQ(Menu::ItemNameCounter, 0);
    EXPECT_EQ(Menu::SubmenuNameCounter, 0);
}

TEST_F(NewEntriesTest, DefaultCaptionsCarryTheCounterWithAtLeastTwoDigits) {
    struct Case {
        int32_t counterBefore;
        std::string item;
        std::string submenu;
    };
    // The rows sit where the width changes: 8 gives the padded "09", 9 gives "10", 99 gives the
    // three digits of "100", and 32766 gives the last number there is.
    const Case cases[] = {
        {0, "Item_01", "Submenu_01"},           {1, "Item_02", "Submenu_02"},
        {8, "Item_09", "Submenu_09"},           {9, "Item_10", "Submenu_10"},
        {98, "Item_99", "Submenu_99"},          {99, "Item_100", "Submenu_100"},
        {32766, "Item_32767", "Submenu_32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counterBefore);
        // Both name counters start from the same value, so the check between the two calls below
        // shows whether the item name moved the submenu counter.
        SetCounters(0, c.counterBefore, c.counterBefore);
        EXPECT_EQ(Menu::NextItemName(), c.item);
        EXPECT_EQ(Menu::ItemNameCounter, c.counterBefore + 1);
        EXPECT_EQ(Menu::SubmenuNameCounter, c.counterBefore);  // each moves only its own counter
        EXPECT_EQ(Menu::NextSubmenuName(), c.submenu);
        EXPECT_EQ(Menu::SubmenuNameCounter, c.counterBefore + 1);
        EXPECT_EQ(Menu::MenuIdCounter, 0);
    }
}

TEST_F(NewEntriesTest, TheHundredthItemNameIsItem100) {
    std::string name;
    // Here the counter is moved by the calls themselves from 0, not set just below the value of
    // interest.
    for (int i = 0; i < 100; ++i) {
        name = Menu::NextItemName();
    }
    EXPECT_EQ(name, "Item_100");
}

TEST_F(NewEntriesTest, ACounterAtTheTopRaisesAndKeepsItsValue) {
    struct Case {
        const char* what;
        std::function<void()> call;
        // A reference to the live counter, so a const Case can still set it and read it back.
        Integer& counter;
    };
    const Case cases[] = {
        {"NextMenuId", [] { Menu::NextMenuId(); }, Menu::MenuIdCounter},
        {"NextItemName", [] { Menu::NextItemName(); }, Menu::ItemNameCounter},
        {"NextSubmenuName", [] { Menu::NextSubmenuName(); }, Menu::SubmenuNameCounter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three start at 7, then the one under test goes to the top. For NextItemName the
        // counters are 7, 32767 and 7, so two comparisons with 7 hold and the sum is 2.
        SetCounters(7, 7, 7);
        c.counter = 32767;
        ExpectOverflow(c.call);
        EXPECT_EQ(c.counter, 32767);
        const int atSeven = (Menu::MenuIdCounter == 7) + (Menu::ItemNameCounter == 7) +
                            (Menu::SubmenuNameCounter == 7);
        EXPECT_EQ(atSeven, 2) << "another counter moved";
    }
}

// ---- PromptMenuItem --------------------------------------------------------------------------

TEST_F(NewEntriesTest, PromptMenuItemTakesAnyAnswerButTheEmptyText) {
    struct Case {
        const char* what;
        TestSupport::ModalAnswer answer;
        Forms::Boolean result;
        std::string caption;
    };
    const Case cases[] = {
        {"default kept", TestSupport::PromptKeepDefault(), Forms::True, "Item_01"},
        {"typed", TestSupport::PromptOk("Open"), Forms::True, "Open"},
        {"blanks only, untrimmed", TestSupport::PromptOk("  "), Forms::True, "  "},
        {"cancelled", TestSupport::PromptCancel(), Forms::False, ""},
        {"emptied", TestSupport::PromptEmptied(), Forms::False, ""},
        {"close box", TestSupport::PromptCloseBox(), Forms::False, ""},
    };
    // The counters are not reset between these cases, so the sixth prompt offers "Item_06".
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++number;  // every prompt uses up its default, whatever the answer
        prompts.clear();
        Answer(c.answer);
        // Starts non-empty to show that a refused prompt clears the caller's string instead of
        // leaving it alone.
        std::string caption = "caller's";
        EXPECT_EQ(Menu::PromptMenuItem(caption), c.result);
        EXPECT_EQ(caption, c.caption);
        // Fatal on a mismatch, because the next lines index the first prompt.
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, "Add menu");
        EXPECT_EQ(prompts[0].message, kMenuPrompt);
        // The fixed "0" fits the padding only up to nine cases.
        EXPECT_EQ(prompts[0].defaultText, "Item_0" + std::to_string(number));
        EXPECT_EQ(Menu::ItemNameCounter, number);
        EXPECT_EQ(Menu::MenuIdCounter, 0);  // a prompt spends no identifier
        EXPECT_EQ(Menu::SubmenuNameCounter, 0);
    }
}

// ---- PromptMenuAndItem -----------------------------------------------------------------------

TEST_F(NewEntriesTest, PromptMenuAndItemAsksForTheItemOnlyAfterAPopupCaption) {
    struct Case {
        const char* what;
        TestSupport::ModalAnswer first;
        std::optional<TestSupport::ModalAnswer> second;  // none: the second prompt must not come
        Forms::Boolean result;
        std::string popupCaption;
        // A refused second prompt empties this, while a refused first prompt leaves the caller's
        // text, as the item is then not reached.
        std::string itemCaption;
    };
    const Case cases[] = {
        {"both defaults kept", TestSupport::PromptKeepDefault(), TestSupport::PromptKeepDefault(),
         Forms::True, "Submenu_01", "Item_01"},
        {"both typed", TestSupport::PromptOk("File"), TestSupport::PromptOk("Open"), Forms::True,
         "File", "Open"},
        {"blanks only, untrimmed", TestSupport::PromptOk("  "), TestSupport::PromptOk(" "),
         Forms::True, "  ", " "},
        {"first cancelled", TestSupport::PromptCancel(), std::nullopt, Forms::False, "",
         "caller's"},
        {"first emptied", TestSupport::PromptEmptied(), std::nullopt, Forms::False, "", "caller's"},
        {"first closed", TestSupport::PromptCloseBox(), std::nullopt, Forms::False, "", "caller's"},
        {"second cancelled", TestSupport::PromptOk("File"), TestSupport::PromptCancel(),
         Forms::False, "File", ""},
        {"second emptied", TestSupport::PromptKeepDefault(), TestSupport::PromptEmptied(),
         Forms::False, "Submenu_01", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from 0, so the defaults expected below are always number 01.
        SetCounters(0, 0, 0);
        prompts.clear();
        // Answers are armed before the call, which does not return until its prompts are answered,
        // and are taken in the order they were armed.
        Answer(c.first);
        if (c.second) {
            Answer(*c.second);
        } else {
            ArmSpare();
        }
        std::string popupCaption = "caller's popup";
        std::string itemCaption = "caller's";
        EXPECT_EQ(Menu::PromptMenuAndItem(popupCaption, itemCaption), c.result);
        // A False result can still leave a popup caption behind: with "File" typed and the second
        // prompt cancelled, it stays "File".
        EXPECT_EQ(popupCaption, c.popupCaption);
        EXPECT_EQ(itemCaption, c.itemCaption);

        ASSERT_EQ(prompts.size(), c.second ? 2u : 1u);
        EXPECT_EQ(prompts[0].title, "Add menu");
        EXPECT_EQ(prompts[0].message, kMenuPrompt);
        EXPECT_EQ(prompts[0].defaultText, "Submenu_01");
        if (c.second) {
            EXPECT_EQ(prompts[1].title, "Add menu");
            EXPECT_EQ(prompts[1].message, kSubMenuPrompt);
            EXPECT_EQ(prompts[1].defaultText, "Item_01");
        } else {
            ExpectSpareUnused();
        }
        EXPECT_EQ(Menu::SubmenuNameCounter, 1);
        // The item name is drawn only once the popup caption is accepted, so a refused first
        // prompt uses up no item number.
        EXPECT_EQ(Menu::ItemNameCounter, c.second ? 1 : 0);
        EXPECT_EQ(Menu::MenuIdCounter, 0);
    }
}

TEST_F(NewEntriesTest, CancelledDefaultsAreUsedUpAndTheTwoPromptsShareTheItemNumbers) {
    std::string popupCaption, itemCaption;
    Answer(TestSupport::PromptCancel());
    ArmSpare();
    EXPECT_EQ(Menu::PromptMenuAndItem(popupCaption, itemCaption), Forms::False);
    // This must come before the next answer is armed, or the spare would cancel the following
    // call's first prompt.
    ExpectSpareUnused();

    Answer(TestSupport::PromptKeepDefault());
    Answer(TestSupport::PromptCancel());
    EXPECT_EQ(Menu::PromptMenuAndItem(popupCaption, itemCaption), Forms::False);

    Answer(TestSupport::PromptKeepDefault());
    EXPECT_EQ(Menu::PromptMenuItem(itemCaption), Forms::True);

    // The prompts of all three calls are kept: Submenu_01 cancelled, Submenu_02 kept, Item_01
    // cancelled, then Item_02 from PromptMenuItem.
    std::vector<std::string> defaults;
    for (const SeenPrompt& seen : prompts) {
        defaults.push_back(seen.defaultText);
    }
    EXPECT_EQ(defaults,
              (std::vector<std::string>{"Submenu_01", "Submenu_02", "Item_01", "Item_02"}));
    EXPECT_EQ(itemCaption, "Item_02");
}

TEST_F(NewEntriesTest, APromptWhoseDefaultCaptionOverflowsRaisesBeforeItIsShown) {
    struct Case {
        const char* what;
        Integer itemName;
        Integer submenuName;
        // Takes both captions so that one signature serves both functions; the PromptMenuItem case
        // ignores the popup caption.
        std::function<void(std::string&, std::string&)> call;
        bool firstPromptShown;
        std::string popupAfter;  // what the popup caption holds after the error
        Integer submenuNameAfter;
    };
    const Case cases[] = {
        {"PromptMenuItem", 32767, 0,
         [](std::string&, std::string& item) { Menu::PromptMenuItem(item); }, false,
         "caller's popup", 0},
        {"PromptMenuAndItem, popup caption", 0, 32767,
         [](std::string& popup, std::string& item) { Menu::PromptMenuAndItem(popup, item); }, false,
         "caller's popup", 32767},
        {"PromptMenuAndItem, item caption", 32767, 0,
         [](std::string& popup, std::string& item) { Menu::PromptMenuAndItem(popup, item); }, true,
         "File", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCounters(0, c.itemName, c.submenuName);
        prompts.clear();
        // The real answer goes in ahead of the spare. In the last case "File" is accepted and
        // Submenu_01 used up before the item name overflows, which leaves popup caption "File" and
        // submenu counter 1.
        if (c.firstPromptShown) {
            Answer(TestSupport::PromptOk("File"));
        }
        ArmSpare();
        std::string popupCaption = "caller's popup";
        std::string itemCaption = "caller's";
        ExpectOverflow([&] { c.call(popupCaption, itemCaption); });
        ExpectSpareUnused();
        EXPECT_EQ(prompts.size(), c.firstPromptShown ? 1u : 0u);
        EXPECT_EQ(itemCaption, "caller's");
        EXPECT_EQ(popupCaption, c.popupAfter);
        EXPECT_EQ(Menu::ItemNameCounter, c.itemName);
        EXPECT_EQ(Menu::SubmenuNameCounter, c.submenuNameAfter);
        EXPECT_EQ(Menu::MenuIdCounter, 0);
    }
}

// ---- AddSubMenu ------------------------------------------------------------------------------

TEST_F(NewEntriesTest, AddSubMenuAttachesAPopupWithOneNewItem) {
    struct Case {
        const char* what;
        std::optional<int32_t> position;
        std::string expected;
    };
    const Case cases[] = {
        {"no position: appended", std::nullopt, "A=1 B=2 P{I=100}"},
        {"position 0", 0, "P{I=100} A=1 B=2"},
        {"position 1: the former entry 1 moves to 2", 1, "A=1 P{I=100} B=2"},
        {"position equal to the count: after the last", 2, "A=1 B=2 P{I=100}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCounters(0, 0, 0);
        const HMENU hParent = TestSupport::BuildBar({Item("A", 1), Item("B", 2)});
        Menu::AddSubMenu(hParent, "P", "I", c.position);
        EXPECT_EQ(MenuTreeText(hParent), c.expected);
        // Only the item takes an identifier; the popup entry takes none. The name counters stay at
        // 0 because the captions are passed in.
        EXPECT_EQ(Menu::MenuIdCounter, 100);
        EXPECT_EQ(Menu::ItemNameCounter, 0);
        EXPECT_EQ(Menu::SubmenuNameCounter, 0);
        DestroyMenu(hParent);
    }
}

TEST_F(NewEntriesTest, AddSubMenuDrawsFromTheOneIdentifierSequence) {
    const HMENU hParent = CreateMenu();
    Menu::AddSubMenu(hParent, "  ", "Item_01");
    EXPECT_EQ(Menu::NextMenuId(), 101);  // as the menu-command handling takes one
    Menu::AddSubMenu(hParent, "Submenu_02", " ", 0);
    // The second popup went in at position 0, so it comes first. The three spaces are one
    // separator and the first popup's two-blank caption.
    EXPECT_EQ(MenuTreeText(hParent), "Submenu_02{ =102}   {Item_01=100}");
    DestroyMenu(hParent);
}

TEST_F(NewEntriesTest, AddSubMenuThatOverflowsLeavesTheTreeAndNoPopupBehind) {
    const HMENU hParent = TestSupport::BuildBar({Item("A", 1)});
    Menu::MenuIdCounter = 32767;
    // The first of two probe handles taken on either side of the failing call.
    const HMENU hBefore = CreatePopupMenu();
    ExpectOverflow([&] { Menu::AddSubMenu(hParent, "P", "I", 0); });
    const HMENU hAfter = CreatePopupMenu();
    EXPECT_EQ(MenuTreeText(hParent), "A=1");
    EXPECT_EQ(Menu::MenuIdCounter, 32767);
    // Handles are handed out in increasing order: a popup made by the failed call would lie
    // between the two probes.
    ASSERT_LT(hBefore.value, hAfter.value);
    for (uint32_t value = hBefore.value + 1; value < hAfter.value; ++value) {
        EXPECT_FALSE(IsMenu(HMENU{value})) << "a popup was left behind: " << value;
    }
    DestroyMenu(hBefore);
    DestroyMenu(hAfter);
    DestroyMenu(hParent);
}

}  // namespace
