// The forms runtime's toolkit-free core on a renderer of the tests' own (tests/test_renderer):
// loading and unloading, default instances, the messages that reach a subclassing window
// procedure and the events they become, the rules of showing a form (modal Show, where it is
// placed, which control takes the focus, what a prompt goes above, the font that fits its
// captions), design-time menus in the window's menu bar, and runtime errors. The windows and menus
// are the window system's (the program's own service, or user32 in the Windows build), so the same
// tests run on every system.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/forms_runtime/forms.h"
#include "platform/window_system.h"
#include "tests/support/menu_tree_text.h"
#include "tests/support/runtime_test_forms.h"
#include "tests/support/test_handles.h"
#include "tests/test_renderer/test_renderer.h"

using namespace Forms;
using namespace TestSupport;

namespace {

// The form's menu bar in the window system.
std::string Tree(Form& form) {
    // Asking for hWnd() loads a form that is not loaded, so this never reports on an unloaded
    // form; it brings the form back with its menus in the design state.
    return MenuTreeText(GetMenu(form.hWnd()));
}

// A button's click as a renderer hands it to the form: WM_COMMAND with the button's window.
void ClickMessage(Form& form, CommandButton& button) {
    // The handle in the LPARAM tells a button's click from a menu command, which carries 0 there.
    // The 1 in the WPARAM shows up in the logs the tests compare, as "WM_COMMAND 1 " and the
    // handle.
    SendMessageA(form.hWnd(), WM_COMMAND, 1, HandleAsLParam(button.hWnd()));
}

// Where the window system counts its windows or menus (the service does, user32 cannot be
// asked): the count is `before` and `added` more.
void ExpectCount(std::optional<size_t> now, std::optional<size_t> before, size_t added,
                 const char* what) {
    // With either count absent nothing is checked, so the tests still pass where the window system
    // cannot be asked.
    if (now && before) {
        EXPECT_EQ(*now, *before + added) << what;
    }
}

// Two forms that each test loads as it needs, and a clean-up that also checks what the test left
// behind. GoogleTest makes a new fixture object for each test, so load counts and logs start
// afresh, but the loaded-form count, the desktop font and the reported errors are shared by the
// whole process.
class FormsCoreTest : public ::testing::Test {
  protected:
    // Runs while both forms still exist. It first brings everything back to the starting state,
    // then checks that no form, unanswered modal display or error is left for the next test to
    // trip over.
    void TearDown() override {
        for (TestForm* form : {&main_, &dialog_}) {
            // A test that stopped halfway may have left a form refusing to unload, or a hook that
            // acts on a subclass; both go before Unload is called.
            form->cancelUnload = 0;
            form->onUnload = nullptr;
            // A form that is not loaded takes this as well, so it does not matter which of the two
            // the test used.
            form->Unload();
        }
        // This outlives the fixture while the forms and their logs do not, so it must not carry
        // over into the next test.
        subclassLog = nullptr;
        // The font test changes these values for the whole process, and its last case would
        // otherwise leave a desktop size of 5 behind.
        TestRenderer::SetDesktopFont(8, 1, 1);
        EXPECT_EQ(LoadedFormCount(), 0);
        EXPECT_TRUE(TestRenderer::AllAnswered()) << "a modal Show expected did not come";
        // Taking the errors also removes them, so a test that expects one has to take it itself
        // before it ends.
        EXPECT_TRUE(TestRenderer::TakeReportedErrors().empty()) << "an error was reported";
    }

