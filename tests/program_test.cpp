// The program end to end through its real widgets: a person's sessions with the main window, its
// menu bar and the action dialog, the window hook on its own, and the program's end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/qt/runtime_internal.h"
#include "tests/support/captions.h"
#include "tests/support/clicks.h"
#include "tests/support/dialog_options.h"
#include "tests/support/draw_counter.h"
#include "tests/support/dump_rows.h"
#include "tests/support/lines.h"
#include "tests/support/menu_bar.h"
#include "tests/support/menu_tree_text.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_end.h"
#include "tests/support/program_fixture.h"
#include "tests/support/widgets.h"
#include "tests/support/window_hook_host.h"

using namespace TestSupport;

namespace {

// ---- The live menu tree, read through the service ----------------------------------------------

// The live menu tree, with the design-time item's identifier written as "mnu".
std::string Tree() {
    // The design-time item's own identifier does not come from the run-time counter. Replacing it
    // with "mnu" keeps it apart in the expected strings from the numbers the counter gives out,
    // such as 100 or 101.
    return MenuTreeText(GetMenu(Main().hWnd()), {{Main().mnuMenuItem.CommandId(), "mnu"}});
}

// The identifier of the first plain item in pre-order with that caption; -1 if there is none.
int32_t IdOf(HMENU hMenu, const std::string& caption) {
    // A popup entry is searched but never matched by its own caption, so only plain items are
    // found. A -1 from a nested popup means "keep looking": in "File{Open=mnu} Edit{Cut=101
    // Copy=100}", looking for Cut gets -1 from File, goes on to Edit and returns 101. If two items
    // share a caption the first wins, so sessions need distinct captions for the items they pick.
    for (int position = 0; position < GetMenuItemCount(hMenu); ++position) {
        if (const HMENU hPopup = GetSubMenu(hMenu, position)) {
            if (const int32_t id = IdOf(hPopup, caption); id != -1) {
                return id;
            }
        } else if (CaptionAt(hMenu, position) == caption) {
            return GetMenuItemID(hMenu, position);
        }
    }
    return -1;
}
int32_t IdOf(const std::string& caption) {
    return IdOf(GetMenu(Main().hWnd()), caption);
}

// ---- The screen ---------------------------------------------------------------------------------

MenuBarWidget* ScreenMenuBar() {
    QWidget* main = MainWindow();
    return main ? main->findChild<MenuBarWidget*>() : nullptr;
}

// What the screen's menu bar shows: its top-level titles, none when it is hidden.
std::vector<std::string> ScreenTopLevel() {
    // A missing bar and a hidden one both give an empty list, which is what RunSession compares
    // with the captions of a window that has no menu.
    std::vector<std::string> titles;
    MenuBarWidget* bar = ScreenMenuBar();
    if (bar && bar->isVisible()) {
        titles = BarTexts(bar);
    }
    return titles;
}

// Opens the popups along the path on the screen's menu bar, as a person would; returns the
// innermost popup (open) or nullptr.
PopupWindow* OpenOnScreen(const std::vector<QString>& path) {
    // The qualified name is needed: inside this namespace the one-argument function hides the
    // two-argument helper of the same name.
    return TestSupport::OpenOnScreen(ScreenMenuBar(), path);
}

// Reads the rows while the popup is open and then closes everything again, so the check leaves
// nothing open for the next step. A path that cannot be opened gives an empty list, which fails a
// comparison with expected captions.
std::vector<std::string> ScreenPopup(const std::vector<QString>& path) {
    std::vector<std::string> texts;
    if (PopupWindow* menu = OpenOnScreen(path)) {
        texts = RowTexts(menu);
        menu->hide();
    }
    // Hiding the innermost popup covers only the end of the path. With a path such as Edit, Find
    // the popup under the bar's title is another window and has to be closed by itself.
    if (MenuBarWidget* bar = ScreenMenuBar(); bar && bar->OpenPopup()) {
        bar->OpenPopup()->hide();
    }
    Settle();
    return texts;
}

// Clicks the item at the end of the path: the popups are opened, the mouse moves onto the item
// and presses and releases there.
bool ClickOnScreen(std::vector<QString> path) {
    // The path is taken by value because its last element is split off: Edit, Find, Next opens
    // Edit and then Find, and clicks the row Next. It must hold at least one element, since back()
    // and pop_back() are undefined on an empty vector.
    const QString item = path.back();
    path.pop_back();
    PopupWindow* menu = OpenOnScreen(path);
    // A popup that did not open and a row that is not there both end as a negative row, so the
    // caller gets false and nothing is clicked.
    const int row = menu ? menu->RowNamed(item) : -1;
    if (row < 0) {
        return false;
    }
    ClickEntry(menu, row);
    return true;
}

// ---- Steps of a session -------------------------------------------------------------------------

using Act = std::function<void()>;
using Answers = std::vector<ModalAnswer>;

// "Add Item to Menu Bar", answered with the popup caption and the item caption.
Act Add(const std::string& popup, const std::string& item) {
    // Captured by value: the step runs later, from RunSession, when the parameters of this
    // function are long gone. The same holds for the other functions here that return an Act.
    return [=] { PressMainButton("Add Item to Menu Bar", {PromptOk(popup), PromptOk(item)}); };
}
Act AddAnswered(const Answers& answers) {
    return [=] { PressMainButton("Add Item to Menu Bar", answers); };
}

ModalAnswer Choose(const QString& option) {
    return DialogChoose(option);
}

// The dialog closed by its close box after an option was selected.
ModalAnswer CloseAfterSelecting(const QString& option) {
    // The option is selected before the close box is used, so a dialog that acted on the selection
    // alone would show up as a changed tree.
    return [option](QWidget* modal) {
        SelectOption(modal, option);
        CloseByCloseBox(modal);
    };
}

// A menu command as the window system delivers it to the hooked window: WM_COMMAND with the
// identifier in wParam and lParam 0. The dialog takes the first answer, the prompts the rest.
Act Command(WPARAM wParam, const ModalAnswer& dialog, const Answers& prompts = {}) {
    // The answers are queued before the message is sent. SendMessageA returns only when the window
    // procedure is done, and the modal windows open and close within that call, so nothing after
    // it could still answer them. For the same reason AllAnswered can be checked at once, without
    // waiting.
    return [=] {
        AnswerNextModal(dialog);
        AnswerNextModals(prompts);
        SendMessageA(Main().hWnd(), WM_COMMAND, wParam, 0);
        EXPECT_TRUE(AllAnswered());
    };
}

// A click on the item with that caption.
Act Pick(const std::string& caption, const ModalAnswer& dialog, const Answers& prompts = {}) {
    // The identifier is looked up when the step runs, not when it is built. RunSession receives
    // its whole list of steps before the first one has run, when the menu does not yet hold the
    // items. A failed ASSERT leaves only this lambda; RunSession notices it through
    // HasFatalFailure.
    return [=] {
        const int32_t id = IdOf(caption);
        ASSERT_NE(id, -1) << "no item " << caption;
        Command(static_cast<WPARAM>(id), dialog, prompts)();
    };
}

// The same click made with the mouse on the screen's menu bar.
Act PickOnScreen(const std::vector<QString>& path, const ModalAnswer& dialog,
                 const Answers& prompts = {}) {
    // The popups are really opened and the row clicked, so this also covers the way from the
    // screen's menu bar to the command. Unlike Command, it waits for the answers to be used up and
    // does not expect them to be used when the click returns.
    return [=] {
        AnswerNextModal(dialog);
        AnswerNextModals(prompts);
        ASSERT_TRUE(ClickOnScreen(path)) << "not on screen: " << path.back().toStdString();
        EXPECT_TRUE(WaitUntilAnswered());
        Settle();
    };
}

// One row of a session. The tree is the complete expected state, not the change, so a step also
// fails when it disturbs an entry it was not aimed at. Steps build on each other: each starts from
// the tree the one before it left.
struct Step {
    const char* what;
    Act act;
    std::string tree;               // the live menu tree afterwards
    std::optional<bool> redrawn{};  // whether DrawMenuBar ran for the window; unset: not checked
    Act check{};                    // anything further to check afterwards
};

class ProgramTest : public ProgramFixture {
  protected:
    void RunSession(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // Made afresh in each round and before the act, so that it counts the redraws of this
            // step alone.
            DrawCounter draws(Main().hWnd());
            step.act();
            EXPECT_EQ(Tree(), step.tree);
            if (step.redrawn) {
                EXPECT_EQ(draws.count > 0, *step.redrawn);
            }
            // Compares the screen with the live menu and not with the expected string, so a bar
            // that was not brought up to date fails here even when the tree itself is right.
            EXPECT_EQ(ScreenTopLevel(), Captions(GetMenu(Main().hWnd())))
                << "the screen's menu bar";
            EXPECT_FALSE(Dialog().IsLoaded());
            if (step.check) {
                step.check();
            }
            // An ASSERT inside an act or a check returns only from that lambda, so the failure has
            // to be asked for here. The session then stops, because later steps count on the tree
            // this one should have left. A failed EXPECT does not stop it.
            if (HasFatalFailure()) {
                return;
            }
        }
    }
};

