// The end of the identifier range on Win32, through the real windows. The engine hands out the
// identifiers up to 32766 (as quickly as its counter goes), the last one, 32767, goes to an item
// added through the action dialog and its prompt and is picked from user32's own menu by the
// keyboard; then every way of asking for one more identifier (the main window's button, an item
// or a sub-menu from the menu) is reported in a message box, the program goes on, and the tree is
// as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/frmMenuItem.h"
#include "forms/frmOrvane.h"
#include "menu/menu.h"
#include "tests/support/captions.h"
#include "tests/support/menu_tree_text.h"
#include "tests/win32/windows_driver.h"

using namespace WinTest;

namespace {

const std::string kContinue = "Continue.";
const std::string kItemBefore = "Insert Item Before this Point.";
const std::string kItemAfter = "Insert Item After this Point.";
const std::string kSubMenuAfter = "Insert Sub-menu After this Point.";
const std::string kDelete = "Delete Item.";
const std::string kReport =
    "Orvane has no numbers left for new menu entries (command identifiers and the numbers of the "
    "default captions stop at 32767), so the action was not carried out. (Error 6: Overflow)";

frmOrvane& Main() {
    return Forms::DefaultInstance<frmOrvane>();
}

std::string Tree() {
    return TestSupport::MenuTreeText(GetMenu(Main().hWnd()),
                                     {{Main().mnuMenuItem.CommandId(), "mnu"}});
}

void Arm(const std::vector<ModalAnswer>& answers) {
    for (const ModalAnswer& answer : answers) {
        AnswerNextModal(answer);
    }
}

void PressAdd(const std::vector<ModalAnswer>& answers) {
    const HWND button = FindChild(Main().hWnd(), "Button", "Add Item to Menu Bar");
    ASSERT_NE(button, nullptr);
    Arm(answers);
    Click(button);
    Settle();
}

// A menu command as user32's menu posts it: the identifier in wParam, lParam 0.
void Command(int32_t id, const std::vector<ModalAnswer>& answers) {
    Arm(answers);
    PostMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
    Settle();
}

// Keys as user32's menu takes them from the queue.
void PostKey(HWND hWnd, UINT down, UINT up, WPARAM key, LPARAM flags = 0) {
    PostMessageA(hWnd, down, key, 1 | flags);
    PostMessageA(hWnd, up, key, static_cast<LPARAM>(0xC0000001u) | flags);
}

class OverflowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Menu::MenuIdCounter = 0;
        Menu::ItemNameCounter = 0;
        Menu::SubmenuNameCounter = 0;
        ClearSeenModals();
        Main().Load();
        Settle();
        ASSERT_NE(Main().hWnd(), nullptr);
    }
    void TearDown() override {
        Main().Unload();
        Settle();
        EXPECT_EQ(DiscardUnusedAnswers(), 0) << "an answer was not used";
        EXPECT_EQ(UnansweredModals(), 0);
    }
};

TEST_F(OverflowTest, TheLastIdentifierWorksAndEveryRequestAfterItIsReported) {
    PressAdd({PromptOk("File"), PromptOk("Open")});
    PressAdd({PromptOk("Edit"), PromptOk("Copy")});
    ASSERT_EQ(Tree(), "File{Open=mnu} Edit{Copy=100}");

    // The engine spends the identifiers up to 32766.
    while (Menu::MenuIdCounter < 32766) {
        Menu::NextMenuId();
    }
    // The last one goes to an item added through the dialog and its prompt.
    Command(100, {DialogChoose(kItemAfter), PromptOk("Last")});
    const std::string full = "File{Open=mnu} Edit{Copy=100 Last=32767}";
    ASSERT_EQ(Tree(), full);
    EXPECT_EQ(Menu::MenuIdCounter, 32767);

    // user32's menu delivers it: Alt, Right to Edit, Down opens it on Copy, Down to Last, Enter.
    ClearSeenModals();
    AnswerNextModal(DialogChoose(kContinue));
    const HWND add = FindChild(Main().hWnd(), "Button", "Add Item to Menu Bar");
    SetFocus(add);
    PostKey(add, WM_SYSKEYDOWN, WM_SYSKEYUP, VK_MENU, 0x20000000);
    PostKey(add, WM_KEYDOWN, WM_KEYUP, VK_RIGHT);
    PostKey(add, WM_KEYDOWN, WM_KEYUP, VK_DOWN);
    PostKey(add, WM_KEYDOWN, WM_KEYUP, VK_DOWN);
    PostKey(add, WM_KEYDOWN, WM_KEYUP, VK_RETURN);
    Settle();
    ASSERT_TRUE(AllAnswered()) << "the keyboard picked no item";
    ASSERT_EQ(SeenModals().size(), 1u);
    EXPECT_EQ(SeenModals()[0].title, "Last") << "the dialog of the item with identifier 32767";
    EXPECT_EQ(Tree(), full);

    struct Case {
        const char* what;
        std::function<void(const std::vector<ModalAnswer>&)> ask;
        std::vector<ModalAnswer> before;  // the windows that come before the report
    };
    const Case cases[] = {
        {"Add Item to Menu Bar", PressAdd, {PromptOk("Help"), PromptOk("About")}},
        {"an item before the last item",
         [](const std::vector<ModalAnswer>& answers) { Command(32767, answers); },
         {DialogChoose(kItemBefore), PromptOk("One more")}},
        {"a sub-menu after the first item",
         [](const std::vector<ModalAnswer>& answers) { Command(100, answers); },
         {DialogChoose(kSubMenuAfter), PromptOk("More"), PromptOk("Items")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSeenModals();
        std::vector<ModalAnswer> answers = c.before;
        answers.push_back(DismissMessageBox());
        c.ask(answers);
        EXPECT_TRUE(AllAnswered()) << "a window expected did not come";
        DiscardUnusedAnswers();
        ASSERT_EQ(SeenModals().size(), answers.size()) << "nothing after the report";
        EXPECT_EQ(SeenModals().back().title, "Orvane");
        EXPECT_EQ(SeenModals().back().text, kReport);
        EXPECT_EQ(Tree(), full) << "the tree is as it was";
        EXPECT_EQ(Menu::MenuIdCounter, 32767);
        EXPECT_FALSE(Forms::DefaultInstance<frmMenuItem>().IsLoaded());
        EXPECT_TRUE(IsWindowEnabled(Main().hWnd())) << "the main window takes input again";
    }

    // The program goes on: the items are still clicked and deleted through the dialog, and the
    // emptied popup goes with the last one.
    Command(32767, {DialogChoose(kDelete)});
    EXPECT_EQ(Tree(), "File{Open=mnu} Edit{Copy=100}");
    Command(100, {DialogChoose(kDelete)});
    EXPECT_EQ(Tree(), "File{Open=mnu}");
    EXPECT_TRUE(AllAnswered());
}

}  // namespace
