// The forms runtime as Qt renders it, through its real widgets: windows made off screen, modal
// display, buttons, menu items and the close box delivered as messages, the screen's menu bar as
// a projection of the service and its popups, design-time menus on the screen, layout in twips,
// keys, the error report and the program's start and end. What a form is without a toolkit is
// tested on a renderer of the tests' own (tests/forms_core_test.cpp).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms_runtime/forms.h"
#include "platform/qt/runtime_internal.h"
#include "platform/window_service/window_service.h"
#include "platform/window_service/window_service_audit.h"
#include "tests/support/captions.h"
#include "tests/support/clicks.h"
#include "tests/support/menu_bar.h"
#include "tests/support/menu_tree_text.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/runtime_test_forms.h"
#include "tests/support/widgets.h"

using namespace Forms;
using namespace TestSupport;

namespace {

// ---- Helpers ----------------------------------------------------------------------------------

// The shared settling, and then the deferred deletions too: these tests check what is deleted.
void Settle() {
    // Inside this unnamed namespace the plain name Settle finds this function before the one in
    // TestSupport, so the tests below get the stronger version. Objects given to deleteLater are
    // destroyed by DeferredDelete events, which are sent here explicitly, with nullptr standing
    // for every receiver. Without that a QPointer could still be set after a Settle.
    TestSupport::Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Asking for hWnd() loads a form that is not loaded, so calling this helper can run Form_Load. The
// widget belongs to that one load: after an unload it has to be fetched again.
QWidget* WindowOf(Form& form) {
    return QtRendering::FormWidget(form.hWnd());
}
QWidget* WidgetOf(Control& control) {
    return QtRendering::ControlWidget(control.hWnd());
}
// Gives nullptr for a window that has not yet had a menu bar, so callers that may meet such a
// window check for it.
MenuBarWidget* BarOf(Form& form) {
    return QtRendering::FormMenuBar(form.hWnd());
}

// The form's menu bar in the service.
std::string Tree(Form& form) {
    // A window without a menu bar gives the empty string, which is what the last step of the
    // design-time menu test expects.
    return MenuTreeText(GetMenu(form.hWnd()));
}

// What the screen's menu bar shows; nothing when it is hidden.
std::vector<std::string> ScreenBar(Form& form) {
    MenuBarWidget* bar = BarOf(form);
    // Asks isHidden() and not isVisible(): a child of a window that is not shown yet is not
    // visible, although nobody has hidden it. This way the bar of a loaded but unshown form can be
    // read too.
    return bar && !bar->isHidden() ? BarTexts(bar) : std::vector<std::string>{};
}

// Opens the popups along the path as the screen would; returns the innermost one, or nullptr.
PopupWindow* Open(Form& form, const std::vector<QString>& path) {
    return OpenOnScreen(BarOf(form), path);
}

std::vector<std::string> OpenTexts(Form& form, const std::vector<QString>& path) {
    PopupWindow* menu = Open(form, path);
    return menu ? RowTexts(menu) : std::vector<std::string>{"(not on screen)"};
}

// Gives each test two forms that are not loaded yet, one with the main window's design and one
// with the dialog's. The first use of either loads it, so a test pays only for the form it
// touches, and TearDown brings both back to unloaded.
class FormsRuntimeTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (TestForm* form : {&main_, &dialog_}) {
            // The veto has to go first, or the Unload below would be refused. The hook goes as
            // well: it may hold references to local variables of the test body, which no longer
            // exist here.
            form->cancelUnload = 0;
            form->onUnload = nullptr;
            form->Unload();
        }
        // The pointer leads into the log of a form that ends with this fixture, so it must not
        // outlast it.
        subclassLog = nullptr;
        Settle();
        // The count covers the whole program. A form left loaded here would upset the counts that
        // the next test checks.
        EXPECT_EQ(LoadedFormCount(), 0);
    }

    TestForm main_;
    TestForm dialog_{DialogDesign()};
};

// ---- Loading and unloading ------------------------------------------------------------------

// The form's window and one per control, made off screen; unloading, or the form going while
// loaded, takes them all, with the menu bar and the design popups.
TEST_F(FormsRuntimeTest, LoadMakesTheWindowsOffScreenAndUnloadingTakesThemAll) {
    const size_t windowsBefore = LiveWindowCount();
    const size_t menusBefore = LiveMenuCount();
    main_.Load();
    EXPECT_EQ(LiveWindowCount(), windowsBefore + 6) << "the form's window and one per control";
    EXPECT_EQ(LiveMenuCount(), menusBefore + 3) << "the menu bar and both design popups";
    EXPECT_FALSE(WindowOf(main_)->isVisible()) << "loading does not show";
    main_.Unload();
    EXPECT_EQ(LiveWindowCount(), windowsBefore);
    EXPECT_EQ(LiveMenuCount(), menusBefore) << "the hidden design popup goes too";
    std::string problem;
    EXPECT_TRUE(CheckWindowServiceInvariants(&problem)) << problem;

    HWND hWnd{};
    {
        TestForm local;
        local.Show();
        hWnd = local.hWnd();
    }
    Settle();
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(LiveWindowCount(), windowsBefore);
    EXPECT_EQ(LiveMenuCount(), menusBefore);
    EXPECT_EQ(LoadedFormCount(), 0);
}

// ---- Modal display ----------------------------------------------------------------------------

