// The forms runtime through its real widgets: loading and unloading, default instances, modal
// display, the messages that reach a subclassing window procedure, the screen's menu bar as a
// projection of the service, design-time menus, layout in twips, keys and the close box.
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
#include <set>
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
#include "tests/support/widgets.h"

using namespace Forms;
using namespace TestSupport;

namespace {

// ---- Test forms -------------------------------------------------------------------------------

const char* const kIcon16[] = {
    "16 16 2 1",        "  c None",         ". c #2040C0",      "................",
    ".              .", ".              .", ".              .", ".              .",
    ".              .", ".              .", ".              .", ".              .",
    ".              .", ".              .", ".              .", ".              .",
    ".              .", ".              .", "................",
};

FormDesign MainDesign() {
    FormDesign design;
    design.Caption = "Runtime test";
    design.ClientWidth = 4200;
    design.ClientHeight = 2400;
    design.Border = BorderStyle::FixedSingle;
    design.Position = StartUpPosition::CenterScreen;
    design.ShowInTaskbar = true;
    design.AutoRedraw = false;
    design.Icon = {kIcon16};
    return design;
}

FormDesign DialogDesign() {
    FormDesign design = MainDesign();
    design.Caption = "Runtime dialog";
    design.Border = BorderStyle::FixedDialog;
    design.Position = StartUpPosition::WindowsDefault;
    design.ShowInTaskbar = false;
    return design;
}

// Tab indexes: fraGroup 0, cmdFirst 1, Beta 2, Alpha 3, cmdSecond 4.
class TestForm : public Form {
  public:
    explicit TestForm(FormDesign design = MainDesign()) : Form(std::move(design)) {}

    CommandButton cmdFirst{*this, "&First", {120, 120, 1200, 375}, 1, [this] {
                               log.push_back("cmdFirst_Click");
                               if (onFirstClick) {
                                   onFirstClick();
                               }
                           }};
    Frame fraGroup{*this, "Group", {120, 600, 2700, 1500}, 0};
    OptionButtonArray optChoice{*this,
                                fraGroup,
                                {
                                    {"Alpha", {180, 300, 1200, 315}, 3, true},
                                    {"Beta", {180, 720, 1200, 315}, 2, false},
                                }};
    CommandButton cmdSecond{
        *this, "Second", {1500, 120, 1200, 375}, 4, [this] { log.push_back("cmdSecond_Click"); }};
    MenuControl mnuFile{*this, "&File", false};
    MenuControl mnuOpen{mnuFile, "&Open\tCtrl+O", true, [this] {
                            log.push_back("mnuOpen_Click");
                            if (onOpenClick) {
                                onOpenClick();
                            }
                        }};
    MenuControl mnuHidden{mnuFile, "Hidden", false};
    MenuControl mnuEdit{*this, "&Edit", true};
    MenuControl mnuCopy{mnuEdit, "Copy", true};

    // The form's own variables: they outlive every unload.
    std::vector<std::string> log;
    int loads = 0;
    int16_t cancelUnload = 0;
    int32_t chosen = -1;
    std::function<void()> onLoad;
    std::function<void()> onUnload;
    std::function<void()> onFirstClick;
    std::function<void()> onOpenClick;

    int32_t Selected() {
        for (Integer i = 0; i <= optChoice.Count() - 1; i += 1) {
            if (optChoice(i).Value()) {
                return i.Widen();
            }
        }
        return -1;
    }

