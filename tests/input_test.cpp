// Input as people (and screen readers) really give it, through the window system's path into Qt:
// clicks that follow each other faster than the program handles them, and input to the main
// window while the action dialog or a text prompt is up. One click on a menu item or a button
// is one command; while a modal window is up, nothing reaches the windows it disables.
//
// A "burst" hands all its mouse events to Qt before any of them is handled, as when the program
// is busy for a moment while a person double-clicks: Qt queues the commands they give, and only
// then does the program get to them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/menu_bar.h"
#include "tests/support/menu_tree_text.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/program_forms.h"
#include "tests/support/real_input.h"
#include "tests/support/widgets.h"

using namespace TestSupport;

namespace {

const QString kAddItem = "Add Item to Menu Bar";
const QString kItemAfter = "Insert Item After this Point.";
const QString kSubMenuAfter = "Insert Sub-menu After this Point.";
const QString kDelete = "Delete Item.";

// The live tree, the design-time item as "mnu".
std::string Tree() {
    return MenuTreeText(GetMenu(Main().hWnd()), {{Main().mnuMenuItem.CommandId(), "mnu"}});
}

MenuBarWidget* Bar() {
    return ScreenMenuBarOf(Main().hWnd());
}

// Opens the popups along the path on the screen's menu bar; returns the innermost, open.
PopupWindow* OpenOnScreen(const std::vector<QString>& path) {
    return TestSupport::OpenOnScreen(Bar(), path);
}

// Clicks on the item at the end of the path, the popups before it opened.
void BurstOnItem(const std::vector<QString>& path, int clicks) {
    std::vector<QString> popups = path;
    popups.pop_back();
    PopupWindow* menu = OpenOnScreen(popups);
    ASSERT_NE(menu, nullptr);
    const int item = menu->RowNamed(path.back());
    ASSERT_GE(item, 0);
    Burst(menu->windowHandle(), menu->RowRect(item).center(), clicks);
}

void BurstOnButton(const QString& caption, int clicks) {
    QPushButton* button = MainButton(caption);
    ASSERT_NE(button, nullptr);
    QWindow* window = MainWindow()->windowHandle();
    Burst(window, window->mapFromGlobal(button->mapToGlobal(button->rect().center())), clicks);
}

// The popup Submenu_01 opened last, closed now (the bar keeps its window for the next opening),
// and where Item_01 was in it; nullptr once it is gone.
QPointer<PopupWindow> closedPopup;
QPoint closedItemAt;

// A screen reader's Press on Item_01: on the bar's entry Submenu_01, which opens its popup, then
// on the item in it.
void AccessiblePressItem() {
    const int entry = BarEntryNamed(Bar(), "Submenu_01");
    ASSERT_GE(entry, 0);
    ASSERT_TRUE(AccessiblePress(Bar(), entry));
    if (PopupWindow* menu = Bar()->OpenPopup()) {
        const int index = menu->RowNamed("Item_01");
        ASSERT_GE(index, 0);
        ASSERT_TRUE(AccessiblePress(menu, index));
    }
}

// Clicks where Item_01 was when its popup was last open, on the closed popup's window. A popup
// the bar has let go of since, or whose window has gone, takes no clicks at all.
void BurstWhereTheItemWas(int clicks) {
    if (closedPopup.isNull() || closedPopup->windowHandle() == nullptr) {
        return;
    }
    Burst(closedPopup->windowHandle(), closedItemAt, clicks);
}

std::vector<std::string> Seen() {
    std::vector<std::string> seen;
    for (const SeenModal& modal : SeenModals()) {
        seen.push_back((modal.title + " | " + modal.text).toStdString());
    }
    return seen;
}

const std::string kItem01Dialog = "Item_01 | Item_01 was clicked.";
const std::string kMenuPrompt = "Add menu | Please enter the new menu caption:";
const std::string kSubMenuPrompt = "Add menu | Please enter the new sub menu caption:";

// The main window with the popup Submenu_01{Item_01}, made with the defaults.
class InputTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        PressMainButton(kAddItem, {PromptKeepDefault(), PromptKeepDefault()});
        ASSERT_EQ(Tree(), "Submenu_01{Item_01=mnu}");
        closedPopup = OpenOnScreen({"Submenu_01"});
        ASSERT_FALSE(closedPopup.isNull());
        closedItemAt = closedPopup->RowRect(closedPopup->RowNamed("Item_01")).center();
        closedPopup->hide();
        Settle();
        ClearSeenModals();
    }
    void Restart() {
        TearDown();
        SetUp();
    }

    // Inside Submenu_01: Item_01, then Inner{Deep}.
    void AddNestedPopup() {
        AnswerNextModal(DialogChoose(kSubMenuAfter));
        AnswerNextModal(PromptOk("Inner"));
        AnswerNextModal(PromptOk("Deep"));
        SendMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(Main().mnuMenuItem.CommandId()),
                     0);
        ASSERT_TRUE(AllAnswered());
        Settle();
        ASSERT_EQ(Tree(), "Submenu_01{Item_01=mnu Inner{Deep=100}}");
        ClearSeenModals();
    }
};