TEST_F(FormsRuntimeTest, ModalShowReturnsOnceTheFormIsUnloadedWithItsVariablesIntact) {
    main_.Show();
    Subclass(dialog_);  // a subclass is on the stack when the click unloads the dialog
    // Subclass has already loaded the dialog, so this is the button's handle in the very window
    // that the modal show displays. It also explains why the expected log holds a single
    // Form_Load.
    const std::string button = std::to_string(HandleAsLParam(dialog_.cmdFirst.hWnd()));
    dialog_.onFirstClick = [&] {
        // The choice must be read before the unload. Afterwards Selected() would load the form
        // afresh and return 0, the design state, whatever the user had picked.
        dialog_.chosen = dialog_.Selected();
        dialog_.Unload();
    };
    bool othersBlocked = false;
    // The answer is arranged before the modal show, because Show(vbModal) does not return until
    // the form is unloaded. The option is chosen before the button is pressed, for the button's
    // click reads it.
    AnswerNextModal([&](QWidget* modal) {
        othersBlocked = QApplication::activeModalWidget() == modal &&
                        modal->windowModality() == Qt::ApplicationModal;
        SelectOption(modal, "Beta");
        ClickButton(modal, "First");
    });
    dialog_.Show(vbModal);

    EXPECT_TRUE(AllAnswered());
    EXPECT_TRUE(othersBlocked) << "the program's other windows take no input meanwhile";
    EXPECT_FALSE(dialog_.IsLoaded());
    EXPECT_EQ(dialog_.chosen, 1) << "read after the modal display";
    EXPECT_EQ(dialog_.log, (std::vector<std::string>{"Form_Load", "WM_COMMAND 1 " + button,
                                                     "cmdFirst_Click", "Form_Unload"}));
    // This call loads the dialog a second time, hence the load count of 2 on the next line.
    EXPECT_EQ(dialog_.Selected(), 0) << "the next load is back in the design state";
    EXPECT_EQ(dialog_.loads, 2);
}

TEST_F(FormsRuntimeTest, ModalShowEndsWhenTheFormIsClosedOrUnloadedBeforeItShows) {
    AnswerNextModal(DialogCloseBox());
    dialog_.Show(vbModal);
    EXPECT_TRUE(AllAnswered());
    EXPECT_FALSE(dialog_.IsLoaded());
    // Closing by the close box runs no click handler, so chosen keeps its starting value.
    EXPECT_EQ(dialog_.chosen, -1);

    // The close arrives while the modal loop runs, before anybody answers.
    dialog_.Load();
    // The message has to be queued. Sent directly, it would unload the form before Show, which
    // would then load it anew and wait with nobody to answer.
    QtRendering::PostMessageQueued(dialog_.hWnd(), WM_CLOSE, 0, 0);
    dialog_.Show(vbModal);
    EXPECT_FALSE(dialog_.IsLoaded());
}

// ---- Messages through the window procedure ----------------------------------------------------

TEST_F(FormsRuntimeTest, ASubclassSeesButtonAndMenuCommandsBeforeTheRuntimesClickEvents) {
    main_.Show();
    main_.mnuFile.SetVisible(true);
    Subclass(main_);
    main_.log.clear();
    const std::string button = std::to_string(HandleAsLParam(main_.cmdFirst.hWnd()));
    const std::string open = std::to_string(main_.mnuOpen.CommandId());

    qobject_cast<QPushButton*>(WidgetOf(main_.cmdFirst))->click();
    PopupWindow* file = Open(main_, {"&File"});
    ASSERT_NE(file, nullptr);
    const int item = file->RowNamed("&Open\tCtrl+O");
    ASSERT_GE(item, 0);
    ClickEntry(file, item);
    EXPECT_TRUE(main_.log.empty()) << "delivered after the click, never from inside it";
    Settle();
    SendMessageA(main_.hWnd(), WM_COMMAND, 100, 0);  // not an item of the form: no Click

    EXPECT_EQ(main_.log, (std::vector<std::string>{"WM_COMMAND 1 " + button, "cmdFirst_Click",
                                                   "WM_COMMAND " + open + " 0", "mnuOpen_Click",
                                                   "WM_COMMAND 100 0"}));
}

TEST_F(FormsRuntimeTest, TheCloseBoxSendsWmCloseWhichUnloadsUnlessUnloadCancels) {
    // The refused close comes first and the accepted one second. With -1 the form stays loaded and
    // shown; with 0 the same message ends in an unload.
    for (const int16_t cancel : {int16_t{-1}, int16_t{0}}) {
        SCOPED_TRACE(cancel);
        main_.Show();
        Subclass(main_);
        main_.log.clear();
        main_.cancelUnload = cancel;
        // As the main window does: the subclass takes itself out while the form unloads, and
        // the message then returns through it after the window is gone.
        main_.onUnload = [&] {
            // A refused unload must leave the subclass in place, since the window goes on living.
            // Only when the unload is going ahead does the old procedure go back.
            if (!main_.cancelUnload) {
                SetWindowLongA(main_.hWnd(), GWL_WNDPROC, previousProc);
            }
        };
        WindowOf(main_)->close();
        EXPECT_TRUE(main_.IsLoaded()) << "WM_CLOSE is queued";
        Settle();
        EXPECT_EQ(main_.log, (std::vector<std::string>{"WM_CLOSE", "Form_Unload"}));
        EXPECT_EQ(main_.IsLoaded(), cancel != 0);
        if (main_.IsLoaded()) {
            EXPECT_TRUE(WindowOf(main_)->isVisible());
            // Lifts the veto so that the form really unloads before the second round. That round
            // then gets a new window, on which Subclass may be called again.
            main_.cancelUnload = 0;
            main_.Unload();
        }
    }
}