// ---- Sessions -----------------------------------------------------------------------------------

TEST_F(ProgramTest, StartsWithTwoButtonsAndNoMenuBar) {
    QWidget* main = MainWindow();
    EXPECT_EQ(Tree(), "");
    EXPECT_FALSE(GetMenu(Main().hWnd())) << "a hidden design-time menu leaves no menu bar";
    EXPECT_TRUE(ScreenTopLevel().empty());
    EXPECT_FALSE(Main().mnuSubMenu.Visible());
    EXPECT_TRUE(Main().AutoRedraw());
    // Loading the form has already hooked the window, and the hook remembers the procedure it
    // replaced: the forms runtime's own.
    EXPECT_EQ(Menu::PreviousWindowProc,
              reinterpret_cast<LONG_PTR>(&Forms::Form::RuntimeWindowProc));

    // Twips at 15 to the pixel; the buttons are centred across the 256-pixel client area.
    QPushButton* add = MainButton("Add Item to Menu Bar");
    // The two spaces after "Dump" belong to the caption, and the lookup needs them.
    QPushButton* dump = MainButton("Dump  to Debug Window");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(dump, nullptr);
    QWidget* client = add->parentWidget();
    EXPECT_EQ(client->size(), QSize(256, 103));
    // Centring gives (256 - 149) / 2 = 53.5, which is no whole pixel; the tolerance of 1 accepts
    // both 53 and 54. The second button is then compared with this one's actual x, so both must be
    // rounded the same way.
    EXPECT_NEAR(add->x(), 53.5, 1);
    EXPECT_EQ(add->y(), 16);
    EXPECT_EQ(add->size(), QSize(149, 25));
    EXPECT_EQ(dump->geometry(), QRect(add->x(), 48, 149, 25));
    EXPECT_FALSE(add->isDefault());
    EXPECT_FALSE(dump->isDefault());
    EXPECT_EQ(add->nextInFocusChain(), dump) << "tab order";
    EXPECT_EQ(main->minimumSize(), main->maximumSize()) << "the window cannot be resized";
    EXPECT_FALSE(main->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(main->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(main->windowIcon().availableSizes().contains(QSize(32, 32)));
    EXPECT_TRUE(main->windowIcon().availableSizes().contains(QSize(16, 16)));
}

TEST_F(ProgramTest, AddingPopupsAndInsertingItems) {
    // The finished contents of the two popups, used from the step at which each stops changing:
    // File after its sixth item was added, Edit after Previous was inserted.
    const std::string file = "File{New=103 Open=mnu Item_06=104}";
    const std::string edit =
        "Edit{Find{Next=105 Previous=107} Cut=101 Copy=100 Paste=102 Extras{Plain=106}}";
    // Identifiers follow the order of creation, not the position: Copy 100, Cut 101, Paste 102,
    // New 103, and so on to Previous 107. Item_06 is the default for the sixth item made, counting
    // Open, which took no identifier. In the last step 0x10000 + 100 is 65636, whose low 16 bits
    // are 100; a hook that looked at the low word only would delete Copy.
    RunSession({
        {"the first Add fills in and shows the design-time popup; no identifier is spent",
         Add("File", "Open"), "File{Open=mnu}", true,
         [] {
             EXPECT_TRUE(Main().mnuSubMenu.Visible());
             EXPECT_EQ(Menu::MenuIdCounter, 0);
             EXPECT_EQ(ScreenPopup({"File"}), std::vector<std::string>{"Open"});
         }},
        {"the second Add appends a run-time popup to the right; its item takes 100",
         Add("Edit", "Copy"), "File{Open=mnu} Edit{Copy=100}", true},
        {"an item before the first item of a popup",
         Pick("Copy", Choose(kItemBefore), {PromptOk("Cut")}),
         "File{Open=mnu} Edit{Cut=101 Copy=100}", true},
        {"an item after the last item of a popup",
         Pick("Copy", Choose(kItemAfter), {PromptOk("Paste")}),
         "File{Open=mnu} Edit{Cut=101 Copy=100 Paste=102}", true},
        {"the design-time item is clicked like any other, on screen",
         PickOnScreen({"File", "Open"}, Choose(kItemBefore), {PromptOk("New")}),
         "File{New=103 Open=mnu} Edit{Cut=101 Copy=100 Paste=102}", true,
         [] {
             EXPECT_EQ(ScreenPopup({"File"}), (std::vector<std::string>{"New", "Open"}));
         }},
        {"the prompt offers a new default caption, not the clicked one",
         Pick("Open", Choose(kItemAfter), {PromptKeepDefault()}),
         "File{New=103 Open=mnu Item_06=104} Edit{Cut=101 Copy=100 Paste=102}", true},
        {"a sub-menu before an item, inside the same popup",
         Pick("Cut", Choose(kSubMenuBefore), {PromptOk("Find"), PromptOk("Next")}),
         file + " Edit{Find{Next=105} Cut=101 Copy=100 Paste=102}", true},
        {"a sub-menu after the last item of a popup",
         Pick("Paste", Choose(kSubMenuAfter), {PromptOk("Extras"), PromptOk("Plain")}),
         file + " Edit{Find{Next=105} Cut=101 Copy=100 Paste=102 Extras{Plain=106}}", true},
        {"an item after an item of a nested popup, clicked on screen",
         PickOnScreen({"Edit", "Find", "Next"}, Choose(kItemAfter), {PromptOk("Previous")}),
         file + " " + edit, true},
        {"Continue changes nothing and does not redraw", Pick("Previous", Choose(kContinue)),
         file + " " + edit, false},
        {"the close box after selecting an action is Continue",
         Pick("Previous", CloseAfterSelecting(kDelete)), file + " " + edit, false},
        {"the whole wParam is the identifier: 0x10000 + 100 is no item's, so Copy stays",
         Command(0x10000 + 100, Choose(kDelete)), file + " " + edit, false,
         [] { EXPECT_EQ(SeenModals().back().title, "") << "no caption for an unknown command"; }},
    });
}

// A cancelled insertion must leave no trace in the tree or in the identifier counter, though the
// bar is redrawn all the same. Leaving the second prompt empty drops the first answer too, so
// Tools never appears. Save taking 100 in the last step shows that none of the attempts before it
// spent an identifier.
TEST_F(ProgramTest, CancelledPromptsChangeNothingButRedraw) {
    RunSession({
        {"Add cancelled at the first prompt asks nothing more", AddAnswered({PromptCancel()}), "",
         true,
         [] {
             // A completed Add asks twice, for the popup and for the item. One window seen means
             // the item was not asked for after the cancel.
             EXPECT_EQ(SeenModals().size(), 1u);
             EXPECT_FALSE(Main().mnuSubMenu.Visible());
         }},
        {"Add with the second answer emptied", AddAnswered({PromptOk("File"), PromptEmptied()}), "",
         true, [] { EXPECT_FALSE(Main().mnuSubMenu.Visible()); }},
        {"the next successful Add still uses the design-time popup", Add("File", "Open"),
         "File{Open=mnu}", true},
        {"an item insertion cancelled", Pick("Open", Choose(kItemBefore), {PromptCancel()}),
         "File{Open=mnu}", true, [] { EXPECT_EQ(Menu::MenuIdCounter, 0); }},
        {"an item insertion closed by the prompt's close box",
         Pick("Open", Choose(kItemAfter), {PromptCloseBox()}), "File{Open=mnu}", true},
        {"a sub-menu insertion with its item caption emptied",
         Pick("Open", Choose(kSubMenuBefore), {PromptOk("Tools"), PromptEmptied()}),
         "File{Open=mnu}", true, [] { EXPECT_EQ(Menu::MenuIdCounter, 0); }},
        {"a sub-menu insertion left with Esc", Pick("Open", Choose(kSubMenuAfter), {PromptEsc()}),
         "File{Open=mnu}", true},
        {"the next insertion takes the identifier a cancelled one would have used",
         Pick("Open", Choose(kItemAfter), {PromptOk("Save")}), "File{Open=mnu Save=100}", true},
    });
}

// Deleting the last item of a popup removes the popup, and this goes on upwards: without Down,
// Deep is empty, then Find, then Edit, and only File is left. Identifiers of deleted items are not
// given out again: Copy, Next and Down had 100 to 102, so About gets 103 although the bar is empty
// by then.
TEST_F(ProgramTest, DeletingTakesEmptiedPopupsWithIt) {
    RunSession({
        {"design-time popup", Add("File", "Open"), "File{Open=mnu}", true},
        {"run-time popup", Add("Edit", "Copy"), "File{Open=mnu} Edit{Copy=100}", true},
        {"a sub-menu after Copy",
         Pick("Copy", Choose(kSubMenuAfter), {PromptOk("Find"), PromptOk("Next")}),
         "File{Open=mnu} Edit{Copy=100 Find{Next=101}}", true},
        {"a sub-menu before Next",
         Pick("Next", Choose(kSubMenuBefore), {PromptOk("Deep"), PromptOk("Down")}),
         "File{Open=mnu} Edit{Copy=100 Find{Deep{Down=102} Next=101}}", true},
        {"a popup that keeps other entries stays", Pick("Next", Choose(kDelete)),
         "File{Open=mnu} Edit{Copy=100 Find{Deep{Down=102}}}", true},
        {"the first entry of a popup", Pick("Copy", Choose(kDelete)),
         "File{Open=mnu} Edit{Find{Deep{Down=102}}}", true},
        {"the last item three popups down takes all three with it, on screen",
         PickOnScreen({"Edit", "Find", "Deep", "Down"}, Choose(kDelete)), "File{Open=mnu}", true},
        {"the design-time item, the last one: the menu bar is empty",
         PickOnScreen({"File", "Open"}, Choose(kDelete)), "", true,
         [] { EXPECT_TRUE(Main().mnuSubMenu.Visible()) << "the program never hides it again"; }},
        {"Add now appends a run-time popup; the design-time menu does not come back",
         Add("Help", "About"), "Help{About=103}", true},
        {"and the next one goes to its right", Add("Window", "Tile"),
         "Help{About=103} Window{Tile=104}", true,
         [] { EXPECT_EQ(ScreenPopup({"Window"}), std::vector<std::string>{"Tile"}); }},
    });
}

TEST_F(ProgramTest, AnOverflowIsReportedAndLeavesTheMenusAsTheyWere) {
    const std::string before = "File{Open=mnu} Edit{Copy=100}";
    auto reportedOverflow = [] {
        // Has to be an ASSERT, since back() on an empty list is undefined.
        ASSERT_FALSE(SeenModals().empty());
        EXPECT_TRUE(SeenModals().back().text.contains("Overflow")) << "a message box reports it";
        // 32767 is the largest 16-bit signed value. The counter must stay there after a failed
        // attempt, so the next insertion overflows again and does not wrap round to a negative
        // number.
        EXPECT_EQ(Menu::MenuIdCounter, 32767);
    };
    // The counter is set in the check of the second step, after Copy has its identifier, so the
    // steps after it meet the limit. The prompts are still answered before the message box,
    // because the overflow comes only once the captions are known. Deleting needs no new
    // identifier and therefore still works at the limit.
    RunSession({
        {"design-time popup", Add("File", "Open"), "File{Open=mnu}", true},
        {"run-time popup; then the identifiers run out", Add("Edit", "Copy"), before, true,
         [] { Menu::MenuIdCounter = 32767; }},
        {"Add", AddAnswered({PromptOk("Help"), PromptOk("About"), DismissMessageBox()}), before,
         std::nullopt, reportedOverflow},
        {"an item insertion, clicked on screen",
         PickOnScreen({"Edit", "Copy"}, Choose(kItemBefore),
                      {PromptOk("Cut"), DismissMessageBox()}),
         before, std::nullopt, reportedOverflow},
        {"a sub-menu insertion, clicked on screen",
         PickOnScreen({"Edit", "Copy"}, Choose(kSubMenuAfter),
                      {PromptOk("Find"), PromptOk("Next"), DismissMessageBox()}),
         before, std::nullopt, reportedOverflow},
        {"the program goes on", PickOnScreen({"Edit", "Copy"}, Choose(kDelete)), "File{Open=mnu}",
         true},
    });
}

TEST_F(ProgramTest, ButtonClicksNeverOpenTheDialog) {
    std::ostringstream trace;
    // Takes the dump's output for the length of the test. The sink points to a local stream, so it
    // must be reset before the function returns.
    Forms::Debug::SetSink(&trace);
    Add("File", "Open")();
    // Anything modal from here on would take this answer instead of staying unanswered.
    AnswerNextModal([](QWidget* modal) { CloseByCloseBox(modal); });
    // The identifier is that of a live menu item; only lParam differs. For a command from a
    // control it holds the control's handle, for one from a menu it is 0, and the hook must tell
    // them apart by that.
    SendMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(IdOf("Open")),
                 HandleAsLParam(Main().cmdDumpToDebug.hWnd()));
    PressMainButton("Dump  to Debug Window");
    Settle();
    Forms::Debug::SetSink(nullptr);
    // The one answer queued above is still unused, so neither the command nor the button opened a
    // modal window. Discarding it also keeps it from answering a window later on.
    EXPECT_EQ(DiscardUnusedAnswers(), 1);
    EXPECT_EQ(SeenModals().size(), 2u) << "only the two prompts of Add";
    EXPECT_EQ(Tree(), "File{Open=mnu}");
}

// Each prompt of one Add carries the program's icon (the main window's), the second too: it
// comes up while no window is active, so it is the transient of no form.
TEST_F(ProgramTest, BothPromptsOfAnAddCarryTheProgramsIcon) {
    std::vector<QImage> icons;
    const auto answer = [&icons](const std::string& text) -> ModalAnswer {
        return [&icons, text](QWidget* prompt) {
            // The icon is taken before the prompt is answered, because the answer closes the
            // window.
            icons.push_back(prompt->windowIcon().pixmap(32, 32).toImage());
            PromptOk(text)(prompt);
        };
    };
    PressMainButton("Add Item to Menu Bar", {answer("File"), answer("Open")});
    Settle();
    const QImage program =
        Forms::QtRendering::FormWidget(Main().hWnd())->windowIcon().pixmap(32, 32).toImage();
    // Without this, two null images would compare equal and the test would pass with no icon at
    // all.
    ASSERT_FALSE(program.isNull());
    // Guards the loop below, which would check nothing if no prompt had been seen.
    ASSERT_EQ(icons.size(), 2u);
    for (size_t i = 0; i < icons.size(); ++i) {
        EXPECT_EQ(icons[i], program) << "prompt " << i + 1;
    }
}

TEST_F(ProgramTest, DumpWritesTheHeadingAndOneRowPerEntry) {
    // The heading is taken from the program itself, so the rows can be checked without repeating
    // its column layout here.
    const std::string heading = DebugOutputOf([] { Menu::WriteTraceHeading(); });
    const std::string atStart = DebugOutputOf([] { PressMainButton("Dump  to Debug Window"); });
    Add("File", "Open")();
    Add("Edit", "Copy")();
    const std::string afterAdds = DebugOutputOf([] { PressMainButton("Dump  to Debug Window"); });

    // Must come before the heading is looked at: with debug output disabled it is empty too, and
    // the size check below would fail.
    if (!Forms::Debug::Enabled) {
        EXPECT_EQ(atStart + afterAdds, "") << "only a debugging build writes";
        return;
    }
    const std::vector<std::string> head = Lines(heading);
    ASSERT_EQ(head.size(), 3u);
    EXPECT_EQ(head[0], "");
    EXPECT_NE(head[1].find("Menu Caption"), std::string::npos);
    EXPECT_EQ(Lines(atStart), head) << "no menu bar: the heading and no rows";

    std::vector<std::string> expected = head;
    for (const std::string& row : FileOpenEditCopyRows()) {
        expected.push_back(row);
    }
    EXPECT_EQ(Lines(afterAdds), expected);
    EXPECT_EQ(Tree(), "File{Open=mnu} Edit{Copy=100}") << "the walk changes nothing";
}

// ---- The window hook on its own -----------------------------------------------------------------

// The window's current procedure, read without changing it.
LONG_PTR CurrentProc(HWND hWnd) {
    // SetWindowLongA returns the value it replaces. Recorder is put in only to get that value,
    // which goes back on the next line.
    const LONG_PTR current =
        SetWindowLongA(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder));
    SetWindowLongA(hWnd, GWL_WNDPROC, current);
    return current;
}