    TestForm main_;
    TestForm dialog_{DialogDesign()};
};

// ---- Loading and unloading ----------------------------------------------------------------------

TEST_F(FormsCoreTest, LoadMakesWindowAndControlsBeforeFormLoadAndUnloadDestroysThem) {
    std::vector<std::string> seenInLoad;
    main_.onLoad = [&] {
        // Controls exist before Form_Load runs, in their design state.
        seenInLoad.push_back(main_.cmdFirst.Caption());
        // The design selects option 0, Alpha, so "Alpha set" shows that the design values were
        // applied before the event ran.
        seenInLoad.push_back(main_.optChoice(0).Value() ? "Alpha set" : "Alpha clear");
        seenInLoad.push_back(IsWindow(main_.cmdFirst.hWnd()) ? "button window" : "no window");
        // Differs from the design's selection, so the check for 1 after Load fails if design
        // values are applied again after the event.
        main_.optChoice(1).SetValue(true);
    };
    // Taken before the load, so that the checks compare differences and do not depend on what else
    // is alive in the process.
    const std::optional<size_t> windowsBefore = LiveWindows();
    const std::optional<size_t> menusBefore = LiveMenus();
    main_.Load();
    EXPECT_EQ(seenInLoad, (std::vector<std::string>{"&First", "Alpha set", "button window"}));
    // One for the form and five for cmdFirst, cmdSecond, fraGroup and the two members of
    // optChoice: 1 + 5 = 6. Menus have no window of their own.
    ExpectCount(LiveWindows(), windowsBefore, 6, "the form's window and one per control");
    ExpectCount(LiveMenus(), menusBefore, 3, "the menu bar and both design popups");
    EXPECT_EQ(main_.loads, 1);
    EXPECT_EQ(main_.Selected(), 1) << "Form_Load's change stands";
    EXPECT_EQ(LoadedFormCount(), 1);
    EXPECT_FALSE(TestRenderer::Shown(main_)) << "loading does not show";

    // The handles are copied now because asking the form for them after Unload would load it again
    // and give the new windows.
    const HWND form = main_.hWnd();
    const HWND button = main_.cmdFirst.hWnd();
    const HWND option = main_.optChoice(1).hWnd();
    EXPECT_TRUE(IsWindow(form) && IsWindow(button) && IsWindow(option));
    EXPECT_NE(button, option);
    // The hook would otherwise run in the reload further down and select option 1 again, where the
    // design's 0 is expected.
    main_.onLoad = nullptr;
    // One variable of the form and one property from its design are changed together: after the
    // unload the first must still be 7, while the caption must be back to "Runtime test".
    main_.chosen = 7;
    main_.SetCaption("changed");
    main_.Unload();

    // This and the checks down to WindowSystemProblem() do not touch the form's window or
    // controls. They have to come before Selected(), which loads the form again.
    EXPECT_FALSE(main_.IsLoaded());
    EXPECT_EQ(LoadedFormCount(), 0);
    EXPECT_FALSE(IsWindow(form));
    EXPECT_FALSE(IsWindow(button));
    EXPECT_FALSE(IsWindow(option));
    EXPECT_EQ(main_.chosen, 7) << "the form's own variables survive Unload";
    EXPECT_EQ(main_.log, (std::vector<std::string>{"Form_Load", "Form_Unload"}));
    ExpectCount(LiveWindows(), windowsBefore, 0, "every window went");
    // Destroying a window destroys the menu on its bar and the submenus in it, but not a popup
    // that is off the bar. If the form forgot that one, the count would be one too high here.
    ExpectCount(LiveMenus(), menusBefore, 0, "the hidden design popup goes too");
    EXPECT_EQ(WindowSystemProblem(), "");

    // The next load starts again from the design state, with new windows.
    EXPECT_EQ(main_.Selected(), 0);
    // The second load was caused by Selected() alone; nothing here calls Load again.
    EXPECT_EQ(main_.loads, 2);
    EXPECT_EQ(main_.Caption(), "Runtime test");
    EXPECT_NE(main_.hWnd(), form);
}

TEST_F(FormsCoreTest, TouchingAnUnloadedFormLoadsItOnce) {
    struct Case {
        const char* what;
        std::function<void(TestForm&)> touch;
    };
    // The ways in are varied on purpose: the form itself, a button, a frame, an option, the
    // control array and menus at both levels, since each has to find and load the form it belongs
    // to.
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
        // Each case needs an unloaded form to start from. In the first round nothing is loaded yet
        // and the call changes nothing.
        main_.Unload();
        const int loads = main_.loads;
        c.touch(main_);
        EXPECT_TRUE(main_.IsLoaded());
        // Exactly one more: 0 becomes 1 in the first round, 1 becomes 2 in the next. A touch that
        // loaded the form twice would fail here just like one that did not load it.
        EXPECT_EQ(main_.loads, loads + 1);
    }
}

TEST_F(FormsCoreTest, TheDefaultInstanceIsMadeOnceAndStartsUnloaded) {
    auto& first = DefaultInstance<TestForm>();
    EXPECT_FALSE(first.IsLoaded());
    first.Load();
    // TearDown knows only the fixture's two forms, so this one has to be unloaded here for the
    // loaded-form count to be back at 0.
    first.Unload();
    // Setting a plain variable does not load the form, which is why loads is still 1 at the end.
    // The 3 shows that later calls reach the same object.
    first.chosen = 3;
    EXPECT_EQ(&DefaultInstance<TestForm>(), &first);
    EXPECT_EQ(DefaultInstance<TestForm>().chosen, 3);
    EXPECT_EQ(DefaultInstance<TestForm>().loads, 1);
}