// ---- The screen's menu bar --------------------------------------------------------------------

TEST_F(FormsRuntimeTest, TheScreenMenuBarFollowsTheServiceOnDrawMenuBarAndPopupsWhenOpened) {
    main_.Show();
    Subclass(main_);
    const HWND hWnd = main_.hWnd();
    const HMENU bar = GetMenu(hWnd);
    const HMENU tools = CreatePopupMenu();
    const HMENU more = CreatePopupMenu();
    AppendMenuA(tools, MF_STRING, 200, "&Run\tF5");
    AppendMenuA(tools, MF_POPUP, PopupItemId(more), "More");
    AppendMenuA(tools, MF_STRING, 201, "");
    AppendMenuA(more, MF_STRING, 202, "Deep");
    AppendMenuA(bar, MF_POPUP, PopupItemId(tools), "&Tools");
    AppendMenuA(bar, MF_STRING, 203, "Help");
    EXPECT_EQ(ScreenBar(main_), (std::vector<std::string>{"&Edit"})) << "before DrawMenuBar";

    const int changesBefore = BarOf(main_)->Changes();
    DrawMenuBar(hWnd);
    EXPECT_EQ(ScreenBar(main_), (std::vector<std::string>{"&Edit", "&Tools", "Help"}));
    Settle();
    EXPECT_EQ(BarOf(main_)->Changes(), changesBefore + 2) << "the entry that did not change stays";

    // A popup reads its entries from the service when it opens; a nested one when it opens.
    PopupWindow* toolsMenu = Open(main_, {"&Tools"});
    ASSERT_NE(toolsMenu, nullptr);
    EXPECT_EQ(toolsMenu->Menu(), tools);
    EXPECT_EQ(RowTexts(toolsMenu), (std::vector<std::string>{"&Run\tF5", "More", ""}));
    EXPECT_EQ(BarOf(main_)->Popups()->Depth(), 1) << "a popup costs nothing until it opens";
    EXPECT_EQ(OpenTexts(main_, {"&Tools", "More"}), (std::vector<std::string>{"Deep"}));

    // No DrawMenuBar: a popup shows the live tree each time it opens.
    InsertMenuA(more, 0, MF_BYPOSITION, 204, "Deeper");
    EXPECT_EQ(OpenTexts(main_, {"&Tools", "More"}), (std::vector<std::string>{"Deeper", "Deep"}));

    // An item of a nested popup, and a plain item on the bar itself.
    main_.log.clear();
    PopupWindow* moreMenu = Open(main_, {"&Tools", "More"});
    ASSERT_NE(moreMenu, nullptr);
    ClickEntry(moreMenu, moreMenu->RowNamed("Deep"));
    BarOf(main_)->Trigger(BarEntryNamed(BarOf(main_), "Help"));
    Settle();
    EXPECT_EQ(main_.log, (std::vector<std::string>{"WM_COMMAND 202 0", "WM_COMMAND 203 0"}));

    // A popup lives while it is open; an entry taken off the bar takes its open popup along.
    QPointer<PopupWindow> toolsBefore = Open(main_, {"&Tools"});
    ASSERT_TRUE(toolsBefore->isVisible());
    RemoveMenu(bar, 1, MF_BYPOSITION);
    DrawMenuBar(hWnd);
    EXPECT_EQ(ScreenBar(main_), (std::vector<std::string>{"&Edit", "Help"}));
    Settle();
    EXPECT_FALSE(BarOf(main_)->Popups()->IsOpen()) << "the bar's old popup is closed";
    EXPECT_FALSE(toolsBefore && toolsBefore->isVisible());
}