// Puts Recorder between the hook and the runtime's procedure, so a test can see what the hook
// passes on. The order matters on both sides: Recorder must be in place before HookWindow, which
// remembers whatever it finds, and the teardown takes the two off in reverse.
class WindowHookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The list is a global shared by the tests, so messages from an earlier one have to go
        // first.
        g_received.clear();
        g_recording = true;
        host_.Load();
        hWnd_ = host_.hWnd();
        runtimeProc_ = SetWindowLongA(hWnd_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder));
        GiveLettersMenuBar(hWnd_);
        Menu::HookWindow(host_);
    }
    void TearDown() override {
        g_recording = false;
        // Unhooking puts Recorder back, so it has to come before the line that restores the
        // runtime's procedure; the other way round, Recorder would stay on the window while it
        // unloads.
        Menu::UnhookWindow(host_);
        SetWindowLongA(hWnd_, GWL_WNDPROC, runtimeProc_);
        host_.Unload();
        Settle();
    }
    HostForm host_;
    HWND hWnd_{};
    LONG_PTR runtimeProc_ = 0;
};

TEST_F(WindowHookTest, EveryMessageGoesOnUnchangedAndOnlyMenuCommandsOpenTheDialog) {
    EXPECT_EQ(Menu::PreviousWindowProc, reinterpret_cast<LONG_PTR>(&Recorder));
    EXPECT_EQ(CurrentProc(hWnd_), reinterpret_cast<LONG_PTR>(&Menu::WindowProc));
    EXPECT_TRUE(host_.IsLoaded());

    for (const HookCase& c : HookCases()) {
        SCOPED_TRACE(c.what);
        ClearSeenModals();
        // Anything else modal would take this answer; the hook's own command waits for it.
        bool receivedBeforeDialogClosed = false;
        // The answer refers to a local of this round, so it must be used up or discarded before
        // the round ends. Both branches below see to that.
        AnswerNextModal([&](QWidget* modal) {
            // Runs while the dialog is still open. If the message were already the last one
            // received, the hook would have passed it on before the edit was finished.
            receivedBeforeDialogClosed = !g_received.empty() && g_received.back() == c.message;
            ClickButton(modal, "Ok");
        });
        SendAndExpectPassedOn(hWnd_, c.message);
        // A case without a title is one that must open no dialog; its answer then has to be left
        // over, which the other branch counts.
        if (c.dialogTitle) {
            EXPECT_TRUE(AllAnswered());
            ASSERT_EQ(SeenModals().size(), 1u);
            EXPECT_EQ(SeenModals()[0].title, c.dialogTitle);
            EXPECT_FALSE(receivedBeforeDialogClosed) << "the edit comes before the message goes on";
        } else {
            EXPECT_EQ(DiscardUnusedAnswers(), 1) << "no dialog";
        }
    }
}

