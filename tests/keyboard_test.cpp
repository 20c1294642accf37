// Everything the mouse does, done from the keyboard through the real widgets and Qt's own key
// handling (QTest key events go through shortcut overrides and the shortcut map, as typed keys
// do): the main window's buttons by Tab and Space, the menu bar by Alt or F10 and the arrows,
// mnemonics from '&' in captions, and the action dialog by arrows, Tab and Space.
//
// Offscreen there is no window manager: nobody gives the main window the focus back when a
// modal window closes, so the tests activate it again as a desktop would. Keys that belong to
// the window manager (Alt+F4, Alt+Tab) cannot be tested here.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "tests/support/captions.h"
#include "tests/support/dialog_options.h"
#include "tests/support/menu_bar.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/widgets.h"

using namespace TestSupport;

namespace {

// Where a typed key goes: the open popup menu, else the focus widget, else the active window.
QWidget* KeyboardTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    if (QWidget* focus = QApplication::focusWidget()) {
        return focus;
    }
    return QApplication::activeWindow();
}

void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = KeyboardTarget();
    ASSERT_NE(target, nullptr) << "no window takes the keyboard";
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    Settle();
}

// A tap of Alt on its own, as a person presses and releases it.
void TapAlt() {
    QWidget* target = KeyboardTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(KeyboardTarget(), Qt::Key_Alt, Qt::NoModifier);
    Settle();
}

QString FocusedCaption() {
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    return button ? button->text() : QStringLiteral("(no button)");
}

class KeyboardTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        if (!HasFatalFailure()) {
            ActivateMain();
        }
    }

    // What the window manager does when a modal window closes.
    void ActivateMain() {
        ASSERT_TRUE(WaitUntilActive(window_));
        Settle();
    }

    // "Add Item to Menu Bar" from the keyboard: the focus is moved onto it with Tab and it is
    // pressed with Space; the prompts are answered.
    void AddByKeyboard(const std::string& popup, const std::string& item) {
        for (int tabs = 0; FocusedCaption() != "Add Item to Menu Bar" && tabs < 3; ++tabs) {
            Type(Qt::Key_Tab);
        }
        ASSERT_EQ(FocusedCaption(), "Add Item to Menu Bar");
        AnswerNextModal(PromptOk(popup));
        AnswerNextModal(PromptOk(item));
        Type(Qt::Key_Space);
        ASSERT_TRUE(WaitUntilAnswered());
        Settle();
        ActivateMain();
    }

    MenuBarWidget* Bar() const { return window_->findChild<MenuBarWidget*>(); }

    // The menu bar's highlighted entry and the open popup with its highlighted item, e.g.
    // "&Edit / &Edit: &Copy"; "-" for nothing.
    std::string MenuState() const {
        std::string state = ActiveBarText(Bar()) + " / ";
        if (PopupWindow* popup = KeyboardPopup()) {
            state += popup->Title().toStdString() + ": " + CurrentText(popup);
        } else {
            state += "-";
        }
        return state;
    }
};

TEST_F(KeyboardTest, TabMovesBetweenTheTwoButtonsAndSpacePressesThem) {
    EXPECT_EQ(FocusedCaption(), "Add Item to Menu Bar") << "the first in tab order has the focus";
    const std::vector<std::pair<int, QString>> keys = {
        {Qt::Key_Tab, "Dump  to Debug Window"},
        {Qt::Key_Tab, "Add Item to Menu Bar"},
        {Qt::Key_Backtab, "Dump  to Debug Window"},
    };
    for (const auto& [key, focused] : keys) {
        Type(key);
        EXPECT_EQ(FocusedCaption(), focused);
    }

    std::ostringstream trace;
    std::ostream* previous = Forms::Debug::SetSink(&trace);
    Type(Qt::Key_Space);
    Forms::Debug::SetSink(previous);
    if (Forms::Debug::Enabled) {
        EXPECT_NE(trace.str().find("Menu Caption"), std::string::npos) << trace.str();
    }

    AddByKeyboard("File", "Open");
    EXPECT_EQ(CaptionAt(GetMenu(Main().hWnd()), 0), "File");
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(Bar()->isVisible());
}

