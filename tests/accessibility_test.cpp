// What a screen reader is told, read through Qt's accessibility interfaces of the real widgets:
// every control's role and name (its caption without the mnemonic's '&'), the frame as the
// grouping of the options, the menus, and the windows named by their titles.
//
// Offscreen Qt has no accessibility bridge, so the events that reach a reader (a window becoming
// active, the focus moving) are never sent here; the tree they refer to is what is tested.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/widgets.h"

using namespace TestSupport;

namespace {

std::string RoleName(QAccessible::Role role) {
    static const std::map<QAccessible::Role, std::string> names = {
        {QAccessible::Window, "Window"},
        {QAccessible::Dialog, "Dialog"},
        {QAccessible::Client, "Client"},
        {QAccessible::MenuBar, "MenuBar"},
        {QAccessible::PopupMenu, "PopupMenu"},
        {QAccessible::MenuItem, "MenuItem"},
        {QAccessible::Grouping, "Grouping"},
        {QAccessible::PushButton, "PushButton"},
        {QAccessible::RadioButton, "RadioButton"},
        {QAccessible::StaticText, "StaticText"},
        {QAccessible::EditableText, "EditableText"},
    };
    const auto it = names.find(role);
    return it != names.end() ? it->second : "Role" + std::to_string(static_cast<int>(role));
}

// One line per element that is on screen, indented by depth: role, name in quotes, and the
// states a reader speaks ("checked", "focused"). Hidden elements and their children are left
// out, as a reader leaves them out.
void Render(QAccessibleInterface* iface, int depth, std::vector<std::string>& lines) {
    if (!iface || iface->state().invisible) {
        return;
    }
    std::string line = std::string(static_cast<size_t>(depth) * 2, ' ') + RoleName(iface->role()) +
                       " \"" + iface->text(QAccessible::Name).toStdString() + "\"";
    if (iface->state().checked) {
        line += " checked";
    }
    if (iface->state().focused) {
        line += " focused";
    }
    lines.push_back(line);
    for (int i = 0; i < iface->childCount(); ++i) {
        Render(iface->child(i), depth + 1, lines);
    }
}

std::vector<std::string> Tree(QObject* object) {
    std::vector<std::string> lines;
    Render(QAccessible::queryAccessibleInterface(object), 0, lines);
    return lines;
}

class AccessibilityTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntilActive(window_));
    }

    void Add(const std::string& popup, const std::string& item) {
        AnswerNextModal(PromptOk(popup));
        AnswerNextModal(PromptOk(item));
        Main().cmdAddMenu.Click();
        ASSERT_TRUE(AllAnswered());
        Settle();
        ASSERT_TRUE(WaitUntilActive(window_));
    }
};

TEST_F(AccessibilityTest, TheMainWindowIsAWindowNamedByItsTitleWithTwoNamedButtons) {
    const std::vector<std::string> atStart = {
        "Window \"Orvane\"",
        "  Client \"\"",
        "    PushButton \"Add Item to Menu Bar\" focused",
        "    PushButton \"Dump  to Debug Window\"",
    };
    EXPECT_EQ(Tree(window_), atStart);

    // The menu bar appears with the first popup; menu entries are named without the '&'
    // that marks their mnemonic, and a doubled '&' reads as one.
    Add("&File", "&Open");
    Add("Fish && Chips", "Cod");
    const std::vector<std::string> withMenus = {
        "Window \"Orvane\"",
        "  MenuBar \"\"",
        "    MenuItem \"File\"",
        "    MenuItem \"Fish & Chips\"",
        "  Client \"\"",
        "    PushButton \"Add Item to Menu Bar\" focused",
        "    PushButton \"Dump  to Debug Window\"",
    };
    EXPECT_EQ(Tree(window_), withMenus);
}

TEST_F(AccessibilityTest, AnOpenPopupIsAPopupMenuOfNamedItems) {
    Add("&File", "&Open");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    Settle();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "Alt+F opens the popup";
    // The keyboard is in the popup, on its first item.
    const std::vector<std::string> expected = {
        "PopupMenu \"File\" focused",
        "  MenuItem \"Open\" focused",
    };
    EXPECT_EQ(Tree(popup), expected);
}

TEST_F(AccessibilityTest, TheActionDialogIsADialogNamedByItsTitleWithItsOptionsInTheirGroup) {
    std::vector<std::string> tree;
    AnswerNextModal([&](QWidget* modal) {
        ASSERT_TRUE(WaitUntilActive(modal));
        tree = Tree(modal);
        ClickButton(modal, "Ok");
    });
    Forms::DefaultInstance<frmMenuItem>().ProcessMenuClick("&Open");
    ASSERT_TRUE(AllAnswered());
    // The title bar shows the caption as it is, '&' and all; the frame, like every control,
    // takes an '&' as the mark of a mnemonic.
    const std::vector<std::string> expected = {
        "Dialog \"&Open\"",
        "  Client \"\"",
        "    Grouping \"Open was clicked.\"",
        "      RadioButton \"Continue.\" checked focused",
        "      RadioButton \"Insert Item Before this Point.\"",
        "      RadioButton \"Insert Item After this Point.\"",
        "      RadioButton \"Insert Sub-menu Before this Point.\"",
        "      RadioButton \"Insert Sub-menu After this Point.\"",
        "      RadioButton \"Delete Item.\"",
        "    PushButton \"Ok\"",
    };
    EXPECT_EQ(tree, expected);
}

TEST_F(AccessibilityTest, TheTextPromptsFieldIsNamedByItsPrompt) {
    std::vector<std::string> tree;
    QString value;
    AnswerNextModal([&](QWidget* modal) {
        EXPECT_TRUE(WaitUntilActive(modal));
        tree = Tree(modal);
        if (QLineEdit* field = PromptField(modal)) {
            value = QAccessible::queryAccessibleInterface(field)->text(QAccessible::Value);
        }
        PromptOk("Item_01")(modal);
    });
    EXPECT_EQ(Forms::InputBox("Please enter the new menu caption:", "Add menu", "Item_01"),
              "Item_01");
    const std::vector<std::string> expected = {
        "Dialog \"Add menu\"",
        "  StaticText \"Please enter the new menu caption:\"",
        "  PushButton \"OK\"",
        "  PushButton \"Cancel\"",
        "  EditableText \"Please enter the new menu caption:\" focused",
    };
    EXPECT_EQ(tree, expected);
    EXPECT_EQ(value, "Item_01");
}

}  // namespace