// ---- One click, one command --------------------------------------------------------------------

TEST_F(InputTest, ADoubleOrTripleClickOnAMenuItemGivesOneCommand) {
    struct Case {
        const char* what;
        std::vector<QString> path;
        int clicks;
        std::vector<ModalAnswer> answers;
        std::vector<std::string> seen;
        std::string tree;
    };
    const std::string deepDialog = "Deep | Deep was clicked.";
    const std::vector<Case> cases = {
        {"an item of a popup on the bar, deleted",
         {"Submenu_01", "Item_01"},
         2,
         {DialogChoose(kDelete)},
         {kItem01Dialog},
         ""},
        {"an item of a popup on the bar, an item inserted after it",
         {"Submenu_01", "Item_01"},
         2,
         {DialogChoose(kItemAfter), PromptOk("New")},
         {kItem01Dialog, kMenuPrompt},
         "Submenu_01{Item_01=mnu New=100}"},
        {"an item of a nested popup, deleted with its popup",
         {"Submenu_01", "Inner", "Deep"},
         2,
         {DialogChoose(kDelete)},
         {deepDialog},
         "Submenu_01{Item_01=mnu}"},
        {"an item of a nested popup, clicked three times",
         {"Submenu_01", "Inner", "Deep"},
         3,
         {DialogChoose(kItemAfter), PromptOk("New")},
         {deepDialog, kMenuPrompt},
         "Submenu_01{Item_01=mnu Inner{Deep=100 New=101}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        if (c.path.size() > 2) {
            AddNestedPopup();
        }
        for (const ModalAnswer& answer : c.answers) {
            AnswerNextModal(answer);
        }
        BurstOnItem(c.path, c.clicks);
        EXPECT_TRUE(WaitUntilAnswered());
        Settle();
        EXPECT_EQ(Seen(), c.seen) << "one dialog and its prompts, no error box";
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_FALSE(Dialog().IsLoaded());
    }
}

// The click that follows the one that chose the item lands where the popup was: it goes to what
// is there now, here the "Add Item to Menu Bar" button, which the dialog then disables.
TEST_F(InputTest, AClickAfterThePopupClosedGoesToWhatIsUnderTheMouse) {
    QPushButton* add = MainButton(kAddItem);
    const QPoint onButton = add->mapToGlobal(add->rect().center());
    PopupWindow* menu = OpenBarEntry(Bar(), "Submenu_01");
    ASSERT_NE(menu, nullptr);
    const int item = menu->RowNamed("Item_01");
    ASSERT_GE(item, 0);
    menu->move(onButton - menu->RowRect(item).center());
    ASSERT_EQ(menu->RowAt(menu->mapFromGlobal(onButton)), item);

    QSignalSpy clicked(add, &QPushButton::clicked);
    AnswerNextModal(DialogChoose(kDelete));
    Burst(menu->windowHandle(), menu->mapFromGlobal(onButton), 2);
    EXPECT_TRUE(WaitUntilAnswered());
    Settle();
    EXPECT_EQ(clicked.count(), 1) << "the second click reached the button under the mouse";
    EXPECT_EQ(Seen(), std::vector<std::string>{kItem01Dialog}) << "but no prompt came of it";
    EXPECT_EQ(Tree(), "");
}

TEST_F(InputTest, ADoubleOrTripleClickOnAddItemToMenuBarGivesOnePromptChain) {
    for (const int clicks : {2, 3}) {
        SCOPED_TRACE(clicks);
        Restart();
        AnswerNextModal(PromptOk("Second"));
        AnswerNextModal(PromptOk("Its item"));
        BurstOnButton(kAddItem, clicks);
        EXPECT_TRUE(WaitUntilAnswered());
        Settle();
        EXPECT_EQ(Seen(), (std::vector<std::string>{kMenuPrompt, kSubMenuPrompt}));
        EXPECT_EQ(Tree(), "Submenu_01{Item_01=mnu} Second{Its item=100}");
    }
}

// ---- Nothing reaches a window that a modal window disables -------------------------------------