// A popup holds nothing once it has closed: its levels are plain data while open and gone after,
// and its windows (children of the bar, never of the popup they open from: Qt walks a widget's
// ancestors on every show and paint) let their native windows go. Each opening reads the service
// as it is then; a long nested popup's items still send their commands.
TEST_F(FormsRuntimeTest, APopupHoldsItsEntriesOnlyWhileOpenAndEveryPopupIsAChildOfTheBar) {
    main_.Show();
    Subclass(main_);
    const HMENU tools = CreatePopupMenu();
    const HMENU more = CreatePopupMenu();
    const HMENU many = CreatePopupMenu();
    AppendMenuA(tools, MF_POPUP, PopupItemId(more), "More");
    AppendMenuA(tools, MF_POPUP, PopupItemId(many), "Many");
    AppendMenuA(more, MF_STRING, 300, "Deep");
    for (UINT id = 400; id < 700; ++id) {
        AppendMenuA(many, MF_STRING, id, ("Item " + std::to_string(id)).c_str());
    }
    AppendMenuA(GetMenu(main_.hWnd()), MF_POPUP, PopupItemId(tools), "&Tools");
    DrawMenuBar(main_.hWnd());
    MenuBarWidget* bar = BarOf(main_);
    PopupWindow* toolsMenu = OpenBarEntry(bar, "&Tools");
    ASSERT_NE(toolsMenu, nullptr);
    QPointer<PopupWindow> moreMenu = toolsMenu->OpenRow(toolsMenu->RowNamed("More"));
    ASSERT_TRUE(moreMenu && moreMenu->isVisible());
    EXPECT_EQ(moreMenu->parentWidget(), static_cast<QWidget*>(bar));
    EXPECT_EQ(RowTexts(moreMenu), (std::vector<std::string>{"Deep"}));
    toolsMenu->hide();
    Settle();
    EXPECT_FALSE(bar->Popups()->IsOpen());
    EXPECT_EQ(toolsMenu->RowCount(), 0) << "a closed popup shows nothing";
    EXPECT_FALSE(moreMenu->isVisible()) << "the nested popup closed with the one it opens from";
    EXPECT_FALSE(moreMenu->testAttribute(Qt::WA_WState_Created)) << "its native window is gone";

    toolsMenu = OpenBarEntry(bar, "&Tools");
    ASSERT_NE(toolsMenu, nullptr);
    PopupWindow* manyMenu = toolsMenu->OpenRow(toolsMenu->RowNamed("Many"));
    ASSERT_TRUE(manyMenu && manyMenu->isVisible());
    EXPECT_EQ(manyMenu->RowCount(), 300);
    main_.log.clear();
    ClickEntry(manyMenu, manyMenu->RowNamed("Item 650"));
    Settle();
    EXPECT_EQ(main_.log, (std::vector<std::string>{"WM_COMMAND 650 0"}));
    EXPECT_FALSE(bar->Popups()->IsOpen());

    // A long popup of the bar shows the service as it is each time it opens.
    AppendMenuA(GetMenu(main_.hWnd()), MF_POPUP, PopupItemId(CreatePopupMenu()), "Long");
    const HMENU longOne = GetSubMenu(GetMenu(main_.hWnd()), 2);
    for (UINT id = 800; id < 1100; ++id) {
        AppendMenuA(longOne, MF_STRING, id, ("Entry " + std::to_string(id)).c_str());
    }
    DrawMenuBar(main_.hWnd());
    PopupWindow* longMenu = OpenBarEntry(bar, "Long");
    ASSERT_NE(longMenu, nullptr);
    EXPECT_EQ(longMenu->RowCount(), 300);
    longMenu->hide();
    Settle();
    ModifyMenuA(longOne, 299, MF_BYPOSITION | MF_STRING, 1099, "Renamed");
    longMenu = OpenBarEntry(bar, "Long");
    ASSERT_NE(longMenu, nullptr);
    ASSERT_EQ(longMenu->RowCount(), 300);
    EXPECT_EQ(RowTexts(longMenu).back(), "Renamed");
    longMenu->hide();
    Settle();
}

// Counts the bar's entries inserted, removed or retitled while it lives.
class BarChanges {
  public:
    // Takes the bar's running count as the starting point, so create it before the change to be
    // measured. It keeps a plain pointer, so the bar widget must outlive it.
    explicit BarChanges(MenuBarWidget* bar) : bar_(bar), before_(bar->Changes()) {}
    int Count() const { return bar_->Changes() - before_; }

  private:
    MenuBarWidget* bar_;
    int before_;
};

// Rebuilding every entry on each DrawMenuBar made a shown bar of 1,000 popups take seconds. Only
// what changed is touched.
TEST_F(FormsRuntimeTest, DrawMenuBarTouchesOnlyTheBarEntriesThatChanged) {
    main_.Show();
    const HWND hWnd = main_.hWnd();
    const HMENU bar = GetMenu(hWnd);
    const HMENU tools = CreatePopupMenu();
    AppendMenuA(tools, MF_STRING, 200, "Run");
    AppendMenuA(bar, MF_POPUP, PopupItemId(tools), "&Tools");
    AppendMenuA(bar, MF_STRING, 203, "Help");
    DrawMenuBar(hWnd);
    Settle();
    ASSERT_EQ(ScreenBar(main_), (std::vector<std::string>{"&Edit", "&Tools", "Help"}));

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> shown;
        int touched;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, {"&Edit", "&Tools", "Help"}, 0},
        {"a popup appended",
         [&] {
             const HMENU view = CreatePopupMenu();
             AppendMenuA(view, MF_STRING, 204, "Zoom");
             AppendMenuA(bar, MF_POPUP, PopupItemId(view), "&View");
         },
         {"&Edit", "&Tools", "Help", "&View"},
         1},
        {"a popup inserted in front",
         [&] {
             const HMENU first = CreatePopupMenu();
             AppendMenuA(first, MF_STRING, 205, "One");
             InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, PopupItemId(first), "First");
         },
         {"First", "&Edit", "&Tools", "Help", "&View"},
         1},
        {"an entry removed in the middle",
         [&] { RemoveMenu(bar, 2, MF_BYPOSITION); },
         {"First", "&Edit", "Help", "&View"},
         1},
        {"a popup retitled",
         [&] {
             ModifyMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, PopupItemId(GetSubMenu(bar, 0)),
                         "Fir&st");
         },
         {"Fir&st", "&Edit", "Help", "&View"},
         1},
        {"a plain item retitled",
         [&] { ModifyMenuA(bar, 2, MF_BYPOSITION | MF_STRING, 203, "Help me"); },
         {"Fir&st", "&Edit", "Help me", "&View"},
         1},
        {"a plain item given another command",
         [&] { ModifyMenuA(bar, 2, MF_BYPOSITION | MF_STRING, 206, "Help me"); },
         {"Fir&st", "&Edit", "Help me", "&View"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarChanges changes(BarOf(main_));
        c.change();
        DrawMenuBar(hWnd);
        EXPECT_EQ(ScreenBar(main_), c.shown);
        EXPECT_EQ(changes.Count(), c.touched);
        Settle();
        // Every entry still shows its own popup or command.
        MenuBarWidget* screenBar = BarOf(main_);
        for (int position = 0; position < GetMenuItemCount(bar); ++position) {
            SCOPED_TRACE(position);
            const MenuBarWidget::Entry& entry = screenBar->EntryAt(position);
            EXPECT_EQ(entry.popup, GetSubMenu(bar, position));
            if (const HMENU popup = GetSubMenu(bar, position)) {
                PopupWindow* menu = screenBar->Open(position);
                ASSERT_NE(menu, nullptr);
                EXPECT_EQ(menu->Menu(), popup);
                EXPECT_EQ(menu->Title().toStdString(), c.shown[static_cast<size_t>(position)]);
                menu->hide();
            } else {
                EXPECT_EQ(entry.id, GetMenuItemID(bar, position));
            }
        }
        Settle();
    }
    Subclass(main_);
    main_.log.clear();
    BarOf(main_)->Trigger(BarEntryNamed(BarOf(main_), "Help me"));
    Settle();
    EXPECT_EQ(main_.log, (std::vector<std::string>{"WM_COMMAND 206 0"}));
}