TEST_F(FormsCoreTest, AFormDestroyedWhileLoadedTakesItsWindowAlong) {
    const std::optional<size_t> windowsBefore = LiveWindows();
    const std::optional<size_t> menusBefore = LiveMenus();
    // Declared outside the block so that the handles can still be tested once the form is gone.
    HWND hWnd{};
    HWND button{};
    {
        // Nothing unloads this form before the block ends; its destructor alone has to take down
        // the windows and menus.
        TestForm local;
        local.Show();
        hWnd = local.hWnd();
        button = local.cmdFirst.hWnd();
    }
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_FALSE(IsWindow(button));
    ExpectCount(LiveWindows(), windowsBefore, 0, "windows left behind");
    ExpectCount(LiveMenus(), menusBefore, 0, "menus left behind");
    EXPECT_EQ(LoadedFormCount(), 0);
}

TEST_F(FormsCoreTest, AFormUnloadingItselfInFormLoadIsNotLoadedAfterwards) {
    main_.onLoad = [&] { main_.Unload(); };
    // No answer is queued for this modal display, so it must notice that the form has gone instead
    // of waiting for an unload that has already happened.
    main_.Show(vbModal);  // returns at once: the form is already unloaded
    EXPECT_FALSE(main_.IsLoaded());
    EXPECT_EQ(main_.log, (std::vector<std::string>{"Form_Load", "Form_Unload"}));
    try {
        main_.onLoad = [&] { main_.Unload(); };
        (void)main_.hWnd();
        // Reached only if no error was raised. hWnd() loads the form, Form_Load unloads it again,
        // and there is no window left to return.
        ADD_FAILURE() << "hWnd of a form that cannot stay loaded";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Number(), 364);
    }
    main_.onLoad = nullptr;
}

// ---- Messages through the window procedure ------------------------------------------------------

TEST_F(FormsCoreTest, ASubclassSeesButtonAndMenuCommandsBeforeTheRuntimesClickEvents) {
    main_.Show();
    main_.mnuFile.SetVisible(true);
    Subclass(main_);
    // Drops the entries made while loading and showing, so the comparison below covers the three
    // messages alone.
    main_.log.clear();
    // Handles and identifiers are read at run time, so the expected log lines are built from them
    // rather than written out.
    const std::string button = std::to_string(HandleAsLParam(main_.cmdFirst.hWnd()));
    const std::string open = std::to_string(main_.mnuOpen.CommandId());

    ClickMessage(main_, main_.cmdFirst);
    SendMessageA(main_.hWnd(), WM_COMMAND, static_cast<WPARAM>(main_.mnuOpen.CommandId()), 0);
    // Design-time items stay clear of 100, as the test of their identifiers checks. The subclass
    // logs the message, and no Click event follows.
    SendMessageA(main_.hWnd(), WM_COMMAND, 100, 0);  // not an item of the form: no Click

    EXPECT_EQ(main_.log, (std::vector<std::string>{"WM_COMMAND 1 " + button, "cmdFirst_Click",
                                                   "WM_COMMAND " + open + " 0", "mnuOpen_Click",
                                                   "WM_COMMAND 100 0"}));
}

TEST_F(FormsCoreTest, WmCloseUnloadsUnlessUnloadCancels) {
    // The refusal comes first: that round leaves the form loaded and has to clean up, while the
    // second ends with the form unloaded by the message itself.
    for (const int16_t cancel : {int16_t{-1}, int16_t{0}}) {
        SCOPED_TRACE(cancel);
        main_.Show();
        Subclass(main_);
        main_.log.clear();
        main_.cancelUnload = cancel;
        // As the main window does: the subclass takes itself out while the form unloads, and
        // the message then returns through it after the window is gone.
        main_.onUnload = [&] {
            // A refused unload keeps the window, so its subclass must stay in place too.
            if (!main_.cancelUnload) {
                SetWindowLongA(main_.hWnd(), GWL_WNDPROC, previousProc);
            }
        };
        SendMessageA(main_.hWnd(), WM_CLOSE, 0, 0);
        // The same log in both rounds: Form_Unload runs even when it ends up refusing, and only
        // the form's state afterwards tells the rounds apart.
        EXPECT_EQ(main_.log, (std::vector<std::string>{"WM_CLOSE", "Form_Unload"}));
        EXPECT_EQ(main_.IsLoaded(), cancel != 0);
        EXPECT_EQ(TestRenderer::Shown(main_), cancel != 0);
        if (main_.IsLoaded()) {
            // After the refused round the form is unloaded by hand. With the refusal cleared, the
            // hook above also puts the previous window procedure back, and the next round starts
            // with a new window.
            main_.cancelUnload = 0;
            main_.Unload();
        }
    }
}