// Alt (a tap on its own) highlights the first menu of the bar; F10 opens it, as on GNOME.
// From there the arrows move along the bar and down into a popup, Enter chooses the item and
// Esc steps back out.
TEST_F(KeyboardTest, TheMenuBarIsReachedByAltOrF10AndWalkedWithTheArrows) {
    if (const QString why = WhyTestKeysCannotWalkMenus(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    AddByKeyboard("&File", "&Open");
    AddByKeyboard("&Edit", "&Copy");
    struct Step {
        int key;  // 0: a tap of Alt
        std::string state;
    };
    struct Case {
        const char* opener;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"Alt",
         {{0, "&File / -"},
          {Qt::Key_Right, "&Edit / -"},
          {Qt::Key_Left, "&File / -"},
          {Qt::Key_Down, "&File / &File: &Open"},
          {Qt::Key_Right, "&Edit / &Edit: &Copy"},
          {Qt::Key_Escape, "&Edit / -"},
          {Qt::Key_Escape, "- / -"}}},
        {"F10",
         {{Qt::Key_F10, "&File / &File: &Open"},
          {Qt::Key_Right, "&Edit / &Edit: &Copy"},
          {Qt::Key_Left, "&File / &File: &Open"},
          {Qt::Key_Escape, "&File / -"},
          {Qt::Key_Escape, "- / -"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
            if (step.key == 0) {
                TapAlt();
            } else {
                Type(step.key);
            }
            EXPECT_EQ(MenuState(), step.state);
        }
        EXPECT_EQ(FocusedCaption(), "Add Item to Menu Bar") << "the focus went back";
    }

    // Enter on a highlighted item is its click: the action dialog opens for it.
    Type(Qt::Key_F10);
    Type(Qt::Key_Right);
    ASSERT_EQ(MenuState(), "&Edit / &Edit: &Copy");
    AnswerNextModal(DialogChoose(""));
    Type(Qt::Key_Return);
    ASSERT_TRUE(WaitUntilAnswered());
    ASSERT_FALSE(SeenModals().empty());
    EXPECT_EQ(SeenModals().back().title, "&Copy");
}

TEST_F(KeyboardTest, AltAndALetterOpensThePopupWhoseCaptionMarksItAndALetterChoosesAnItem) {
    if (const QString why = WhyTestKeysCannotWalkMenus(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    AddByKeyboard("&File", "&Open");
    AddByKeyboard("&Edit", "&Copy");
    struct Case {
        Qt::Key popupLetter;
        std::string opened;
        Qt::Key itemLetter;
        QString dialogTitle;
    };
    const Case cases[] = {
        {Qt::Key_E, "&Edit / &Edit: &Copy", Qt::Key_C, "&Copy"},
        {Qt::Key_F, "&File / &File: &Open", Qt::Key_O, "&Open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        Type(c.popupLetter, Qt::AltModifier);
        EXPECT_EQ(MenuState(), c.opened);
        AnswerNextModal(DialogChoose(""));
        Type(c.itemLetter);
        ASSERT_TRUE(WaitUntilAnswered());
        EXPECT_EQ(SeenModals().back().title, c.dialogTitle);
        ActivateMain();
    }
    // A letter that no caption marks opens nothing.
    Type(Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(MenuState(), "- / -");
}

// A form of the runtime's own with mnemonics in its button captions.
class frmMnemonics : public Forms::Form {
  public:
    frmMnemonics()
        : Form([] {
              Forms::FormDesign design;
              design.Caption = "Mnemonics";
              design.ClientWidth = 3000;
              design.ClientHeight = 1200;
              return design;
          }()),
          cmdGo(*this, "&Go", {120, 120, 1200, 375}, 0, [this] { ++goClicks; }),
          cmdFish(*this, "Fish && Chips", {120, 600, 1200, 375}, 1, [this] { ++fishClicks; }) {}

    Forms::CommandButton cmdGo;
    Forms::CommandButton cmdFish;
    int goClicks = 0;
    int fishClicks = 0;
};

TEST(KeyboardMnemonics, AltAndTheMarkedLetterPressesAButtonAndADoubledAmpersandMarksNothing) {
    frmMnemonics form;
    form.Show();
    Settle();
    QWidget* window = VisibleWindowTitled("Mnemonics");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntilActive(window));

    // A mnemonic presses its button the way Space does, with a short visible press: the click
    // comes a moment later.
    Type(Qt::Key_C, Qt::AltModifier);
    Type(Qt::Key_F, Qt::AltModifier);
    Type(Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.goClicks > 0; }, 5000));
    Settle();
    EXPECT_EQ(form.goClicks, 1);
    EXPECT_EQ(form.fishClicks, 0);
    form.Unload();
    Settle();
}

// Enter, on the main keyboard or the keypad, presses the button that has the focus, as Space
// does; no button is a default button, so it is always the focused one that is pressed.
TEST_F(KeyboardTest, EnterPressesTheFocusedButton) {
    struct Case {
        const char* button;
        int key;
    };
    const Case cases[] = {
        {"Add Item to Menu Bar", Qt::Key_Return},
        {"Add Item to Menu Bar", Qt::Key_Enter},
        {"Dump  to Debug Window", Qt::Key_Return},
        {"Dump  to Debug Window", Qt::Key_Enter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.key == Qt::Key_Enter ? ", keypad" : ", Return"));
        for (int tabs = 0; FocusedCaption() != c.button && tabs < 3; ++tabs) {
            Type(Qt::Key_Tab);
        }
        ASSERT_EQ(FocusedCaption(), c.button);
        ClearSeenModals();
        const bool add = FocusedCaption() == "Add Item to Menu Bar";
        if (add) {
            AnswerNextModal(PromptCancel());
        }
        std::ostringstream trace;
        std::ostream* previous = Forms::Debug::SetSink(&trace);
        Type(c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        if (add) {
            EXPECT_TRUE(WaitUntilAnswered());
            ASSERT_EQ(SeenModals().size(), 1u) << "one prompt, cancelled";
            EXPECT_EQ(SeenModals()[0].title, "Add menu");
        } else {
            EXPECT_TRUE(SeenModals().empty());
            if (Forms::Debug::Enabled) {
                EXPECT_NE(trace.str().find("Menu Caption"), std::string::npos) << trace.str();
            }
        }
        Forms::Debug::SetSink(previous);
        Settle();
        ActivateMain();
    }
}

// The action dialog, keys only. It opens with the focus on the selected option ("Continue.");
// the arrows move the focus and the selection together within the group, by where the options
// stand (two columns of three); Tab leaves the group for "Ok", and Shift+Tab comes back to the
// selected option, which holds the group's one Tab stop; Space or Enter presses "Ok". Enter and
// Esc on an option change nothing.
TEST(KeyboardActionDialog, TheOptionsByArrowsAndOkByTabAndSpace) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::vector<QString> focus;  // after each key
        MenuAction result;
    };
    const int Tab = Qt::Key_Tab, Backtab = Qt::Key_Backtab, Space = Qt::Key_Space;
    const int Up = Qt::Key_Up, Down = Qt::Key_Down, Left = Qt::Key_Left, Right = Qt::Key_Right;
    const Case cases[] = {
        {"Ok at once", {Tab, Space}, {"Ok", "Ok"}, MenuAction::Continue},
        {"down the left column",
         {Down, Down, Tab, Space},
         {kItemBefore, kItemAfter, "Ok", "Ok"},
         MenuAction::InsertItemAfter},
        {"across and down the right column",
         {Right, Down, Down, Tab, Space},
         {kSubMenuBefore, kSubMenuAfter, kDelete, "Ok", "Ok"},
         MenuAction::DeleteItem},
        {"back up and left",
         {Right, Down, Up, Left, Down, Tab, Space},
         {kSubMenuBefore, kSubMenuAfter, kSubMenuBefore, kContinue, kItemBefore, "Ok", "Ok"},
         MenuAction::InsertItemBefore},
        {"Shift+Tab from Ok comes back to the selected option",
         {Right, Down, Tab, Backtab, Up, Tab, Space},
         {kSubMenuBefore, kSubMenuAfter, "Ok", kSubMenuAfter, kSubMenuBefore, "Ok", "Ok"},
         MenuAction::InsertSubMenuBefore},
        {"Enter and Esc on an option change nothing",
         {Right, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Tab, Space},
         {kSubMenuBefore, kSubMenuBefore, kSubMenuBefore, kSubMenuBefore, "Ok", "Ok"},
         MenuAction::InsertSubMenuBefore},
        {"Enter presses Ok", {Tab, Qt::Key_Return}, {"Ok", "Ok"}, MenuAction::Continue},
        {"Enter presses Ok after a choice",
         {Right, Down, Down, Tab, Qt::Key_Return},
         {kSubMenuBefore, kSubMenuAfter, kDelete, "Ok", "Ok"},
         MenuAction::DeleteItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QString> focus;
        QString focusAtOpen;
        AnswerNextModal([&](QWidget* modal) {
            ASSERT_TRUE(WaitUntilActive(modal));
            focusAtOpen = FocusedCaption();
            for (int key : c.keys) {
                ASSERT_TRUE(modal->isVisible()) << "closed before the last key";
                QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
                focus.push_back(FocusedCaption());
            }
        });
        const MenuAction result = Forms::DefaultInstance<frmMenuItem>().ProcessMenuClick("Item");
        EXPECT_TRUE(AllAnswered());
        EXPECT_EQ(focusAtOpen, kContinue);
        EXPECT_EQ(focus, c.focus);
        EXPECT_EQ(result, c.result);
    }
}

// The group's Tab stop is the selected option, not whichever option last had the focus: an
// option pressed with the mouse and let go outside it takes the focus without being selected,
// and Tab and Shift+Tab then lead back to the selected one.
TEST(KeyboardActionDialog, TheGroupsTabStopIsTheSelectedOption) {
    QString afterPress, afterTab, afterBacktab;
    bool continueStillSelected = false;
    AnswerNextModal([&](QWidget* modal) {
        ASSERT_TRUE(WaitUntilActive(modal));
        QRadioButton* deleteItem = nullptr;
        QRadioButton* continueOption = nullptr;
        for (QRadioButton* option : modal->findChildren<QRadioButton*>()) {
            if (option->text() == "Delete Item.") {
                deleteItem = option;
            } else if (option->text() == "Continue.") {
                continueOption = option;
            }
        }
        ASSERT_NE(deleteItem, nullptr);
        ASSERT_NE(continueOption, nullptr);
        QTest::mousePress(deleteItem, Qt::LeftButton, {}, deleteItem->rect().center());
        QTest::mouseRelease(deleteItem, Qt::LeftButton, {}, QPoint(-20, -20));
        afterPress = FocusedCaption();
        continueStillSelected = continueOption->isChecked();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        afterTab = FocusedCaption();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        afterBacktab = FocusedCaption();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });
    EXPECT_EQ(Forms::DefaultInstance<frmMenuItem>().ProcessMenuClick("Item"), MenuAction::Continue);
    EXPECT_EQ(afterPress, "Delete Item.");
    EXPECT_TRUE(continueStillSelected);
    EXPECT_EQ(afterTab, "Ok");
    EXPECT_EQ(afterBacktab, "Continue.");
}

}  // namespace