TEST_F(WindowHookTest, ADeletedItemsCommandStillGoesOn) {
    AnswerNextModal(DialogChoose("Delete Item."));
    SendMessageA(hWnd_, WM_COMMAND, 500, 0);
    EXPECT_TRUE(AllAnswered());
    const HMENU hPopup = GetSubMenu(GetMenu(hWnd_), 0);
    EXPECT_EQ(GetMenuItemCount(hPopup), 1);
    // The item 501 has moved up to position 0, so it was 500 that went, and the message naming it
    // still reaches the next procedure exactly once.
    EXPECT_EQ(GetMenuItemID(hPopup, 0), 501);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0], (Received{WM_COMMAND, 500, 0}));
}

TEST_F(WindowHookTest, UnhookPutsTheReplacedProcedureBack) {
    Menu::UnhookWindow(host_);
    EXPECT_EQ(CurrentProc(hWnd_), reinterpret_cast<LONG_PTR>(&Recorder));
    EXPECT_EQ(Menu::PreviousWindowProc, reinterpret_cast<LONG_PTR>(&Recorder)) << "kept";
    // Unhooked, a menu command opens nothing.
    AnswerNextModal([](QWidget* modal) { CloseByCloseBox(modal); });
    // The same command opens the dialog while the window is hooked, as the test before this one
    // shows, so the unused answer is due to the unhooking alone.
    SendMessageA(hWnd_, WM_COMMAND, 500, 0);
    EXPECT_EQ(DiscardUnusedAnswers(), 1);
    Menu::HookWindow(host_);  // for TearDown
}