// Many entries changed at once: the window keeps its height rule, and the keyboard stays on the
// bar when it was there.
TEST_F(FormsRuntimeTest, ABarThatChangesManyEntriesAtOnceKeepsTheHeightRuleAndTheKeyboard) {
    main_.Show();
    const HWND hWnd = main_.hWnd();
    QWidget* window = WindowOf(main_);
    QWidget* client = QtRendering::FormClientArea(hWnd);
    const QSize clientSize = client->size();
    // Builds a bar that belongs to no window, with the popups "Menu 0" onwards and one item in
    // each. The caller attaches it and has to destroy it.
    const auto newBar = [](int popups) {
        const HMENU bar = CreateMenu();
        for (int i = 0; i < popups; ++i) {
            const HMENU popup = CreatePopupMenu();
            AppendMenuA(popup, MF_STRING, 300 + static_cast<UINT_PTR>(i), "Item");
            AppendMenuA(bar, MF_POPUP, PopupItemId(popup), ("Menu " + std::to_string(i)).c_str());
        }
        return bar;
    };

    const HMENU designBar = GetMenu(hWnd);
    const HMENU other = newBar(5);
    {
        BarChanges changes(BarOf(main_));
        // SetMenu brings the screen up to date by itself, so the counts and captions are checked
        // without a DrawMenuBar.
        SetMenu(hWnd, other);
        EXPECT_EQ(changes.Count(), 6) << "one entry off, five on";
    }
    EXPECT_EQ(ScreenBar(main_),
              (std::vector<std::string>{"Menu 0", "Menu 1", "Menu 2", "Menu 3", "Menu 4"}));
    EXPECT_TRUE(BarOf(main_)->isVisible());
    EXPECT_EQ(client->size(), clientSize);
    // The height rule: the window is as tall as the unchanged client area plus the bar, however
    // many entries the bar holds.
    EXPECT_EQ(window->height(), clientSize.height() + BarOf(main_)->height());

    // Alt puts the keyboard on the bar.
    MenuBarWidget* bar = BarOf(main_);
    // Key events are sent to the focus widget, which exists only while one of the program's
    // windows is active, so the test has to wait for that first.
    ASSERT_TRUE(WaitUntilActive(window));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
    ASSERT_TRUE(bar->hasFocus());
    {
        BarChanges changes(bar);
        // Removes from the end backwards. Taking position 3 first would move the last entry from 4
        // to 3, and position 4 would no longer exist.
        RemoveMenu(other, 4, MF_BYPOSITION);
        RemoveMenu(other, 3, MF_BYPOSITION);
        DrawMenuBar(hWnd);
        EXPECT_EQ(changes.Count(), 2);
    }
    EXPECT_TRUE(bar->hasFocus()) << "the keyboard is still on the bar";
    EXPECT_EQ(ScreenBar(main_), (std::vector<std::string>{"Menu 0", "Menu 1", "Menu 2"}));

    // The form gets its own bar back before the test's bar is destroyed, so DestroyMenu below
    // works on a menu that no window is using.
    SetMenu(hWnd, designBar);
    EXPECT_EQ(ScreenBar(main_), (std::vector<std::string>{"&Edit"}));
    EXPECT_EQ(window->height(), clientSize.height() + BarOf(main_)->height());
    DestroyMenu(other);
}

// Rebuilding the menus from inside the click would take the popup away while it is still
// handling the click. The command has to arrive after the menu has closed.
TEST_F(FormsRuntimeTest, AMenuClickThatRebuildsTheMenuBarDoesNotUseTheDeletedMenus) {
    main_.Show();
    main_.mnuFile.SetVisible(true);
    const HWND hWnd = main_.hWnd();
    const HMENU file = GetSubMenu(GetMenu(hWnd), 0);
    int rebuilt = 0;
    // The click takes the clicked item's popup off the bar and redraws, as deleting the last
    // item of a popup does.
    main_.onOpenClick = [&] {
        RemoveMenu(GetMenu(hWnd), 0, MF_BYPOSITION);
        DrawMenuBar(hWnd);
        ++rebuilt;
    };
    PopupWindow* menu = OpenBarEntry(BarOf(main_), "&File");
    ASSERT_NE(menu, nullptr);
    const int item = menu->RowNamed("&Open\tCtrl+O");
    ASSERT_GE(item, 0);

    ClickEntry(menu, item);  // as a person clicks, with the mouse
    EXPECT_EQ(rebuilt, 0) << "not from inside the click";
    Settle();

    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(ScreenBar(main_), (std::vector<std::string>{"&Edit"}));
    EXPECT_TRUE(IsMenu(file)) << "taken off, not destroyed";
}