  protected:
    void Form_Load() override {
        ++loads;
        log.push_back("Form_Load");
        if (onLoad) {
            onLoad();
        }
    }
    void Form_Unload(int16_t& Cancel) override {
        log.push_back("Form_Unload");
        Cancel = cancelUnload;
        if (onUnload) {
            onUnload();
        }
    }
};

// ---- Helpers ----------------------------------------------------------------------------------

// The shared settling, and then the deferred deletions too: these tests check what is deleted.
void Settle() {
    TestSupport::Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* WindowOf(Form& form) {
    return QtRendering::FormWidget(form.hWnd());
}
QWidget* WidgetOf(Control& control) {
    return QtRendering::ControlWidget(control.hWnd());
}
MenuBarWidget* BarOf(Form& form) {
    return QtRendering::FormMenuBar(form.hWnd());
}

// The form's menu bar in the service.
std::string Tree(Form& form) {
    return MenuTreeText(GetMenu(form.hWnd()));
}

// What the screen's menu bar shows; nothing when it is hidden.
std::vector<std::string> ScreenBar(Form& form) {
    MenuBarWidget* bar = BarOf(form);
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

// A subclass installed with SetWindowLongA: logs WM_COMMAND and WM_CLOSE into the form's log,
// then passes every message on.
std::vector<std::string>* subclassLog = nullptr;
LONG_PTR previousProc = 0;

LRESULT SubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (subclassLog && uMsg == WM_COMMAND) {
        subclassLog->push_back("WM_COMMAND " + std::to_string(wParam & 0xFFFF) + " " +
                               std::to_string(lParam));
    } else if (subclassLog && uMsg == WM_CLOSE) {
        subclassLog->push_back("WM_CLOSE");
    }
    return CallWindowProcA(reinterpret_cast<WNDPROC>(previousProc), hWnd, uMsg, wParam, lParam);
}

void Subclass(TestForm& form) {
    subclassLog = &form.log;
    previousProc =
        SetWindowLongA(form.hWnd(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
}

class FormsRuntimeTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (TestForm* form : {&main_, &dialog_}) {
            form->cancelUnload = 0;
            form->onUnload = nullptr;
            form->Unload();
        }
        subclassLog = nullptr;
        Settle();
        EXPECT_EQ(LoadedFormCount(), 0);
    }

    TestForm main_;
    TestForm dialog_{DialogDesign()};
};

// ---- Loading and unloading ------------------------------------------------------------------

TEST_F(FormsRuntimeTest, LoadMakesWindowAndControlsBeforeFormLoadAndUnloadDestroysThem) {
    std::vector<std::string> seenInLoad;
    main_.onLoad = [&] {
        // Controls exist before Form_Load runs, in their design state.
        seenInLoad.push_back(main_.cmdFirst.Caption());
        seenInLoad.push_back(main_.optChoice(0).Value() ? "Alpha set" : "Alpha clear");
        seenInLoad.push_back(IsWindow(main_.cmdFirst.hWnd()) ? "button window" : "no window");
        main_.optChoice(1).SetValue(true);
    };
    const size_t windowsBefore = LiveWindowCount();
    const size_t menusBefore = LiveMenuCount();
    main_.Load();
    EXPECT_EQ(seenInLoad, (std::vector<std::string>{"&First", "Alpha set", "button window"}));
    EXPECT_EQ(LiveWindowCount(), windowsBefore + 6) << "the form's window and one per control";
    EXPECT_EQ(LiveMenuCount(), menusBefore + 3) << "the menu bar and both design popups";
    EXPECT_EQ(main_.loads, 1);
    EXPECT_EQ(main_.Selected(), 1) << "Form_Load's change stands";
    EXPECT_EQ(LoadedFormCount(), 1);
    EXPECT_FALSE(WindowOf(main_)->isVisible()) << "loading does not show";

    const HWND form = main_.hWnd();
    const HWND button = main_.cmdFirst.hWnd();
    const HWND option = main_.optChoice(1).hWnd();
    EXPECT_TRUE(IsWindow(form) && IsWindow(button) && IsWindow(option));
    EXPECT_NE(button, option);
    main_.onLoad = nullptr;
    main_.chosen = 7;
    main_.SetCaption("changed");
    main_.Unload();

    EXPECT_FALSE(main_.IsLoaded());
    EXPECT_EQ(LoadedFormCount(), 0);
    EXPECT_FALSE(IsWindow(form));
    EXPECT_FALSE(IsWindow(button));
    EXPECT_FALSE(IsWindow(option));
    EXPECT_EQ(main_.chosen, 7) << "the form's own variables survive Unload";
    EXPECT_EQ(main_.log, (std::vector<std::string>{"Form_Load", "Form_Unload"}));
    EXPECT_EQ(LiveWindowCount(), windowsBefore);
    EXPECT_EQ(LiveMenuCount(), menusBefore) << "the hidden design popup goes too";
    std::string problem;
    EXPECT_TRUE(CheckWindowServiceInvariants(&problem)) << problem;

    // The next load starts again from the design state, with new windows.
    EXPECT_EQ(main_.Selected(), 0);
    EXPECT_EQ(main_.loads, 2);
    EXPECT_EQ(main_.Caption(), "Runtime test");
    EXPECT_NE(main_.hWnd(), form);
}

TEST_F(FormsRuntimeTest, TouchingAnUnloadedFormLoadsItOnce) {
    struct Case {
        const char* what;
        std::function<void(TestForm&)> touch;
    };
    const Case cases[] = {
        {"Caption set", [](TestForm& f) { f.SetCaption("x"); }},
        {"Caption read", [](TestForm& f) { (void)f.Caption(); }},
        {"hWnd", [](TestForm& f) { (void)f.hWnd(); }},
        {"AutoRedraw set", [](TestForm& f) { f.SetAutoRedraw(true); }},
        {"Show", [](TestForm& f) { f.Show(); }},
        {"button caption", [](TestForm& f) { f.cmdSecond.SetCaption("y"); }},
        {"frame caption", [](TestForm& f) { f.fraGroup.SetCaption("z"); }},
        {"control hWnd", [](TestForm& f) { (void)f.cmdFirst.hWnd(); }},
        {"option value", [](TestForm& f) { (void)f.optChoice(1).Value(); }},
        {"array count", [](TestForm& f) { (void)f.optChoice.Count(); }},
        {"menu Visible", [](TestForm& f) { (void)f.mnuFile.Visible(); }},
        {"menu caption", [](TestForm& f) { f.mnuOpen.SetCaption("w"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main_.Unload();
        const int loads = main_.loads;
        c.touch(main_);
        EXPECT_TRUE(main_.IsLoaded());
        EXPECT_EQ(main_.loads, loads + 1);
    }
}

TEST_F(FormsRuntimeTest, TheDefaultInstanceIsMadeOnceAndStartsUnloaded) {
    auto& first = DefaultInstance<TestForm>();
    EXPECT_FALSE(first.IsLoaded());
    first.Load();
    first.Unload();
    first.chosen = 3;
    EXPECT_EQ(&DefaultInstance<TestForm>(), &first);
    EXPECT_EQ(DefaultInstance<TestForm>().chosen, 3);
    EXPECT_EQ(DefaultInstance<TestForm>().loads, 1);
}

TEST_F(FormsRuntimeTest, AFormDestroyedWhileLoadedTakesItsWindowAlong) {
    const size_t windowsBefore = LiveWindowCount();
    const size_t menusBefore = LiveMenuCount();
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

TEST_F(FormsRuntimeTest, AFormUnloadingItselfInFormLoadIsNotLoadedAfterwards) {
    main_.onLoad = [&] { main_.Unload(); };
    main_.Show(vbModal);  // returns at once: the form is already unloaded
    EXPECT_FALSE(main_.IsLoaded());
    EXPECT_EQ(main_.log, (std::vector<std::string>{"Form_Load", "Form_Unload"}));
    try {
        main_.onLoad = [&] { main_.Unload(); };
        (void)main_.hWnd();
        ADD_FAILURE() << "hWnd of a form that cannot stay loaded";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Number(), 364);
    }
    main_.onLoad = nullptr;
}

// ---- Modal display ----------------------------------------------------------------------------

TEST_F(FormsRuntimeTest, ModalShowReturnsOnceTheFormIsUnloadedWithItsVariablesIntact) {
    main_.Show();
    Subclass(dialog_);  // a subclass is on the stack when the click unloads the dialog
    const std::string button = std::to_string(HandleAsLParam(dialog_.cmdFirst.hWnd()));
    dialog_.onFirstClick = [&] {
        dialog_.chosen = dialog_.Selected();
        dialog_.Unload();
    };
    bool othersBlocked = false;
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
    EXPECT_EQ(dialog_.Selected(), 0) << "the next load is back in the design state";
    EXPECT_EQ(dialog_.loads, 2);
}

TEST_F(FormsRuntimeTest, ModalShowEndsWhenTheFormIsClosedOrUnloadedBeforeItShows) {
    AnswerNextModal(DialogCloseBox());
    dialog_.Show(vbModal);
    EXPECT_TRUE(AllAnswered());
    EXPECT_FALSE(dialog_.IsLoaded());
    EXPECT_EQ(dialog_.chosen, -1);

    // The close arrives while the modal loop runs, before anybody answers.
    dialog_.Load();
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
    for (const int16_t cancel : {int16_t{-1}, int16_t{0}}) {
        SCOPED_TRACE(cancel);
        main_.Show();
        Subclass(main_);
        main_.log.clear();
        main_.cancelUnload = cancel;
        // As the main window does: the subclass takes itself out while the form unloads, and
        // the message then returns through it after the window is gone.
        main_.onUnload = [&] {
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
        SetMenu(hWnd, other);
        EXPECT_EQ(changes.Count(), 6) << "one entry off, five on";
    }
    EXPECT_EQ(ScreenBar(main_),
              (std::vector<std::string>{"Menu 0", "Menu 1", "Menu 2", "Menu 3", "Menu 4"}));
    EXPECT_TRUE(BarOf(main_)->isVisible());
    EXPECT_EQ(client->size(), clientSize);
    EXPECT_EQ(window->height(), clientSize.height() + BarOf(main_)->height());

    // Alt puts the keyboard on the bar.
    MenuBarWidget* bar = BarOf(main_);
    ASSERT_TRUE(WaitUntilActive(window));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
    ASSERT_TRUE(bar->hasFocus());
    {
        BarChanges changes(bar);
        RemoveMenu(other, 4, MF_BYPOSITION);
        RemoveMenu(other, 3, MF_BYPOSITION);
        DrawMenuBar(hWnd);
        EXPECT_EQ(changes.Count(), 2);
    }
    EXPECT_TRUE(bar->hasFocus()) << "the keyboard is still on the bar";
    EXPECT_EQ(ScreenBar(main_), (std::vector<std::string>{"Menu 0", "Menu 1", "Menu 2"}));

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

TEST_F(FormsRuntimeTest, DesignTimeMenusLiveOnTheWindowsMenuBarInTheService) {
    main_.Show();
    const HWND hWnd = main_.hWnd();
    const std::string open = "=" + std::to_string(main_.mnuOpen.CommandId());
    const std::string hidden = "=" + std::to_string(main_.mnuHidden.CommandId());
    const std::string edit = "&Edit{Copy=" + std::to_string(main_.mnuCopy.CommandId()) + "}";
    const HMENU user = CreatePopupMenu();
    AppendMenuA(user, MF_STRING, 300, "Mine");

    struct Step {
        const char* what;
        std::function<void()> act;
        std::string tree;
    };
    const Step steps[] = {
        {"at load only the visible top-level menu is on the bar, with its visible items", [] {},
         edit},
        {"showing a menu puts its popup on the bar in design order",
         [&] { main_.mnuFile.SetVisible(true); }, "&File{&Open\tCtrl+O" + open + "} " + edit},
        {"a top-level caption changes in place, found by its popup among the program's entries",
         [&] {
             InsertMenuA(GetMenu(hWnd), 0, MF_BYPOSITION | MF_POPUP, PopupItemId(user), "User");
             main_.mnuFile.SetCaption("Fi&le");
         },
         "User{Mine=300} Fi&le{&Open\tCtrl+O" + open + "} " + edit},
        {"an item's caption changes in place", [&] { main_.mnuOpen.SetCaption("Open &again"); },
         "User{Mine=300} Fi&le{Open &again" + open + "} " + edit},
        {"a hidden item shown comes after its visible sibling",
         [&] { main_.mnuHidden.SetVisible(true); },
         "User{Mine=300} Fi&le{Open &again" + open + " Hidden" + hidden + "} " + edit},
        {"and hidden again goes", [&] { main_.mnuHidden.SetVisible(false); },
         "User{Mine=300} Fi&le{Open &again" + open + "} " + edit},
        {"hidden top-level menus leave the bar; the program's entry stays",
         [&] {
             main_.mnuEdit.SetVisible(false);
             main_.mnuFile.SetVisible(false);
             EXPECT_FALSE(main_.mnuFile.Visible());
         },
         "User{Mine=300}"},
        {"shown again, each comes back next to its design neighbour",
         [&] {
             main_.mnuFile.SetVisible(true);
             main_.mnuEdit.SetVisible(true);
         },
         "User{Mine=300} Fi&le{Open &again" + open + "} " + edit},
        {"the program takes the design popup off the bar: Visible stays, nothing comes back",
         [&] {
             RemoveMenu(GetMenu(hWnd), 1, MF_BYPOSITION);
             main_.mnuFile.SetCaption("Gone");
             DrawMenuBar(hWnd);
             EXPECT_TRUE(main_.mnuFile.Visible());
             EXPECT_EQ(main_.mnuFile.Caption(), "Gone");
         },
         "User{Mine=300} " + edit},
        {"with no menu left on it the window has no menu bar",
         [&] {
             RemoveMenu(GetMenu(hWnd), 0, MF_BYPOSITION);
             main_.mnuEdit.SetVisible(false);
         },
         ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Tree(main_), step.tree);
        EXPECT_EQ(ScreenBar(main_), Captions(GetMenu(main_.hWnd()))) << "the screen follows";
    }
    EXPECT_FALSE(GetMenu(hWnd));
    EXPECT_TRUE(BarOf(main_)->isHidden());
}

TEST_F(FormsRuntimeTest, DesignTimeItemIdentifiersLieOutsideTheProgramsRangeAndStayFixed) {
    const std::vector<int32_t> ids = {main_.mnuOpen.CommandId(), main_.mnuHidden.CommandId(),
                                      main_.mnuCopy.CommandId(), dialog_.mnuOpen.CommandId()};
    for (const int32_t id : ids) {
        EXPECT_TRUE(id >= 1 && id <= 65535 && (id < 100 || id > 32767)) << id;
    }
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(main_.mnuFile.CommandId(), 0) << "a top-level menu opens a popup";

    const std::string before = Tree(main_);
    main_.Unload();
    EXPECT_EQ(Tree(main_), before) << "the next load numbers its items the same";
}

// ---- Layout and window --------------------------------------------------------------------------

TEST(TwipsToPixels, IsTwipsTimesTheDpiOver1440Rounded) {
    struct Case {
        int32_t twips;
        qreal dpi;
        int pixels;
    };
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
    ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96);
    EXPECT_EQ(px(120, 120, 1200, 375), QRect(8, 8, 80, 25)) << "15 twips to the pixel";

    QWidget* client = QtRendering::FormClientArea(main_.hWnd());
    EXPECT_EQ(client->size(), px(0, 0, 4200, 2400).size());
    EXPECT_EQ(WidgetOf(main_.cmdFirst)->parentWidget(), client);
    EXPECT_EQ(WidgetOf(main_.cmdFirst)->geometry(), px(120, 120, 1200, 375));
    EXPECT_EQ(WidgetOf(main_.fraGroup)->geometry(), px(120, 600, 2700, 1500));
    QWidget* beta = WidgetOf(main_.optChoice(1));
    EXPECT_EQ(beta->parentWidget(), WidgetOf(main_.fraGroup));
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

    main_.mnuEdit.SetVisible(false);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(window->size(), clientSize) << "no menu bar, no strip";

    main_.mnuFile.SetVisible(true);
    EXPECT_EQ(window->size(), withBar);
    EXPECT_EQ(client->size(), clientSize);

    // A menu bar emptied by the program keeps its strip while the window has it.
    RemoveMenu(GetMenu(main_.hWnd()), 0, MF_BYPOSITION);
    DrawMenuBar(main_.hWnd());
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
    form.Show();
    const HWND hWnd = form.hWnd();
    QWidget* window = WindowOf(form);
    QWidget* client = QtRendering::FormClientArea(hWnd);
    const QSize clientSize = client->size();
    EXPECT_EQ(BarOf(form), nullptr);
    EXPECT_EQ(window->findChild<MenuBarWidget*>(), nullptr);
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
    EXPECT_EQ(window->children().indexOf(screenBar), 0) << "first, as screen readers list it";
    EXPECT_EQ(client->size(), clientSize);
    EXPECT_EQ(client->y(), screenBar->height());
    EXPECT_EQ(window->height(), clientSize.height() + screenBar->height());

    SetMenu(hWnd, HMENU{});
    EXPECT_TRUE(screenBar->isHidden());
    EXPECT_EQ(window->size(), clientSize);
    form.Unload();
    DestroyMenu(bar);
    Settle();
}

TEST_F(FormsRuntimeTest, AWindowCentredOnTheScreenIsCentredOnItsAvailableArea) {
    if (const QString why = WhyWindowsCannotBePlaced(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    main_.Show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = WindowOf(main_)->frameGeometry();
    EXPECT_NEAR(placed.center().x(), area.center().x(), 1);
    EXPECT_NEAR(placed.center().y(), area.center().y(), 1);
}

TEST_F(FormsRuntimeTest, WindowsFollowTheirDesign) {
    main_.Show();
    dialog_.Show();
    for (TestForm* form : {&main_, &dialog_}) {
        QWidget* window = WindowOf(*form);
        SCOPED_TRACE(window->windowTitle().toStdString());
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
        do {
            widget = widget->nextInFocusChain();
        } while (!(widget->focusPolicy() & Qt::TabFocus));
        return widget;
    };
    // The chain follows the tab indexes, Beta (2) before Alpha (3); the option group takes one
    // Tab stop, at its selected member.
    const auto nextFocusable = [](QWidget* widget) {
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

TEST_F(FormsRuntimeTest, AFailedCallRaisesARuntimeErrorAndOneInAnEventIsReported) {
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t number;
    };
    const Case cases[] = {
        {"array member past the end", [&] { (void)main_.optChoice(2); }, 340},
        {"array member -1", [&] { (void)main_.optChoice(-1); }, 340},
        {"an unknown show style", [&] { main_.Show(2); }, ErrInvalidProcedureCall},
        {"a modal show of a form already shown",
         [&] {
             main_.Show();
             main_.Show(vbModal);
         },
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no error raised";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.Number(), c.number);
        }
    }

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
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    failsafe.start(10000);

    // The main form shows the dialog and unloads itself from a click: for a moment no form is
    // loaded, and the program goes on. Closing the dialog then ends it.
    bool shown = false;
    main_.onLoad = [&] {
        QTimer::singleShot(0, [&] {
            shown = WindowOf(main_)->isVisible();
            qobject_cast<QPushButton*>(WidgetOf(main_.cmdFirst))->click();
        });
    };
    main_.onFirstClick = [&] {
        main_.Unload();
        dialog_.Show();
        QTimer::singleShot(0, [&] { WindowOf(dialog_)->close(); });
    };
    EXPECT_EQ(RunProgram(0, nullptr, [&]() -> Form& { return main_; }), 0);
    EXPECT_TRUE(shown) << "the startup form is shown";
    EXPECT_FALSE(main_.IsLoaded());
    EXPECT_FALSE(dialog_.IsLoaded());
    EXPECT_EQ(LoadedFormCount(), 0);

    // A startup form that unloads itself in its Load event ends the program at once.
    main_.onLoad = [&] { main_.Unload(); };
    EXPECT_EQ(RunProgram(0, nullptr, [&]() -> Form& { return main_; }), 0);
    EXPECT_TRUE(failsafe.isActive()) << "ended by the program, not by the failsafe";
    main_.onLoad = nullptr;
}

}  // namespace