// ---- Modal display ------------------------------------------------------------------------------

TEST_F(FormsCoreTest, ModalShowReturnsOnceTheFormIsUnloadedWithItsVariablesIntact) {
    main_.Show();
    Subclass(dialog_);  // a subclass is on the stack when the click unloads the dialog
    // The dialog is loaded by now, though not shown. The modal Show must use this same window, or
    // the handle in the expected log would not match; the single Form_Load in the log says the
    // same.
    const std::string button = std::to_string(HandleAsLParam(dialog_.cmdFirst.hWnd()));
    dialog_.onFirstClick = [&] {
        // Read before Unload, because Selected() on an unloaded form would load it again and give
        // the design's option 0.
        dialog_.chosen = dialog_.Selected();
        dialog_.Unload();
    };
    // Queued in advance, since the modal Show below does not return until the dialog is unloaded,
    // and this answer is what unloads it.
    TestRenderer::AnswerNextModal([&](Form& shown) {
        EXPECT_EQ(&shown, &dialog_);
        EXPECT_TRUE(TestRenderer::Shown(dialog_));
        dialog_.optChoice(1).SetValue(true);
        ClickMessage(dialog_, dialog_.cmdFirst);
    });
    dialog_.Show(vbModal);

    EXPECT_TRUE(TestRenderer::AllAnswered());
    EXPECT_FALSE(dialog_.IsLoaded());
    EXPECT_EQ(dialog_.chosen, 1) << "read after the modal display";
    EXPECT_EQ(dialog_.log, (std::vector<std::string>{"Form_Load", "WM_COMMAND 1 " + button,
                                                     "cmdFirst_Click", "Form_Unload"}));
    // This loads the dialog again, so it comes after the checks of its unloaded state and its log.
    EXPECT_EQ(dialog_.Selected(), 0) << "the next load is back in the design state";
    EXPECT_EQ(dialog_.loads, 2);
}

TEST_F(FormsCoreTest, AModalFormTakesTheOtherFormsInputUntilItIsUnloaded) {
    main_.Show();
    // Both start as the opposite of what is expected, so an answer that never ran cannot pass.
    bool mainTookInput = true;
    bool dialogTookInput = false;
    TestRenderer::AnswerNextModal([&](Form&) {
        mainTookInput = TestRenderer::TakesInput(main_);
        dialogTookInput = TestRenderer::TakesInput(dialog_);
        // Ends the modal display; without it the Show below would not return.
        SendMessageA(dialog_.hWnd(), WM_CLOSE, 0, 0);
    });
    dialog_.Show(vbModal, &main_);
    EXPECT_FALSE(mainTookInput);
    EXPECT_TRUE(dialogTookInput);
    EXPECT_FALSE(dialog_.IsLoaded());
    EXPECT_TRUE(TestRenderer::TakesInput(main_)) << "given back once the modal form went";
}

// ---- Showing a form -----------------------------------------------------------------------------

TEST_F(FormsCoreTest, AFormIsPlacedAsItsDesignSaysBeforeItsFirstShowingOnly) {
    enum class Owner { None, Shown, Unloaded };
    struct Case {
        const char* what;
        StartUpPosition position;
        Owner owner;
        bool centred;
        bool overOwner;
    };
    const Case cases[] = {
        {"centred on the screen", StartUpPosition::CenterScreen, Owner::None, true, false},
        {"centred on the screen, an owner given", StartUpPosition::CenterScreen, Owner::Shown, true,
         false},
        {"centred over its owner", StartUpPosition::CenterOwner, Owner::Shown, true, true},
        {"centred over no owner: on the screen", StartUpPosition::CenterOwner, Owner::None, true,
         false},
        {"centred over an owner not loaded: on the screen", StartUpPosition::CenterOwner,
         Owner::Unloaded, true, false},
        {"where the window system puts it", StartUpPosition::WindowsDefault, Owner::Shown, false,
         false},
        {"manual: where the window system puts it", StartUpPosition::Manual, Owner::None, false,
         false},
    };
    main_.Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the design for each case, so that the start-up position can differ while the
        // rest stays the same.
        FormDesign design = DialogDesign();
        design.Position = c.position;
        TestForm form(design);
        // dialog_ is not loaded anywhere in this test, so it can stand for an owner without a
        // window.
        Form* owner = c.owner == Owner::Shown      ? &main_
                      : c.owner == Owner::Unloaded ? &dialog_
                                                   : nullptr;
        form.Show(0, owner);
        const TestRenderer::Placement placement = TestRenderer::PlacementOf(form);
        // One placement is counted even where the window system chooses the spot; those cases
        // differ only in not being centred.
        EXPECT_EQ(placement.times, 1);
        EXPECT_EQ(placement.centred, c.centred);
        EXPECT_EQ(placement.over, c.overOwner ? &main_ : nullptr);
        form.Show(0, owner);
        EXPECT_EQ(TestRenderer::PlacementOf(form).times, 1) << "shown again, it stays where it is";
    }
}