// Input to the main window while a modal window is up: each is given, then the modal window is
// answered.
struct Intrusion {
    const char* what;
    std::function<void()> act;
};

std::vector<Intrusion> Intrusions() {
    const auto mainWindow = [] { return MainWindow()->windowHandle(); };
    return {
        {"a click on the button", [] { BurstOnButton(kAddItem, 1); }},
        {"a double click on the button", [] { BurstOnButton(kAddItem, 2); }},
        {"a click on the menu bar's popup",
         [] {
             MenuBarWidget* bar = Bar();
             const QRect entry = bar->EntryRect(BarEntryNamed(bar, "Submenu_01"));
             QWindow* window = MainWindow()->windowHandle();
             Burst(window, window->mapFromGlobal(bar->mapToGlobal(entry.center())), 1);
         }},
        {"Space on the focused button",
         [mainWindow] { QTest::keyClick(mainWindow(), Qt::Key_Space); }},
        {"F10 and Enter",
         [mainWindow] {
             QTest::keyClick(mainWindow(), Qt::Key_F10);
             QTest::keyClick(mainWindow(), Qt::Key_Return);
         }},
        {"Alt+S", [mainWindow] { QTest::keyClick(mainWindow(), Qt::Key_S, Qt::AltModifier); }},
        {"a screen reader's Press on the button",
         [] {
             ASSERT_TRUE(AccessiblePress(MainButton(kAddItem)));
             QTest::qWait(300);  // the button lets go a moment after it was pressed
         }},
        {"a screen reader's Press on a menu item", [] { AccessiblePressItem(); }},
        {"a double click where the menu item was", [] { BurstWhereTheItemWas(2); }},
    };
}

// Runs the intrusion, then gives the answer.
ModalAnswer After(const Intrusion& intrusion, const ModalAnswer& answer) {
    return [intrusion, answer](QWidget* modal) {
        intrusion.act();
        Settle();
        if (modal->isVisible()) {
            answer(modal);
        }
    };
}

TEST_F(InputTest, InputToTheMainWindowWhileTheDialogIsUpIsDiscarded) {
    for (const Intrusion& intrusion : Intrusions()) {
        SCOPED_TRACE(intrusion.what);
        Restart();
        // Focus on the button, as a person who pressed it last leaves it.
        MainButton(kAddItem)->setFocus();
        AnswerNextModal(After(intrusion, DialogChoose(kItemAfter)));
        AnswerNextModal(PromptOk("New"));
        BurstOnItem({"Submenu_01", "Item_01"}, 1);
        EXPECT_TRUE(WaitUntilAnswered());
        Settle();
        EXPECT_EQ(Seen(), (std::vector<std::string>{kItem01Dialog, kMenuPrompt}));
        EXPECT_EQ(Tree(), "Submenu_01{Item_01=mnu New=100}");
    }
}

TEST_F(InputTest, InputToTheMainWindowWhileAPromptIsUpIsDiscarded) {
    for (const Intrusion& intrusion : Intrusions()) {
        SCOPED_TRACE(intrusion.what);
        Restart();
        MainButton(kAddItem)->setFocus();
        AnswerNextModal(After(intrusion, PromptOk("Second")));
        AnswerNextModal(After(intrusion, PromptOk("Its item")));
        BurstOnButton(kAddItem, 1);
        EXPECT_TRUE(WaitUntilAnswered());
        Settle();
        EXPECT_EQ(Seen(), (std::vector<std::string>{kMenuPrompt, kSubMenuPrompt}));
        EXPECT_EQ(Tree(), "Submenu_01{Item_01=mnu} Second{Its item=100}");
    }
}

// Without a modal window the same input does what it does: one command each.
TEST_F(InputTest, AScreenReadersPressIsOneClick) {
    AnswerNextModal(DialogChoose(kDelete));
    AccessiblePressItem();
    EXPECT_TRUE(WaitUntilAnswered());
    Settle();
    EXPECT_EQ(Seen(), std::vector<std::string>{kItem01Dialog});
    EXPECT_EQ(Tree(), "");

    AnswerNextModal(PromptOk("Second"));
    AnswerNextModal(PromptOk("Its item"));
    ASSERT_TRUE(AccessiblePress(MainButton(kAddItem)));
    EXPECT_TRUE(WaitUntilAnswered());
    Settle();
    EXPECT_EQ(Seen(), (std::vector<std::string>{kItem01Dialog, kMenuPrompt, kSubMenuPrompt}));
    EXPECT_EQ(Tree(), "Second{Its item=100}");
}

}  // namespace