// ---- Design-time menus ------------------------------------------------------------------------

TEST_F(FormsRuntimeTest, TheScreenMenuBarFollowsTheDesignTimeMenus) {
    main_.Show();
    const HWND hWnd = main_.hWnd();
    for (const DesignMenuStep& step : DesignMenuSteps(main_)) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Tree(main_), step.tree);
        EXPECT_EQ(ScreenBar(main_), Captions(GetMenu(main_.hWnd()))) << "the screen follows";
    }
    EXPECT_FALSE(GetMenu(hWnd));
    EXPECT_TRUE(BarOf(main_)->isHidden());
}

// ---- Layout and window --------------------------------------------------------------------------

TEST(TwipsToPixels, IsTwipsTimesTheDpiOver1440Rounded) {
    struct Case {
        int32_t twips;
        qreal dpi;
        int pixels;
    };
    // Cases around the rounding: 7 twips at 96 dpi are 0.47 pixels and give 0, while 8 are 0.53
    // and give 1. 803 are 53.53 and give 54. 5910 at 120 dpi are exactly 492.5 and give 493.
    // Negative values are converted as well, -15 to -1.
    const Case cases[] = {
        {15, 96, 1},     {1440, 96, 96},  {1440, 120, 120}, {1440, 144, 144},
        {3840, 96, 256}, {1545, 96, 103}, {803, 96, 54},    {7, 96, 0},
        {8, 96, 1},      {0, 96, 0},      {5910, 120, 493}, {-15, 96, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QtRendering::TwipsToPixels(c.twips, c.dpi), c.pixels)
            << c.twips << " twips at " << c.dpi << " dpi";
    }
}

TEST_F(FormsRuntimeTest, ControlsArePlacedInTwipsAtTheScreensDpiAFramesFromItsCorner) {
    const auto px = [](int left, int top, int width, int height) {
        return QRect(QtRendering::TwipsToPixelsX(left), QtRendering::TwipsToPixelsY(top),
                     QtRendering::TwipsToPixelsX(width), QtRendering::TwipsToPixelsY(height));
    };
    // The helper px uses the runtime's own conversion, so by itself it would agree with a wrong
    // one. Fixing the dpi allows the next line to compare it with plain numbers: 120 / 15 = 8,
    // 1200 / 15 = 80 and 375 / 15 = 25.
    ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96);
    EXPECT_EQ(px(120, 120, 1200, 375), QRect(8, 8, 80, 25)) << "15 twips to the pixel";

    QWidget* client = QtRendering::FormClientArea(main_.hWnd());
    EXPECT_EQ(client->size(), px(0, 0, 4200, 2400).size());
    EXPECT_EQ(WidgetOf(main_.cmdFirst)->parentWidget(), client);
    EXPECT_EQ(WidgetOf(main_.cmdFirst)->geometry(), px(120, 120, 1200, 375));
    EXPECT_EQ(WidgetOf(main_.fraGroup)->geometry(), px(120, 600, 2700, 1500));
    QWidget* beta = WidgetOf(main_.optChoice(1));
    EXPECT_EQ(beta->parentWidget(), WidgetOf(main_.fraGroup));
    // Beta's place counts from the frame: 180 and 720 twips put it at (12, 48) inside the frame,
    // which itself sits at (8, 40) in the client area.
    EXPECT_EQ(beta->geometry(), px(180, 720, 1200, 315));
}

TEST_F(FormsRuntimeTest, AMenuBarMakesTheWindowTallerAndLeavesTheClientAreaAsItWas) {
    main_.Show();
    QWidget* window = WindowOf(main_);
    QWidget* client = QtRendering::FormClientArea(main_.hWnd());
    MenuBarWidget* bar = BarOf(main_);
    const QSize clientSize = client->size();
    ASSERT_FALSE(bar->isHidden());
    const int barHeight = bar->height();
    EXPECT_GT(barHeight, 10);
    const QSize withBar(clientSize.width(), clientSize.height() + barHeight);
    EXPECT_EQ(window->size(), withBar);
    EXPECT_EQ(client->y(), barHeight);

    // File is hidden by design, so Edit was the last visible menu. Hiding it takes the menu bar
    // away from the window.
    main_.mnuEdit.SetVisible(false);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(window->size(), clientSize) << "no menu bar, no strip";

    main_.mnuFile.SetVisible(true);
    EXPECT_EQ(window->size(), withBar);
    EXPECT_EQ(client->size(), clientSize);

    // A menu bar emptied by the program keeps its strip while the window has it.
    RemoveMenu(GetMenu(main_.hWnd()), 0, MF_BYPOSITION);
    DrawMenuBar(main_.hWnd());
    // The window still has a menu bar, only one without entries. That is the difference from
    // hiding the last design-time menu above, where the bar went and its strip with it.
    ASSERT_TRUE(GetMenu(main_.hWnd()));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->EntryCount(), 0);
    EXPECT_EQ(window->size(), withBar);
    EXPECT_EQ(client->size(), clientSize);
}