// ---- The end -----------------------------------------------------------------------------------

// Sees the main window's procedure at the moment the window is destroyed.
class DestroyWatch final : public WindowServiceObserver {
  public:
    HWND watched{};
    // Stays unset if the watched window is never destroyed, which keeps that case apart from any
    // procedure value.
    std::optional<LONG_PTR> procAtDestroy;

  private:
    void MenuBarSet(HWND) override {}
    void MenuBarDrawn(HWND) override {}
    void WindowDestroyed(HWND hWnd) override {
        if (hWnd == watched) {
            // Read inside the notification, because the window's procedure can no longer be asked
            // for once the window is gone.
            procAtDestroy = CurrentProc(hWnd);
        }
    }
};

// Closed by its close box, or its window destroyed by someone else (another program on the
// desktop): either way the Unload event unhooks the window and the program ends with 0.
TEST(ProgramEnd, TheMainWindowGoingUnhooksItAndEndsTheProgram) {
    const MainWindowEnd cases[] = {
        {"the close box, as the window system sends it",
         [](HWND hWnd) { SendMessageA(hWnd, WM_CLOSE, 0, 0); }},
        {"the window destroyed from outside",
         [](HWND) { MainWindow()->windowHandle()->destroy(); }},
    };
    for (const MainWindowEnd& c : cases) {
        SCOPED_TRACE(c.what);
        DestroyWatch watch;
        // The service gets a pointer to a local object, so the observer is removed again before
        // this round ends.
        AddWindowServiceObserver(&watch);
        ProgramEnd end;
        // RunProgram returns only when the program has ended, so the steps are queued beforehand
        // and run from its event loop. The window handle is read in there for the same reason. The
        // hook is checked before c.end, which takes it off again.
        QTimer::singleShot(0, [&] {
            watch.watched = Main().hWnd();
            end.hookedWhileRunning =
                CurrentProc(watch.watched) == reinterpret_cast<LONG_PTR>(&Menu::WindowProc);
            c.end(watch.watched);
        });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        // If closing the window does not end the program, the loop is left after 10 seconds with
        // exit code 1, and the test fails instead of hanging.
        failsafe.start(10000);
        // argv needs writable characters, hence an array and not a pointer to a literal; the list
        // ends with a null pointer as main's does.
        char name[] = "orvane";
        char* argv[] = {name, nullptr};
        end.exitCode = Forms::RunProgram(1, argv, []() -> Forms::Form& { return Main(); });
        RemoveWindowServiceObserver(&watch);
        // A single-shot timer stops being active once it has fired, so an inactive one here means
        // that it, and not the window, ended the program.
        end.byFailsafe = !failsafe.isActive();
        end.procAtEnd = watch.procAtDestroy;
        ExpectEndedByTheMainWindowGoing(end);
        Settle();
    }
}

}  // namespace