TEST_F(FormsCoreTest, TheFirstShowingFocusesTheFirstControlInTabOrderThatTakesTheFocus) {
    // Tab order: cmdFirst, Beta, Alpha (the option group, Alpha selected), cmdSecond.
    struct Case {
        const char* what;
        std::function<void(TestForm&)> before;
        // A function rather than a pointer, because the table is written before the form it
        // applies to is passed in.
        std::function<Control*(TestForm&)> focused;
    };
    const Case cases[] = {
        {"a button first in tab order", [](TestForm&) {},
         [](TestForm& f) -> Control* { return &f.cmdFirst; }},
        {"an option group first: its selected option, later in tab order than the other",
         [](TestForm& f) { TestRenderer::SetTakesFocus(f.cmdFirst, false); },
         [](TestForm& f) -> Control* { return &f.optChoice(0); }},
        {"an option group with none selected: its first option in tab order",
         [](TestForm& f) {
             // With cmdFirst out of the way the option group comes first. Alpha is no longer
             // selected either, so tab order decides, and Beta, index 1, comes before Alpha.
             TestRenderer::SetTakesFocus(f.cmdFirst, false);
             f.optChoice(0).SetValue(false);
         },
         [](TestForm& f) -> Control* { return &f.optChoice(1); }},
        {"no control takes the focus: the form's window",
         [](TestForm& f) {
             for (Control* control : std::initializer_list<Control*>{
                      &f.cmdFirst, &f.optChoice(0), &f.optChoice(1), &f.cmdSecond}) {
                 TestRenderer::SetTakesFocus(*control, false);
             }
         },
         [](TestForm&) -> Control* { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded but not yet shown, so the case can change the controls before the first showing
        // picks the focus.
        dialog_.Load();
        c.before(dialog_);
        // Taken after the case's own changes, so the later comparison sees only what showing and
        // focusing did.
        const int32_t selected = dialog_.Selected();
        dialog_.Show();
        EXPECT_EQ(TestRenderer::Focused(dialog_), c.focused(dialog_));
        EXPECT_EQ(dialog_.Selected(), selected) << "the focus does not select an option";
        dialog_.Unload();
    }
}

TEST_F(FormsCoreTest, PromptsGoAboveTheActiveFormElseAShownOneThatTakesInput) {
    EXPECT_EQ(TestRenderer::OwnerOfPrompts(), nullptr) << "no form loaded";
    // The form goes through its states one at a time: loading alone does not make it an owner,
    // showing does, and a second shown form takes over until it is unloaded.
    main_.Load();
    EXPECT_EQ(TestRenderer::OwnerOfPrompts(), nullptr) << "loaded, not shown";
    main_.Show();
    EXPECT_EQ(TestRenderer::OwnerOfPrompts(), &main_);
    dialog_.Show();
    EXPECT_EQ(TestRenderer::OwnerOfPrompts(), &dialog_) << "the active one";
    dialog_.Unload();
    EXPECT_EQ(TestRenderer::OwnerOfPrompts(), &main_) << "none active: a shown one";
}

// A form of one button, 1200 twips (80 pixels) wide, with that caption.
class OneButtonForm : public Form {
  public:
    // The button is the form's only control, so its caption alone decides how far the font has to
    // shrink.
    explicit OneButtonForm(std::string caption)
        : Form(MainDesign()), cmdOnly{*this, std::move(caption), {120, 120, 1200, 375}, 0} {}
    CommandButton cmdOnly;
};

TEST_F(FormsCoreTest, AFormsFontShrinksUntilEveryCaptionFitsButNotBelowSixPoints) {
    // The tests' renderer fits a caption of n bytes at size s when n times s is 80 at most.
    struct Case {
        const char* what;
        size_t captionLength;
        // The desktop font's size, the steps in which it may shrink, and how many of its units
        // make a point. The lower limit is 6 points in those units: 6 at 1 unit per point, 6 × 4/3
        // = 8 at 4/3.
        double size, step, unitsPerPoint;
        double fitted;
    };
    // By the 80 limit, 10 × 8 = 80 just fits. For 11 bytes 8 gives 88 and 7.5 gives 82.5, both too
    // wide, so whole and half steps both end at 7, with 77. For 40 bytes even 6 gives 240, so the
    // lower limit decides.
    const Case cases[] = {
        {"every caption fits: the desktop's size", 10, 8, 1, 1, 8},
        {"the largest size, in the desktop's steps, at which all fit", 11, 8, 1, 1, 7},
        {"in half-point steps", 11, 8, 0.5, 1, 7},
        {"however long the caption, not below 6 points", 40, 8, 1, 1, 6},
        {"sizes in pixels at 96 dpi: not below 8 pixels", 40, 11, 1, 4.0 / 3.0, 8},
        {"a desktop font smaller than that stays as it is", 40, 5, 1, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the form is loaded, since the fitted size is read straight after Load.
        TestRenderer::SetDesktopFont(c.size, c.step, c.unitsPerPoint);
        // Still loaded when the round ends; its destructor unloads it, which the loaded-form count
        // in TearDown relies on.
        OneButtonForm form(std::string(c.captionLength, 'x'));
        form.Load();
        EXPECT_DOUBLE_EQ(TestRenderer::FontSize(form), c.fitted);
    }
}

// ---- Design-time menus --------------------------------------------------------------------------

TEST_F(FormsCoreTest, DesignTimeMenusLiveOnTheWindowsMenuBar) {
    main_.Show();
    const HWND hWnd = main_.hWnd();
    // The steps build on one another on the same form, so each expected tree depends on the steps
    // before it.
    for (const DesignMenuStep& step : DesignMenuSteps(main_)) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Tree(main_), step.tree);
    }
    // After the last step the window has no menu bar at all, rather than an empty one.
    EXPECT_FALSE(GetMenu(hWnd));
}

TEST_F(FormsCoreTest, DesignTimeItemIdentifiersLieOutsideTheProgramsRangeAndStayFixed) {
    const std::vector<int32_t> ids = {main_.mnuOpen.CommandId(), main_.mnuHidden.CommandId(),
                                      main_.mnuCopy.CommandId(), dialog_.mnuOpen.CommandId()};
    for (const int32_t id : ids) {
        // WM_COMMAND carries the identifier in 16 bits, hence 1 to 65535; 100 to 32767 is left to
        // the program's own items.
        EXPECT_TRUE(id >= 1 && id <= 65535 && (id < 100 || id > 32767)) << id;
    }
    // A set drops duplicates, so equal sizes mean that all four differ, including the mnuOpen of
    // two separate forms.
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(main_.mnuFile.CommandId(), 0) << "a top-level menu opens a popup";

    const std::string before = Tree(main_);
    main_.Unload();
    // Tree asks for the window and so loads the form again; the text compared comes from a newly
    // built menu bar.
    EXPECT_EQ(Tree(main_), before) << "the next load numbers its items the same";
}

// ---- Errors -------------------------------------------------------------------------------------

TEST_F(FormsCoreTest, AFailedCallRaisesARuntimeErrorAndOneInAnEventIsReported) {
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
             // The form has to be on display first; the modal call after it is the one that must
             // raise the error.
             main_.Show();
             main_.Show(vbModal);
         },
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            // Reached only when the call returned normally. It records the failure and lets the
            // remaining cases run.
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
    // The error must not come out of this call: it is caught on the way, and SendMessageA returns
    // as usual.
    ClickMessage(main_, main_.cmdFirst);
    EXPECT_EQ(std::count(main_.log.begin(), main_.log.end(), "not reached"), 0);
    const std::vector<RuntimeError> reported = TestRenderer::TakeReportedErrors();
    // Stops the test here if the list is empty, because the next line reads its first element.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].Number(), 340);
    EXPECT_TRUE(main_.IsLoaded());
}

}  // namespace