// A window that has no menu bar gets no bar widget until it first has one, and then the bar
// goes above the client area.
TEST(FormsRuntimeMenuBar, AWindowGetsItsBarWidgetWhenItFirstHasAMenuBar) {
    struct PlainForm : Form {
        PlainForm() : Form(MainDesign()) {}
    } form;
    // This test does not use the fixture, because its form must have no menu controls. It
    // therefore has to unload the form and destroy the menu itself at the end.
    form.Show();
    const HWND hWnd = form.hWnd();
    QWidget* window = WindowOf(form);
    QWidget* client = QtRendering::FormClientArea(hWnd);
    const QSize clientSize = client->size();
    EXPECT_EQ(BarOf(form), nullptr);
    EXPECT_EQ(window->findChild<MenuBarWidget*>(), nullptr);
    // Setting no menu and redrawing must not create the widget either: it comes with the first
    // real menu bar.
    SetMenu(hWnd, HMENU{});
    DrawMenuBar(hWnd);
    EXPECT_EQ(window->findChild<MenuBarWidget*>(), nullptr);

    const HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 100, "Go");
    SetMenu(hWnd, bar);
    MenuBarWidget* screenBar = BarOf(form);
    ASSERT_NE(screenBar, nullptr);
    EXPECT_EQ(window->findChild<MenuBarWidget*>(), screenBar);
    EXPECT_EQ(ScreenBar(form), (std::vector<std::string>{"Go"}));
    // The bar is made long after the client area, so it would normally be the last child. It has
    // to be moved to the front of the list.
    EXPECT_EQ(window->children().indexOf(screenBar), 0) << "first, as screen readers list it";
    EXPECT_EQ(client->size(), clientSize);
    EXPECT_EQ(client->y(), screenBar->height());
    EXPECT_EQ(window->height(), clientSize.height() + screenBar->height());

    // Taking the menu away hides the bar widget but does not delete it, so screenBar can still be
    // used on the next line. It also frees the menu from the window, and the test destroys it
    // below.
    SetMenu(hWnd, HMENU{});
    EXPECT_TRUE(screenBar->isHidden());
    EXPECT_EQ(window->size(), clientSize);
    form.Unload();
    DestroyMenu(bar);
    Settle();
}

TEST_F(FormsRuntimeTest, AWindowCentredOnTheScreenIsCentredOnItsAvailableArea) {
    // Some platforms do not let a program place its windows. There the check would say nothing
    // about the runtime, so the test is skipped with the reason.
    if (const QString why = WhyWindowsCannotBePlaced(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    main_.Show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = WindowOf(main_)->frameGeometry();
    // One pixel of play: a centre is a whole number of pixels, so with an odd width or height it
    // can be off by one through rounding.
    EXPECT_NEAR(placed.center().x(), area.center().x(), 1);
    EXPECT_NEAR(placed.center().y(), area.center().y(), 1);
}

TEST_F(FormsRuntimeTest, WindowsFollowTheirDesign) {
    // The main window is shown first, so that it is there for the dialog to become transient for.
    main_.Show();
    dialog_.Show();
    for (TestForm* form : {&main_, &dialog_}) {
        QWidget* window = WindowOf(*form);
        SCOPED_TRACE(window->windowTitle().toStdString());
        // A fixed border is made by giving the window equal minimum and maximum sizes, which
        // leaves nothing to resize.
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed border";
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(16, 16)));
        for (CommandButton* button : {&form->cmdFirst, &form->cmdSecond}) {
            auto* push = qobject_cast<QPushButton*>(WidgetOf(*button));
            EXPECT_FALSE(push->isDefault() || push->autoDefault()) << "no default button";
        }
    }
    EXPECT_EQ(WindowOf(main_)->windowType(), Qt::Window);
    // Not in the taskbar: a dialog window, transient for the program's window.
    EXPECT_EQ(WindowOf(dialog_)->windowType(), Qt::Dialog);
    EXPECT_EQ(WindowOf(dialog_)->windowHandle()->transientParent(),
              WindowOf(main_)->windowHandle());

    // The title shows exactly the caption, also what Qt would take for a placeholder.
    dialog_.SetCaption("Item [*] 01");
    // Asks the window system's title, because Qt treats "[*]" in a widget's title as the mark for
    // unsaved changes and would leave it out on screen. Caption() has to return the same text
    // unaltered.
    EXPECT_EQ(WindowOf(dialog_)->windowHandle()->title(), "Item [*] 01");
    EXPECT_EQ(dialog_.Caption(), "Item [*] 01");
    dialog_.SetCaption("");
    EXPECT_EQ(WindowOf(dialog_)->windowHandle()->title(), "");
}

TEST_F(FormsRuntimeTest, TabOrderFollowsTheTabIndexesAndAFrameTakesNoFocus) {
    main_.Show();
    QWidget* first = WidgetOf(main_.cmdFirst);
    QWidget* beta = WidgetOf(main_.optChoice(1));
    QWidget* alpha = WidgetOf(main_.optChoice(0));
    QWidget* second = WidgetOf(main_.cmdSecond);
    // The next widget that Tab stops at.
    const auto next = [](QWidget* widget) {
        // Steps at least once, so it does not simply return the widget it was given. The focus
        // chain is a ring, so the walk ends even when it has to come back to the start, as it does
        // from Second to First.
        do {
            widget = widget->nextInFocusChain();
        } while (!(widget->focusPolicy() & Qt::TabFocus));
        return widget;
    };
    // The chain follows the tab indexes, Beta (2) before Alpha (3); the option group takes one
    // Tab stop, at its selected member.
    const auto nextFocusable = [](QWidget* widget) {
        // Stops at every widget that can take the focus in some way, so it also sees Beta, which
        // is not selected and therefore no Tab stop. The other walk skips Beta and goes from First
        // straight to Alpha.
        do {
            widget = widget->nextInFocusChain();
        } while (widget->focusPolicy() == Qt::NoFocus);
        return widget;
    };
    EXPECT_EQ(nextFocusable(first), beta);
    EXPECT_EQ(nextFocusable(beta), alpha);
    EXPECT_EQ(next(first), alpha);
    EXPECT_EQ(next(alpha), second);
    EXPECT_EQ(next(second), first);
    EXPECT_EQ(WidgetOf(main_.fraGroup)->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(WindowOf(main_)->focusWidget(), first) << "the first in tab order has the focus";

    // When the first in tab order is an option button, its group's selected member takes the
    // focus; the selection does not move.
    dialog_.Load();
    // With the first button disabled, Beta (2) is next in tab order, for the frame takes no focus.
    // The focus must still land on Alpha, the selected option, because giving it to Beta could
    // select Beta.
    WidgetOf(dialog_.cmdFirst)->setEnabled(false);
    dialog_.Show();
    EXPECT_EQ(WindowOf(dialog_)->focusWidget(), WidgetOf(dialog_.optChoice(0)));
    EXPECT_EQ(dialog_.Selected(), 0);
}

TEST_F(FormsRuntimeTest, EnterAndEscOnAnOptionButtonNeitherCloseTheFormNorPressAButton) {
    dialog_.onFirstClick = [&] {
        dialog_.chosen = dialog_.Selected();
        dialog_.Unload();
    };
    AnswerNextModal([&](QWidget* modal) {
        SelectOption(modal, "Beta");
        QWidget* beta = WidgetOf(dialog_.optChoice(1));
        beta->setFocus();
        // Qt has separate codes for the main Return key and the Enter key of the number pad, so
        // both are tried along with Esc.
        for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            PressKey(beta, key);
        }
        ClickButton(modal, "First");
    });
    dialog_.Show(vbModal);
    EXPECT_TRUE(AllAnswered());
    // A close by Esc, or a press by Enter, would have come before the click.
    EXPECT_EQ(dialog_.chosen, 1);
    EXPECT_EQ(std::count(dialog_.log.begin(), dialog_.log.end(), "cmdFirst_Click"), 1);
    EXPECT_EQ(std::count(dialog_.log.begin(), dialog_.log.end(), "Form_Unload"), 1);
}

// ---- Errors and the program -------------------------------------------------------------------

TEST_F(FormsRuntimeTest, ARuntimeErrorInAnEventIsReportedInAMessageBox) {
    main_.Show();
    // Raised while an event is handled: reported, the rest of the event abandoned, and the
    // program goes on.
    main_.onFirstClick = [&] {
        (void)main_.optChoice(9).Value();
        main_.log.push_back("not reached");
    };
    AnswerNextModal(DismissMessageBox());
    qobject_cast<QPushButton*>(WidgetOf(main_.cmdFirst))->click();
    EXPECT_TRUE(WaitUntilAnswered());
    Settle();
    EXPECT_EQ(std::count(main_.log.begin(), main_.log.end(), "not reached"), 0);
    ASSERT_EQ(SeenModals().size(), 1u);
    EXPECT_TRUE(SeenModals()[0].text.contains("340")) << SeenModals()[0].text.toStdString();
    EXPECT_TRUE(main_.IsLoaded());
}

TEST_F(FormsRuntimeTest, RunProgramShowsTheStartupFormAndEndsWhenNoFormIsLoaded) {
    // If the program does not end by itself, this stops the event loop after ten seconds with exit
    // code 1. RunProgram then returns 1 instead of 0 and the test fails instead of hanging.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    failsafe.start(10000);

    // The main form shows the dialog and unloads itself from a click: for a moment no form is
    // loaded, and the program goes on. Closing the dialog then ends it.
    bool shown = false;
    main_.onLoad = [&] {
        // During Form_Load the window is not shown yet. A timer of 0 runs once the event loop
        // does, and by then the startup form should be visible and its button can be pressed.
        QTimer::singleShot(0, [&] {
            shown = WindowOf(main_)->isVisible();
            qobject_cast<QPushButton*>(WidgetOf(main_.cmdFirst))->click();
        });
    };
    main_.onFirstClick = [&] {
        // The order matters: unloading first leaves no form loaded until the dialog is shown.
        // Ending the program at that very moment would lose the dialog.
        main_.Unload();
        dialog_.Show();
        // Closes the dialog from the event loop and not from inside the click, so the program is
        // seen going on with the dialog as its only form.
        QTimer::singleShot(0, [&] { WindowOf(dialog_)->close(); });
    };
    EXPECT_EQ(RunProgram(0, nullptr, [&]() -> Form& { return main_; }), 0);
    EXPECT_TRUE(shown) << "the startup form is shown";
    EXPECT_FALSE(main_.IsLoaded());
    EXPECT_FALSE(dialog_.IsLoaded());
    EXPECT_EQ(LoadedFormCount(), 0);

    // A startup form that unloads itself in its Load event ends the program at once.
    main_.onLoad = [&] { main_.Unload(); };
    // The new hook has replaced the earlier one, so no timer or dialog is started this time. The
    // form is gone before it can be shown, and the result has to be 0 again.
    EXPECT_EQ(RunProgram(0, nullptr, [&]() -> Form& { return main_; }), 0);
    // A timer that fires once is inactive afterwards, so one that is still active has not stepped
    // in during either run.
    EXPECT_TRUE(failsafe.isActive()) << "ended by the program, not by the failsafe";
    main_.onLoad = nullptr;
}

}  // namespace
